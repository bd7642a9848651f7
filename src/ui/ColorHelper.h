#pragma once

#include <QColor>
#include <QString>

// Hex colour texts for the live rooms; a malformed text gives clear.
class ColorHelper
{
public:
    static QColor colorWithHexString(const QString &text);
};
