/*
 * Hands out the discover screens' pictures by name and keeps each answer in a cache. A name is
 * looked up first among the shipped pictures, then among the ones drawn in this file, then in the
 * shell's and the topic screens' sets. Only the first lookup of a name does any work.
 */
#include "discover/DiscoverPictures.h"

#include "home/TopicPictures.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "shell/ShellPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// Paints the bar buttons and placeholders by hand. A name it does not know gives a null pixmap, so
// the caller moves on to the next source.
QPixmap discoverDraw(const QString &name)
{
    const QColor red(231, 0, 18);
    if (name == u"left_user_icon") { // a round head-and-shoulders outline
        QPixmap p = Images::canvas(QSize(27, 27));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(150, 150, 150), 1.4));
        g.drawEllipse(QRectF(1, 1, 25, 25));
        g.drawEllipse(QRectF(9.5, 6, 8, 8));
        // QPainter angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half of
        // that ellipse: the shoulders under the head circle.
        g.drawArc(QRectF(6, 15, 15, 12), 0, 180 * 16);
        return p;
    }
    if (name == u"cooperate") { // two hands: a handshake sign
        QPixmap p = Images::canvas(QSize(27, 27));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(red, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawRoundedRect(QRectF(3, 7, 21, 15), 3, 3);
        g.drawLine(QPointF(9, 7), QPointF(9, 4));
        g.drawLine(QPointF(18, 7), QPointF(18, 4));
        g.drawLine(QPointF(9, 4), QPointF(18, 4));
        g.drawLine(QPointF(3, 13), QPointF(24, 13));
        return p;
    }
    if (name == u"refresh") { // a circular arrow
        QPixmap p = Images::canvas(QSize(25, 25));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(red, 2, Qt::SolidLine, Qt::RoundCap));
        // The arc starts at 60° and runs 290° counterclockwise, which leaves a 70° gap at the top
        // right. The filled triangle drawn next sits at that gap as the arrow's head.
        g.drawArc(QRectF(4, 4, 17, 17), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(17, 2);
        head.lineTo(22, 6);
        head.lineTo(16, 9);
        g.setBrush(red);
        g.drawPath(head);
        return p;
    }
    if (name == u"bigplaceholder") {
        QPixmap p = Images::canvas(QSize(300, 120));
        p.fill(QColor(232, 232, 232));
        QPainter g(&p);
        g.setPen(QColor(190, 190, 190));
        g.setFont(Fonts::system(16));
        g.drawText(QRectF(QPointF(), p.deviceIndependentSize()), Qt::AlignCenter, QStringLiteral("栖屿"));
        return p;
    }
    if (name == u"08") { // the text box's frame
        QPixmap p = Images::canvas(QSize(280, 100));
        QPainter g(&p);
        g.setPen(QColor(210, 210, 210));
        g.drawRect(QRectF(0.5, 0.5, 279, 99));
        return p;
    }
    if (name == u"searchclear") { // a grey disc with a white cross, inside the search field
        QPixmap p = Images::canvas(QSize(16, 16));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(178, 178, 178));
        g.drawEllipse(QRectF(0, 0, 16, 16));
        g.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(5, 5), QPointF(11, 11));
        g.drawLine(QPointF(11, 5), QPointF(5, 11));
        return p;
    }
    if (name == u"commentok") {
        QPixmap p = Images::canvas(QSize(37, 37));
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawLine(QPointF(8, 19), QPointF(16, 27));
        g.drawLine(QPointF(16, 27), QPointF(30, 10));
        return p;
    }
    // Null, so the lookup in named() falls through to the shell's and topic pictures.
    return QPixmap();
}

}

namespace DiscoverPictures {
QPixmap named(const QString &name)
{
    // A function-local static cache. Every name is stored after its first lookup, whatever was
    // found, so later calls return the stored pixmap without drawing again.
    static QHash<QString, QPixmap> drawn;
    auto it = drawn.find(name);
    if (it != drawn.end())
        return *it;
    QPixmap p;
    {
        // Held only for the four lookups in this block and released before the result is cached.
        const Images::Fallbacks quiet;
        p = Images::named(name);
        if (p.isNull())
            p = discoverDraw(name);
        if (p.isNull())
            p = ShellPictures::named(name);
        if (p.isNull())
            p = TopicPictures::named(name);
    }
    // What gets cached and returned is what Images::missing gives for the name and the pixmap
    // found. It is stored even when every source came back null, so a name is never searched
    // twice.
    return *drawn.insert(name, Images::missing(name, p));
}
}
