/*
 * Hands out the board's pictures by name. A small set is painted in code on first request and kept
 * for the life of the process. Any other name is looked up in the news home's pictures, then in
 * the shared ones, and the result is passed through Images::missing. tipCanvas gives each drawing
 * a fresh antialiased canvas of the requested size, and each drawing function paints within those
 * coordinates.
 */
#include "affairs/TipOffPictures.h"

#include "home/HomePictures.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace {

// The red fills only the complaint mark; the grey is shared by the pin, the search magnifier and
// hint, the blank-page caption and the bin.
const QColor kTipRed(231, 0, 18);
const QColor kTipGrey(140, 140, 140);

QPixmap tipCanvas(int w, int h, const std::function<void(QPainter &)> &draw)
{
    // The canvas comes from Images::canvas at the size asked, and the painter lives only for this
    // function.
    QPixmap p = Images::canvas(QSize(w, h));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    draw(g);
    return p;
}

// A map pin.
QPixmap tipPlaceMark()
{
    return tipCanvas(9, 12, [](QPainter &g) {
        QPainterPath pin;
        pin.moveTo(4.5, 11.5);
        pin.cubicTo(1, 7, 0, 5.5, 0.5, 3.8);
        // The arc starts at the left of an 8-point circle and sweeps -180°, that is clockwise over
        // the top, to its right side; the curves then close the pin down to the tip at (4.5,
        // 11.5).
        pin.arcTo(QRectF(0.5, 0.5, 8, 8), 180, -180);
        pin.cubicTo(9, 5.5, 8, 7, 4.5, 11.5);
        g.setPen(Qt::NoPen);
        g.setBrush(kTipGrey);
        g.drawPath(pin);
        g.setBrush(Qt::white);
        // The white hole is centred on the arc's circle at (4.5, 4.5).
        g.drawEllipse(QRectF(3, 3, 3, 3));
    });
}

// Head and shoulders, the button to the reader's own items.
QPixmap tipUserButton()
{
    return tipCanvas(26, 26, [](QPainter &g) {
        g.setPen(QPen(QColor(80, 80, 80), 1.6));
        g.setBrush(Qt::NoBrush);
        // The head is a 9-point circle centred at (13, 8); the shoulders below are two curves
        // meeting at (13, 14.5).
        g.drawEllipse(QRectF(8.5, 3.5, 9, 9));
        QPainterPath body;
        body.moveTo(3.5, 23.5);
        body.cubicTo(3.5, 16, 8, 14.5, 13, 14.5);
        body.cubicTo(18, 14.5, 22.5, 16, 22.5, 23.5);
        g.drawPath(body);
    });
}

// The search field of the board list: a rounded box with a magnifier and a hint.
QPixmap tipSearchField()
{
    return tipCanvas(300, 30, [](QPainter &g) {
        g.setPen(QPen(QColor(221, 221, 221), 1));
        g.setBrush(Qt::white);
        // The half-point inset keeps the 1-point border on whole pixels, and a radius of 14 on a
        // height of 29 gives almost fully round ends.
        g.drawRoundedRect(QRectF(0.5, 0.5, 299, 29), 14, 14);
        g.setPen(QPen(kTipGrey, 1.5));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QRectF(12, 8, 11, 11));
        // The handle runs from the lower right of the lens, centred at (17.5, 13.5), out to (26,
        // 22).
        g.drawLine(QPointF(21.5, 17.5), QPointF(26, 22));
        g.setPen(kTipGrey);
        g.setFont(Fonts::system(13));
        // The hint starts at x 34, just right of the magnifier.
        g.drawText(QRectF(34, 0, 250, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("搜索岑问"));
    });
}

// A blank page: a grey sign above a line of text.
QPixmap tipBlankPage(const QString &sign, const QString &text)
{
    // Capturing by reference is enough because tipCanvas runs the drawing before returning, while
    // sign and text still exist.
    return tipCanvas(160, 160, [&](QPainter &g) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(238, 238, 238));
        g.drawEllipse(QRectF(30, 8, 100, 100));
        g.setPen(QColor(190, 190, 190));
        g.setFont(Fonts::boldSystem(40));
        // The sign is centred in the same 100-point disc.
        g.drawText(QRectF(30, 8, 100, 100), Qt::AlignCenter, sign);
        g.setPen(kTipGrey);
        g.setFont(Fonts::system(14));
        g.drawText(QRectF(0, 122, 160, 30), Qt::AlignCenter, text);
    });
}

// The complaint mark of the own-item rows.
QPixmap tipComplaintMark()
{
    return tipCanvas(18, 18, [](QPainter &g) {
        g.setPen(Qt::NoPen);
        g.setBrush(kTipRed);
        g.drawRoundedRect(QRectF(0, 0, 18, 18), 3, 3);
        g.setPen(Qt::white);
        g.setFont(Fonts::boldSystem(11));
        g.drawText(QRectF(0, 0, 18, 18), Qt::AlignCenter, QStringLiteral("问"));
    });
}

// A waste bin, the favourite rows' delete button.
QPixmap tipDeleteMark()
{
    return tipCanvas(20, 20, [](QPainter &g) {
        g.setPen(QPen(kTipGrey, 1.4));
        g.setBrush(Qt::NoBrush);
        // The lid line comes first, then the three strokes of its handle, the body and two slats.
        g.drawLine(QPointF(3, 5), QPointF(17, 5));
        g.drawLine(QPointF(8, 5), QPointF(8.5, 2.5));
        g.drawLine(QPointF(8.5, 2.5), QPointF(11.5, 2.5));
        g.drawLine(QPointF(11.5, 2.5), QPointF(12, 5));
        g.drawRoundedRect(QRectF(5, 5, 10, 12.5), 1.5, 1.5);
        g.drawLine(QPointF(8.5, 8), QPointF(8.5, 15));
        g.drawLine(QPointF(11.5, 8), QPointF(11.5, 15));
    });
}

}

namespace TipOffPictures {

QPixmap named(const QString &name)
{
    // Only these names are painted here. The table is built once, on the first call.
    static const std::map<QString, std::function<QPixmap()>> drawn{
        {QStringLiteral("weizhi"), tipPlaceMark},
        {QStringLiteral("yonghu"), tipUserButton},
        {QStringLiteral("xwsousuo"), tipSearchField},
        {QStringLiteral("nullzhuti"), [] { return tipBlankPage(QStringLiteral("题"), QStringLiteral("还没有发布过主题")); }},
        {QStringLiteral("nullhuifu"), [] { return tipBlankPage(QStringLiteral("评"), QStringLiteral("还没有回复过")); }},
        {QStringLiteral("nullshoucang"), [] { return tipBlankPage(QStringLiteral("藏"), QStringLiteral("还没有收藏")); }},
        {QStringLiteral("tousu"), tipComplaintMark},
        {QStringLiteral("shanchu"), tipDeleteMark},
    };
    // Only pictures painted here are cached in this map; looked-up names go to the other sources
    // on every call.
    static std::map<QString, QPixmap> made;
    if (auto found = made.find(name); found != made.end())
        return found->second;
    if (auto draw = drawn.find(name); draw != drawn.end())
        return made.emplace(name, draw->second()).first->second;
    QPixmap found;
    {
        // The guard is held only around the two lookups, so it has ended before Images::missing
        // runs.
        const Images::Fallbacks quiet;
        found = HomePictures::named(name);
        // The news home's pictures win; the shared ones are asked only when that lookup gives a
        // null pixmap.
        if (found.isNull())
            found = Images::named(name);
    }
    // Images::missing receives the name together with whatever was found, which may be a null
    // pixmap.
    return Images::missing(name, found);
}

}
