#pragma once

#include <QColor>
#include <QString>

// Hex colour texts for the comment list; a malformed text gives black.
class Color
{
public:
    static QColor hexStringToColor(const QString &text);
};
