/*
 * Draws the photo community's marks and the title shade with QPainter, and hands out any picture
 * by name through one cache. named asks photoDraw first; a name photoDraw does not know gives a
 * null pixmap, and then the shared Images set and then HomePictures are asked while an
 * Images::Fallbacks object is in scope. Whatever comes out is passed through Images::missing and
 * stored under the name, so each name is drawn or looked up at most once per process.
 */
#include "participation/PhotographPictures.h"

#include "home/HomePictures.h"
#include "platform/widgets/Images.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kMarkGrey(150, 150, 150);
const QColor kMarkRed(231, 0, 18);

// A raised thumb: the cuff on the left, the hand with its thumb up; outlined, or filled red.
QPixmap photoLikeMark(bool liked)
{
    QPixmap p = Images::canvas(QSize(16, 16));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor colour = liked ? kMarkRed : kMarkGrey;
    g.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Unliked, only the outline is stroked; liked, cuff and hand are filled with the same red as
    // the pen, so the outline merges into the fill.
    g.setBrush(liked ? QBrush(colour) : QBrush(Qt::NoBrush));
    g.drawRoundedRect(QRectF(1, 7, 3, 7.5), 0.8, 0.8);
    QPainterPath hand;
    hand.moveTo(5.5, 7);
    hand.lineTo(8, 2.2);
    hand.cubicTo(9.2, 1.2, 10.6, 2, 10.2, 3.6);
    hand.lineTo(9.6, 6);
    hand.lineTo(13.4, 6);
    hand.cubicTo(14.6, 6, 15.2, 7, 14.9, 8);
    hand.lineTo(13.6, 13.6);
    hand.cubicTo(13.4, 14.3, 12.9, 14.6, 12.2, 14.6);
    hand.lineTo(5.5, 14.6);
    hand.closeSubpath();
    g.drawPath(hand);
    return p;
}

// A speech bubble with a pencil's line in it: write a comment.
QPixmap photoCommentMark()
{
    QPixmap p = Images::canvas(QSize(20, 20));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(kMarkGrey, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.5, 2, 17, 12.5), 3, 3);
    QPainterPath tail;
    tail.moveTo(5, 14.5);
    tail.lineTo(4.5, 18.5);
    tail.lineTo(9, 14.5);
    // Uniting the rounded bubble with the tail first gives one outline to stroke, with no seam
    // where the tail meets the bubble's bottom edge at y 14.5.
    g.drawPath(bubble.united(tail));
    // Five joined segments trace a slanted pencil, from its body at (6, 10.5) up to (12.5, 5.5),
    // across its end, back down, and to its point at (5.6, 12.4).
    g.drawLine(QPointF(6, 10.5), QPointF(12.5, 5.5));
    g.drawLine(QPointF(12.5, 5.5), QPointF(14, 7));
    g.drawLine(QPointF(14, 7), QPointF(7.5, 12));
    g.drawLine(QPointF(7.5, 12), QPointF(5.6, 12.4));
    g.drawLine(QPointF(5.6, 12.4), QPointF(6, 10.5));
    return p;
}

// A red camera with a plus: publish a photo.
QPixmap photoPublishMark()
{
    QPixmap p = Images::canvas(QSize(24, 24));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(kMarkRed);
    g.drawRoundedRect(QRectF(1, 6, 22, 15), 3, 3);
    g.drawRoundedRect(QRectF(7, 3, 10, 5), 1.5, 1.5);
    // The white disc is the lens; the red plus is stroked over it, each arm 5 long and centred on
    // the disc's centre (12, 13.5).
    g.setBrush(Qt::white);
    g.drawEllipse(QPointF(12, 13.5), 5, 5);
    g.setPen(QPen(kMarkRed, 1.6, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(12, 11), QPointF(12, 16));
    g.drawLine(QPointF(9.5, 13.5), QPointF(14.5, 13.5));
    return p;
}

// The shade that keeps a channel's white title readable on any picture: clear at the top, dark at the
// bottom. It is stretched over the picture's width.
QPixmap photoShade()
{
    QPixmap p = Images::canvas(QSize(2, 165));
    QPainter g(&p);
    QLinearGradient fade(0, 0, 0, 165);
    fade.setColorAt(0.0, QColor(0, 0, 0, 0));
    // The top quarter stays fully clear; alpha rises to 158 by 60% of the height (y 99 of 165) and
    // to 178 at the bottom.
    fade.setColorAt(0.25, QColor(0, 0, 0, 0));
    fade.setColorAt(0.6, QColor(0, 0, 0, 158));
    fade.setColorAt(1.0, QColor(0, 0, 0, 178));
    // Filling the device-independent size covers the whole canvas whatever pixel ratio it was made
    // at.
    g.fillRect(QRectF(QPointF(), p.deviceIndependentSize()), fade);
    return p;
}

// Names match exactly; an unknown name returns a null pixmap, which named takes as the cue to look
// in the other sets.
QPixmap photoDraw(const QString &name)
{
    if (name == u"dianzan")
        return photoLikeMark(false);
    if (name == u"reddianzan")
        return photoLikeMark(true);
    if (name == u"xybianji")
        return photoCommentMark();
    if (name == u"pub")
        return photoPublishMark();
    if (name == u"mengImg")
        return photoShade();
    return {};
}

}

namespace PhotographPictures {
QPixmap named(const QString &name)
{
    // Function-local cache, filled on the first request for each name and never cleared.
    static QHash<QString, QPixmap> drawn;
    if (auto it = drawn.constFind(name); it != drawn.constEnd())
        return *it;
    QPixmap p = photoDraw(name);
    if (p.isNull()) {
        const Images::Fallbacks quiet;
        p = Images::named(name);
        if (p.isNull())
            p = HomePictures::named(name);
    }
    // A name found in no set still gets an entry, so later calls return the stored value without
    // repeating the lookups.
    return *drawn.insert(name, Images::missing(name, p));
}
}
