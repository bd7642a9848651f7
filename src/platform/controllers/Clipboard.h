#pragma once

#include <QString>

// The general pasteboard (the desktop clipboard).
namespace Clipboard {
void setText(const QString &text);
QString text();
bool hasText();
}
