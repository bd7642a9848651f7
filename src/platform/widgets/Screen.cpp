/*
 * Reads the screen size from the environment once, on first use; setSize() replaces it later.
 */
#include "platform/widgets/Screen.h"

#include <QRegularExpression>

namespace {
QSize fromEnvironment()
{
    const QString text = qEnvironmentVariable("QIYU_SCREEN");
    // Exactly three digits on each side: 375x667 matches, while 1080x1920 or an empty value falls
    // back to Default.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3})x(\\d{3})$"));
    const auto m = pattern.match(text.trimmed());
    if (m.hasMatch())
        return QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return Screen::Default;
}

QSize &current()
{
    static QSize size = fromEnvironment();
    return size;
}
}

QSize Screen::size() { return current(); }

void Screen::setSize(QSize size)
{
    if (size.isValid())
        current() = size;
}
