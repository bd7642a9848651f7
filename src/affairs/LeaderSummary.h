#pragma once

class QTextBrowser;
class QTextDocument;

// The summary box of a leader, on the column's cards and on the leader page: as high as its text
// up to a cap, and when the text goes past the cap, as high as the whole lines that fit under
// it, so that no line shows cut through (the rest scrolls).
namespace LeaderSummary {

// The box height for `document` laid out at `width`, at most `cap`.
int fittedHeight(QTextDocument *document, int width, int cap);

// Sizes `summary` (placed at its x and y) to `width` and the fitted height; wheel steps move
// by whole lines.
void fit(QTextBrowser *summary, int width, int cap);

}
