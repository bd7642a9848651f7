#pragma once

#include <QString>

#include <optional>

// What a screen may ever show of a text from a server: a reply may carry megabytes in a title, a
// summary, a comment or a chat line, and laying that out on the main thread freezes the window
// (a run of letters without a break point costs far more than its length). Every such text is
// cut here before a label, a text box or a measurement sees it; the reply and what is stored of
// it stay whole.
namespace ShownText {

// More than any screen shows of one text: a title, a summary, a comment or a caption in full.
constexpr qsizetype Limit = 2000;

// `text` itself when it has at most `limit` characters; else its beginning ending in "…",
// `limit` characters in all, never cut inside a character or a letter with its marks.
QString bounded(const QString &text, qsizetype limit = Limit);
QString bounded(const std::optional<QString> &text, qsizetype limit = Limit);

}
