#pragma once

#include <QString>
#include <QVariant>

// Where the reader is in an app-built page, kept across a rebuild of the same page (a new text
// size): the innermost element at the top edge of the view, by its position among the page's
// elements, and how far into it the view starts. The page is built anew from the same parts, so
// the same element stands for the same part of the text.
namespace PagePlace {

// A script whose value is the place, or null at the very top of the page.
QString captureScript();
// A script that scrolls a freshly loaded page back to `place` (a value of captureScript()).
// Empty when the place is no place.
QString restoreScript(const QVariant &place);

}
