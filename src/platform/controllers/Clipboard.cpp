/*
 * Thin wrappers over the application clipboard; an empty text counts as no text.
 */
#include "platform/controllers/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Clipboard {

void setText(const QString &text) { QGuiApplication::clipboard()->setText(text); }

QString text() { return QGuiApplication::clipboard()->text(); }

bool hasText() { return !text().isEmpty(); }

}
