#include "platform/pageengine/ViewportMeta.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// A viewport's properties: "key=value" pairs split by commas or semicolons, spaces around them
// ignored, as phone engines read them.
std::optional<double> viewportNumber(const QString &content, const QString &key)
{
    std::optional<double> found;
    for (const QString &pair : content.split(QRegularExpression(QStringLiteral("[,;]")))) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0 || pair.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const double value = pair.mid(eq + 1).trimmed().toDouble(&ok);
        if (ok && value > 0)
            found = value; // the last one counts
    }
    return found;
}

// The value of an attribute of one start tag, quoted either way or bare.
QString viewportTagAttribute(const QString &tag, const QString &name)
{
    static const QRegularExpression attr(
        QStringLiteral(R"re((?:^|\s)([a-zA-Z-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    for (auto it = attr.globalMatch(tag); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0)
            return m.captured(2) + m.captured(3) + m.captured(4);
    }
    return QString();
}

}

double ViewportMeta::initialScale(const QString &html)
{
    // Only the head declares a viewport: an article's body text never sets the page's scale.
    static const QRegularExpression headEnd(QStringLiteral("<\\s*(/\\s*head|body)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const qsizetype end = html.indexOf(headEnd);
    const QString head = end < 0 ? html : html.left(end);
    static const QRegularExpression meta(QStringLiteral("<meta\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    std::optional<QString> content;
    for (auto it = meta.globalMatch(head); it.hasNext();) {
        const QString tag = it.next().captured(1);
        if (viewportTagAttribute(tag, QStringLiteral("name")).trimmed().compare(QStringLiteral("viewport"), Qt::CaseInsensitive) == 0)
            content = viewportTagAttribute(tag, QStringLiteral("content"));
    }
    if (!content)
        return 1.0;
    const double minimum = viewportNumber(*content, QStringLiteral("minimum-scale")).value_or(0.1);
    const double maximum = std::max(minimum, viewportNumber(*content, QStringLiteral("maximum-scale")).value_or(10.0));
    return std::clamp(viewportNumber(*content, QStringLiteral("initial-scale")).value_or(1.0), minimum, maximum);
}
