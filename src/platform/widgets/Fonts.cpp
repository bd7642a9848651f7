/*
 * Builds fonts from a family list: the requested family first, if one is given, then the fixed
 * fallbacks, with the size set in pixels.
 */
#include "platform/widgets/Fonts.h"

#include <QFontDatabase>

namespace Fonts {
namespace {
const QStringList &fallbacks()
{
    static const QStringList list{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                                  QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")};
    return list;
}

QFont make(const QString &family, qreal size, bool bold)
{
    QFont f;
    QStringList families;
    // An empty family adds nothing, so the system fonts start at the first fallback.
    if (!family.isEmpty())
        families << family;
    families << fallbacks();
    f.setFamilies(families);
    // Sizes round to whole pixels, at least 1: 13.6 gives 14, and 0.3 gives 1.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setBold(bold);
    return f;
}
}

QFont system(qreal size) { return make(QString(), size, false); }
QFont boldSystem(qreal size) { return make(QString(), size, true); }
QFont named(const QString &family, qreal size) { return make(family, size, false); }
}
