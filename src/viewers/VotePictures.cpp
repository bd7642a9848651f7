/*
 * Looks up the vote page's pictures by name. Three names are drawn here once and kept in function
 * statics. Any other name comes from the shipped images, falling back to the detail screens'
 * pictures when no shipped image has that name.
 */
#include "viewers/VotePictures.h"

#include "detail/DetailPictures.h"
#include "platform/widgets/Images.h"

#include <QPainter>

namespace {

QPixmap votePictureBox(int width, int height, const QColor &border)
{
    QPixmap p = Images::canvas(QSize(width, height));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(border, 1));
    g.setBrush(Qt::white);
    // The rectangle is inset by half a point so the 1-point border falls on whole pixels inside
    // the canvas instead of being cut at its edge.
    g.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 4, 4);
    return p;
}

QPixmap votePictureNewsDefault()
{
    QPixmap p = Images::canvas(QSize(78, 57));
    p.fill(QColor(236, 236, 236));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(200, 200, 200), 2));
    g.drawRect(QRectF(27, 18, 24, 20));
    g.drawLine(QPointF(29, 35), QPointF(37, 27));
    g.drawLine(QPointF(37, 27), QPointF(49, 35));
    return p;
}

}

namespace VotePictures {

QPixmap named(const QString &name)
{
    if (name == u"btn1") { // the write-comment box
        static const QPixmap box = votePictureBox(240, 28, QColor(210, 210, 210));
        return box;
    }
    if (name == u"btn2") { // the comments button
        static const QPixmap box = votePictureBox(56, 28, QColor(210, 210, 210));
        return box;
    }
    if (name == u"newsdef") {
        static const QPixmap placeholder = votePictureNewsDefault();
        return placeholder;
    }
    const QPixmap shipped = Images::find(name);
    return shipped.isNull() ? DetailPictures::named(name) : shipped;
}

}
