/*
 * Resolves shipped picture names to resource files and keeps each one found in QPixmapCache under
 * a "named:" key. filled() makes a solid one-colour pixmap.
 */
#include "platform/ui/Images.h"

#include <QFile>
#include <QPixmapCache>

namespace Images {

QPixmap named(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString key = QStringLiteral("named:") + name;
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QString base = name;
    QStringList candidates;
    if (base.contains(u'.')) {
        candidates << QStringLiteral(":/pictures/") + base;
        base = base.left(base.lastIndexOf(u'.'));
    }
    for (const char *ext : {".png", ".jpg", "@2x.png"})
        candidates << QStringLiteral(":/pictures/") + base + QLatin1String(ext);
    for (const QString &path : std::as_const(candidates)) {
        if (QFile::exists(path) && pm.load(path)) {
            // At ratio 2 it lays out at half its pixel size.
            if (path.endsWith(QLatin1String("@2x.png")))
                pm.setDevicePixelRatio(2.0);
            QPixmapCache::insert(key, pm);
            return pm;
        }
    }
    // A miss is not cached, so each later call for it probes again.
    return {};
}

QPixmap filled(const QColor &color, QSize size)
{
    // An invalid size falls back to 1x1.
    QPixmap pm(size.isValid() ? size : QSize(1, 1));
    pm.fill(color);
    return pm;
}
}
