/*
 * Draws the live room's small marks in code and caches every picture by name for the life of the
 * process. LivePictures::named looks a name up in a function-local static hash. On a miss it calls
 * livePicDraw, which maps a fixed set of names to the painter routines below and hands any other
 * name to Images::named, then stores the result so each name is produced once. Each painter starts
 * from an Images::canvas of a fixed size, turns on antialiasing and draws in that canvas's
 * coordinates. Those canvas sizes are the sizes callers lay out with.
 */
#include "participation/LivePictures.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"

#include <QHash>
#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kLiveRed(212, 44, 44);
const QColor kLiveGrey(120, 120, 120);

// A tag-shaped badge 56 by 22 whose right edge is notched, with the notch's point reaching x=48 at
// mid-height. The text is centred in the 48 points left of that point, so it stays clear of the
// notch.
QPixmap livePicBadge(const QString &text, const QColor &colour)
{
    QPixmap p = Images::canvas(QSize(56, 22));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    tag.moveTo(0, 0);
    tag.lineTo(56, 0);
    tag.lineTo(48, 11);
    tag.lineTo(56, 22);
    tag.lineTo(0, 22);
    tag.closeSubpath();
    g.fillPath(tag, colour);
    g.setPen(Qt::white);
    g.setFont(Fonts::boldSystem(12));
    g.drawText(QRect(0, 0, 48, 22), Qt::AlignCenter, text);
    return p;
}

// With up the polyline runs 18,11 then 25,4 then 32,11, a peak; otherwise it is the same shape
// mirrored into a valley. Either way it is 14 points wide, centred near x=25 of the 50-point
// canvas.
QPixmap livePicChevron(bool up)
{
    QPixmap p = Images::canvas(QSize(50, 16));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(kLiveGrey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal top = up ? 11 : 4, bottom = up ? 4 : 11;
    g.drawPolyline(QPolygonF{{18, top}, {25, bottom}, {32, top}});
    return p;
}

// A filled white triangle 6 by 10. The right variant puts its tip at (6,5), the left one at (0,5).
QPixmap livePicArrow(bool right)
{
    QPixmap p = Images::canvas(QSize(6, 10));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath tip;
    tip.moveTo(right ? 0 : 6, 0);
    tip.lineTo(right ? 6 : 0, 5);
    tip.lineTo(right ? 0 : 6, 10);
    tip.closeSubpath();
    g.fillPath(tip, Qt::white);
    return p;
}

QPixmap livePicStar(bool filled)
{
    QPixmap p = Images::canvas(QSize(24, 24));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPolygonF shape;
    // Ten points alternate between outer radius 10.5 (even i) and inner radius 4.5 (odd i), 36
    // degrees apart, starting straight up. For example, i=0 gives (12, 2) and i=1 gives about
    // (14.6, 8.9) around the centre (12, 12.5).
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? 4.5 : 10.5;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        shape << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
    }
    g.setPen(QPen(filled ? kLiveRed : kLiveGrey, 1.5));
    g.setBrush(filled ? QBrush(kLiveRed) : Qt::NoBrush);
    g.drawPolygon(shape);
    return p;
}

QPixmap livePicShareMark()
{
    QPixmap p = Images::canvas(QSize(24, 24));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(kLiveGrey, 1.5));
    g.setBrush(kLiveGrey);
    const QPointF a(17, 6), b(7, 12), c(17, 18);
    g.drawLine(a, b);
    g.drawLine(b, c);
    for (QPointF pt : {a, b, c})
        g.drawEllipse(pt, 2.8, 2.8);
    return p;
}

QPixmap livePicCommentField()
{
    QPixmap p = Images::canvas(QSize(200, 30));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(204, 204, 204), 1));
    g.setBrush(Qt::white);
    // The half-point offset puts the 1-point border on whole pixels, and the 199 by 29 rectangle
    // keeps it inside the 200 by 30 canvas.
    g.drawRoundedRect(QRectF(0.5, 0.5, 199, 29), 4, 4);
    g.setPen(QColor(160, 160, 160));
    g.setFont(Fonts::system(14));
    g.drawText(QRect(10, 0, 180, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("我来说两句..."));
    return p;
}

QPixmap livePicRedPoint()
{
    QPixmap p = Images::canvas(QSize(8, 8));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(231, 0, 18));
    g.drawEllipse(QRectF(0, 0, 8, 8));
    return p;
}

QPixmap livePicDraw(const QString &name)
{
    if (name == QLatin1String("live_notbegin"))
        return livePicBadge(QStringLiteral("未开始"), QColor(70, 140, 220));
    if (name == QLatin1String("live_livein"))
        return livePicBadge(QStringLiteral("直播中"), kLiveRed);
    if (name == QLatin1String("live_end"))
        return livePicBadge(QStringLiteral("已结束"), QColor(150, 150, 150));
    if (name == QLatin1String("flod"))
        return livePicChevron(false);
    if (name == QLatin1String("unflod"))
        return livePicChevron(true);
    if (name == QLatin1String("popleft"))
        return livePicArrow(false);
    if (name == QLatin1String("popright"))
        return livePicArrow(true);
    if (name == QLatin1String("live_collect"))
        return livePicStar(false);
    if (name == QLatin1String("collect_over"))
        return livePicStar(true);
    if (name == QLatin1String("icon_a20"))
        return livePicShareMark();
    if (name == QLatin1String("btn1"))
        return livePicCommentField();
    if (name == QLatin1String("redpoint"))
        return livePicRedPoint();
    // Every other name, including the pictures the app ships, comes from Images::named and is
    // cached the same way as the drawn ones.
    return Images::named(name);
}

}

namespace LivePictures {
QPixmap named(const QString &name)
{
    // Filled on first use and never emptied. The result of livePicDraw is inserted whatever it is,
    // so a name that yields an empty pixmap is not asked for again.
    static QHash<QString, QPixmap> drawn;
    auto it = drawn.constFind(name);
    if (it == drawn.constEnd())
        it = drawn.insert(name, livePicDraw(name));
    return *it;
}
}
