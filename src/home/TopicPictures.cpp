/*
 * Hands out topic-page pictures by name: two are drawn in code on first use, and any other name is
 * looked up in the home pictures first and then in the article-screen pictures. Drawn pictures are
 * kept in function-local statics, so each is painted once and later calls return copies of it. An
 * unknown name ends with whatever DetailPictures gives for it.
 */
#include "home/TopicPictures.h"

#include "detail/DetailPictures.h"
#include "home/HomePictures.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A 40×40 translucent black disc with white round-capped strokes: a bar across the top at y 12 (x
// 12 to 28), a chevron peaking at (20, 17), and a shaft from y 18 down to 30.
QPixmap topicBackTopArrow()
{
    QPixmap p = Images::canvas(QSize(40, 40));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 110));
    g.drawEllipse(QRectF(0, 0, 40, 40));
    g.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawLine(QPointF(12, 12), QPointF(28, 12));
    QPainterPath arrow;
    arrow.moveTo(13, 24);
    arrow.lineTo(20, 17);
    arrow.lineTo(27, 24);
    g.setBrush(Qt::NoBrush);
    g.drawPath(arrow);
    g.drawLine(QPointF(20, 18), QPointF(20, 30));
    return p;
}

// A 375×80 diagonal blue-grey gradient with the white bold label centred over the whole canvas,
// sized from deviceIndependentSize so a high-density canvas is still filled edge to edge.
QPixmap topicBannerPlaceholder()
{
    QPixmap p = Images::canvas(QSize(375, 80));
    QPainter g(&p);
    QLinearGradient fill(0, 0, 375, 80);
    fill.setColorAt(0, QColor(223, 231, 238));
    fill.setColorAt(1, QColor(199, 211, 222));
    g.fillRect(QRectF(QPointF(), p.deviceIndependentSize()), fill);
    g.setPen(Qt::white);
    g.setFont(Fonts::boldSystem(24));
    g.drawText(QRectF(QPointF(), p.deviceIndependentSize()), Qt::AlignCenter, QStringLiteral("专题"));
    return p;
}

}

namespace TopicPictures {

QPixmap named(const QString &name)
{
    if (name == u"backTopArrow") {
        // Built on the first call for this name only, and never redrawn afterwards.
        static const QPixmap arrow = topicBackTopArrow();
        return arrow;
    }
    if (name == u"zhuantiplaceholder") {
        static const QPixmap banner = topicBannerPlaceholder();
        return banner;
    }
    QPixmap home;
    {
        // The Fallbacks object lives only for the HomePictures lookup, and it is gone before
        // DetailPictures is asked.
        const Images::Fallbacks quiet;
        home = HomePictures::named(name);
    }
    // A null pixmap from the home pictures is the only case that falls through to the
    // article-screen pictures.
    return home.isNull() ? DetailPictures::named(name) : home;
}

}
