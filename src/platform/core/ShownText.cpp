#include "platform/core/ShownText.h"

#include <QTextBoundaryFinder>

namespace ShownText {

QString bounded(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 1)
        return limit == 1 ? QStringLiteral("…") : QString();
    // Only the part that may be kept is looked at: where a character ends depends on what
    // comes before it, never on what follows the cut.
    const QStringView kept = QStringView(text).left(limit);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, kept);
    graphemes.setPosition(limit - 1);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    const qsizetype end = qMax<qsizetype>(0, graphemes.position());
    return kept.left(end).toString() + QStringLiteral("…");
}

QString bounded(const std::optional<QString> &text, qsizetype limit)
{
    return text ? bounded(*text, limit) : QString();
}

}
