/*
 * Supplies the article screens' bar pictures and the first-open guide. named() first asks
 * Images::find for a picture shipped with the app. Failing that, it draws one with QPainter and
 * caches it by name in a function-static hash, so each name is drawn at most once for the life of
 * the process. That includes the null pixmap draw() returns for names it does not know. Whatever
 * is chosen passes through Images::missing together with its name.
 */
#include "detail/DetailPictures.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Grey(102, 102, 102);
const QColor Red(231, 0, 18);

// A five-pointed star on a 26×26 canvas, centred on (13, 14). Its ten vertices alternate between
// radius 11 and 5. They start straight up at -π/2 and step by π/5, so i = 0 is the top tip at (13,
// 3) and i = 1 is the inner point 36° further round. Filled gives a red, filled star; otherwise a
// grey outline.
QPixmap star(bool filled)
{
    QPixmap p = Images::canvas(QSize(26, 26));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 5.0 : 11.0;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(13 + r * std::cos(a), 14 + r * std::sin(a));
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    g.setPen(QPen(filled ? Red : Grey, 1.6));
    g.setBrush(filled ? QBrush(Red) : Qt::NoBrush);
    g.drawPath(path);
    return p;
}

QPixmap draw(const QString &name)
{
    if (name == u"icon_a20") { // share: three joined dots
        QPixmap p = Images::canvas(QSize(30, 30));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(Grey, 2));
        g.drawLine(QPointF(9, 15), QPointF(21, 8));
        g.drawLine(QPointF(9, 15), QPointF(21, 22));
        g.setBrush(Grey);
        for (const QPointF c : {QPointF(9, 15), QPointF(21, 8), QPointF(21, 22)})
            g.drawEllipse(c, 3.5, 3.5);
        return p;
    }
    if (name == u"AA") {
        QPixmap p = Images::canvas(QSize(30, 24));
        QPainter g(&p);
        g.setPen(Grey);
        QFont f = Fonts::system(11);
        g.setFont(f);
        g.drawText(QRect(2, 6, 12, 16), Qt::AlignBottom | Qt::AlignHCenter, QStringLiteral("A"));
        // Same font at a larger pixel size: the second, bigger A sits to the right of the small
        // one and overlaps it (x 11 to 29 against 2 to 14).
        f.setPixelSize(17);
        g.setFont(f);
        g.drawText(QRect(11, 0, 18, 22), Qt::AlignBottom | Qt::AlignHCenter, QStringLiteral("A"));
        return p;
    }
    if (name == u"topline") {
        // A plain 375×1 grey strip; the separator helper in the article screen stretches it to any
        // width with scaled contents.
        QPixmap p(375, 1);
        p.fill(QColor(210, 210, 210));
        return p;
    }
    if (name == u"addComment") { // the entry box of the bottom bar
        QPixmap p = Images::canvas(QSize(220, 30));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QColor(200, 200, 200));
        g.setBrush(Qt::white);
        g.drawRoundedRect(QRectF(0.5, 0.5, 219, 29), 14, 14);
        g.setPen(QColor(150, 150, 150));
        g.setFont(Fonts::system(13));
        g.drawText(QRect(30, 0, 180, 30), Qt::AlignVCenter, QStringLiteral("写评论..."));
        g.setPen(QPen(QColor(150, 150, 150), 1.4));
        g.drawLine(QPointF(12, 20), QPointF(21, 11));
        g.drawLine(QPointF(11, 21), QPointF(14, 21));
        return p;
    }
    if (name == u"comment_list") { // a speech bubble
        QPixmap p = Images::canvas(QSize(30, 28));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(Grey, 1.8));
        g.drawRoundedRect(QRectF(3, 4, 24, 16), 4, 4);
        g.drawLine(QPointF(9, 20), QPointF(8, 25));
        g.drawLine(QPointF(8, 25), QPointF(14, 20));
        return p;
    }
    if (name == u"live_collect")
        return star(false);
    if (name == u"collect_over")
        return star(true);
    if (name == u"57-57.png") {
        // The 114-pixel mark at 57 points, in the screen's pixels.
        const qreal ratio = Images::screenRatio();
        // Scaling to 57 points times the screen ratio, then setting that ratio, gives 114 real
        // pixels on a 2× screen and 57 on a 1× one, always shown at 57 points.
        QPixmap p = Images::named(QStringLiteral("114-114.png"))
                        .scaled(QSize(57, 57) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.setDevicePixelRatio(ratio);
        return p;
    }
    // Unknown names yield a null pixmap, which named() still caches and hands to Images::missing.
    return QPixmap();
}

}

namespace DetailPictures {
QPixmap guide(QSize size, std::optional<QPointF> textSizeButton)
{
    QPixmap p = Images::canvas(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 2, Qt::DashLine));
    // The words' box is 300×60, centred across the width and 150 down; on a 375-wide screen it
    // spans x 37.5 to 337.5.
    const QRectF words((size.width() - 300) / 2.0, 150, 300, 60);
    if (textSizeButton) {
        g.drawEllipse(*textSizeButton, 22, 22);
        // The pointer runs from just below and left of the ring (offset -8, 24 from the centre,
        // outside the radius of 22) to the top middle of the words.
        g.drawLine(*textSizeButton + QPointF(-8, 24), QPointF(words.center().x(), words.top()));
    }
    g.setFont(Fonts::system(17));
    g.drawText(words, Qt::AlignCenter, QStringLiteral("点这里调整正文字号\n轻点任意处关闭"));
    return p;
}

QPixmap named(const QString &name)
{
    const QPixmap shipped = Images::find(name);
    if (!shipped.isNull())
        return shipped;
    static QHash<QString, QPixmap> drawn;
    auto it = drawn.find(name);
    if (it == drawn.end())
        it = drawn.insert(name, draw(name));
    return Images::missing(name, *it);
}
}
