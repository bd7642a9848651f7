#include "platform/widgets/Images.h"

#include "platform/widgets/MissingPicture.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace {

thread_local int t_fallbackDepth = 0;

QString baseName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QPixmap canvas(QSizeF points, qreal ratio)
{
    QPixmap p((points * ratio).toSize());
    p.setDevicePixelRatio(ratio);
    p.fill(Qt::transparent);
    return p;
}

// The back chevron of every bar: a red "<" of one stroke, 12 x 21 points.
QPixmap drawBackChevron(qreal ratio)
{
    QPixmap p = canvas(QSizeF(12, 21), ratio);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(231, 0, 18), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath arrow;
    arrow.moveTo(10, 2);
    arrow.lineTo(2, 10.5);
    arrow.lineTo(10, 19);
    g.drawPath(arrow);
    return p;
}

// The mark shown in place of a row's view count: a blue badge with a white wave and two bars,
// 24 x 12 points.
QPixmap drawLogoMark(qreal ratio)
{
    QPixmap p = canvas(QSizeF(24, 12), ratio);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 114, 198));
    g.drawRoundedRect(QRectF(0, 0, 24, 12), 2.5, 2.5);
    g.setPen(QPen(Qt::white, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    QPainterPath wave;
    wave.moveTo(3.5, 8);
    wave.cubicTo(6, 4.5, 8, 5.5, 10, 7.2);
    wave.cubicTo(12, 8.6, 14, 7.5, 15.2, 5.5);
    g.drawPath(wave);
    g.drawLine(QPointF(17.5, 3.5), QPointF(17.5, 9));
    g.drawLine(QPointF(20.5, 3.5), QPointF(20.5, 9));
    return p;
}

}

namespace Images {

qreal screenRatio() { return qGuiApp ? qMax<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0; }

QPixmap drawn(const QString &name, qreal pixelRatio)
{
    const QString base = baseName(name);
    const qreal ratio = qMax<qreal>(1.0, pixelRatio);
    if (base == u"icon_a15")
        return drawBackChevron(ratio);
    if (base == u"logo")
        return drawLogoMark(ratio);
    return {};
}

QPixmap find(const QString &name)
{
    if (name.isEmpty())
        return {};
    const qreal ratio = screenRatio();
    const QString key = QStringLiteral("named:%1@%2").arg(name).arg(ratio);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = drawn(name, ratio);
    if (!pm.isNull()) {
        QPixmapCache::insert(key, pm);
        return pm;
    }
    // A picture ships drawn at 1 pixel a point and, most of them, at 2 and 3 (NAME@2x.png,
    // NAME@3x.png). The least dense that has the screen's pixels is taken, and brought to exactly
    // the screen's ratio; where none has that many, the densest there is.
    const QString base = baseName(name);
    QStringList kinds{QStringLiteral(".png"), QStringLiteral(".jpg")};
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        kinds = QStringList{name.mid(dot)};
    QString chosen;
    int density = 0;
    for (int s = 1; s <= 3 && density < ratio; ++s) {
        for (const QString &kind : std::as_const(kinds)) {
            const QString path = QStringLiteral(":/pictures/") + base + (s > 1 ? QStringLiteral("@%1x").arg(s) : QString()) + kind;
            if (QFile::exists(path)) {
                chosen = path;
                density = s;
                break;
            }
        }
    }
    if (chosen.isEmpty() || !pm.load(chosen))
        return {};
    if (density > 1 && density > ratio) {
        // A denser source brought down to the screen's pixels.
        const QSize pixels = (QSizeF(pm.size()) * (ratio / density)).toSize();
        pm = pm.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pm.setDevicePixelRatio(ratio);
    } else {
        pm.setDevicePixelRatio(density);
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

QPixmap canvas(QSize points)
{
    const qreal ratio = screenRatio();
    QPixmap p((QSizeF(points.expandedTo(QSize(1, 1))) * ratio).toSize());
    p.setDevicePixelRatio(ratio);
    p.fill(Qt::transparent);
    return p;
}

QPixmap named(const QString &name) { return missing(name, find(name)); }

QPixmap missing(const QString &name, const QPixmap &found)
{
    if (found.isNull() && !name.isEmpty() && t_fallbackDepth == 0)
        qWarning("%s \"%s\"", kMissingPictureWarning, qUtf8Printable(name));
    return found;
}

Fallbacks::Fallbacks() { ++t_fallbackDepth; }
Fallbacks::~Fallbacks() { --t_fallbackDepth; }

QPixmap filled(const QColor &color, QSize size)
{
    QPixmap pm = canvas(size.isValid() ? size : QSize(1, 1));
    pm.fill(color);
    return pm;
}
}
