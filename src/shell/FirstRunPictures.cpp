/*
 * Draws the first-run screens' pictures in code from their names. "animate2" is a paper plane and
 * "button" a translucent rounded frame. Names starting "text-" give a card with three bars, and
 * the rest get a diagonal gradient, with "yingdao_" names adding a title and one line of text. The
 * first number in a name picks the tone, and for "yingdao_" names the line as well.
 */
#include "shell/FirstRunPictures.h"

#include "platform/widgets/Images.h"

#include "platform/widgets/Fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace {

const QColor kTones[] = {QColor(58, 120, 160), QColor(70, 150, 120), QColor(190, 120, 60), QColor(120, 90, 160)};

int numberIn(const QString &name)
{
    const auto m = QRegularExpression(QStringLiteral("(\\d+)")).match(name);
    // Takes the first run of digits, so "yingdao_3" gives 3; a name without digits gives 1, and a
    // run too long for int reads as 0.
    return m.hasMatch() ? m.captured(1).toInt() : 1;
}

void drawPlane(QPainter &p, QRectF r)
{
    const QPointF c = r.center();
    // The plane's half-height is 35% of the shorter side: on 200×100, s is 35, the wings reach ±21
    // across, and the notch sits 19.25 below the centre.
    const qreal s = qMin(r.width(), r.height()) * 0.35;
    QPainterPath plane;
    plane.moveTo(c + QPointF(0, -s));
    plane.lineTo(c + QPointF(s * 0.6, s));
    plane.lineTo(c + QPointF(0, s * 0.55));
    plane.lineTo(c + QPointF(-s * 0.6, s));
    plane.closeSubpath();
    p.setPen(QPen(QColor(200, 210, 220), 2));
    p.setBrush(Qt::white);
    p.drawPath(plane);
    p.drawLine(c + QPointF(0, -s), c + QPointF(0, s * 0.55));
}

} // namespace

QPixmap FirstRunPictures::picture(const QString &name, QSize size)
{
    QPixmap pm = Images::canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // deviceIndependentSize keeps the drawing in logical units when the canvas has a device pixel
    // ratio above 1.
    const QRectF r(QPointF(), pm.deviceIndependentSize());
    if (name == QLatin1String("animate2")) {
        drawPlane(p, r);
        return pm;
    }
    if (name == QLatin1String("button")) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawRoundedRect(r.adjusted(r.width() * 0.3, r.height() * 0.35, -r.width() * 0.3, -r.height() * 0.35), 6, 6);
        return pm;
    }
    const int n = numberIn(name);
    // The tones cycle every four numbers: 1 and 5 give the first tone, 4 the last, and 0 wraps to
    // the last.
    const QColor tone = kTones[(n - 1 + 4) % 4];
    if (name.startsWith(QLatin1String("text-"))) {
        // A cover page: a card with lines, over a clear ground.
        const QRectF card = r.adjusted(r.width() * 0.15, r.height() * 0.2, -r.width() * 0.15, -r.height() * 0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 210));
        p.drawRoundedRect(card, 12, 12);
        p.setBrush(tone);
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(card.left() + 20, card.top() + 30 + i * 28, card.width() * (0.8 - 0.15 * i), 12), 6, 6);
        return pm;
    }
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, tone.lighter(130));
    g.setColorAt(1, tone.darker(140));
    p.fillRect(r, g);
    if (name.startsWith(QLatin1String("yingdao_"))) {
        p.setPen(Qt::white);
        // Both text sizes follow the width: a 360-wide picture gets a 40 title and 16 for the line
        // below.
        p.setFont(Fonts::system(int(r.width() / 9)));
        p.drawText(r.adjusted(0, r.height() * 0.25, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("栖屿"));
        p.setFont(Fonts::system(int(r.width() / 22)));
        static const QString lines[] = {QStringLiteral("每天清晨，一份好读的晨刊"), QStringLiteral("订阅你关心的栏目"),
                                        QStringLiteral("轻点进入")};
        p.drawText(r.adjusted(0, r.height() * 0.4, 0, 0), Qt::AlignHCenter | Qt::AlignTop, lines[(n - 1) % 3]);
    }
    return pm;
}
