#pragma once

#include <QPoint>
#include <QString>

class NavigationController;
class QFont;
class QTextBrowser;
class QTextDocument;
class QUrl;
class QWidget;

// The summary box of a leader, on the column's cards and on the leader page: as high as its text
// up to a cap, and when the text goes past the cap, as high as the whole lines that fit under
// it, so that no line shows cut through (the rest scrolls, by wheel or by a one-finger drag).
// Web addresses in it are links and are never broken across lines where a line can hold them;
// a longer one wraps where each line ends. The box shows at most what ShownText allows of a
// summary, cut before anything is laid out. While more lies below what the box shows, its last
// line ends in "…".
namespace LeaderSummary {

// The "…" that ends the box's last shown line while more of the summary lies below it (a Label,
// a direct child of the box, by this object name).
extern const QString MoreMarkName;

// The box's font.
QFont font();

// The summary as the box shows it, for lines `lineWidth` wide: plain text, bounded, with web
// addresses made into links (an address the bound cuts through stays plain text).
QString linkedHtml(const QString &text, int lineWidth);

// The box height for `document` laid out at `width`, at most `cap`.
int fittedHeight(QTextDocument *document, int width, int cap);

// Sizes `summary` (placed at its x and y) to `width` and the fitted height; wheel steps move
// by whole lines.
void fit(QTextBrowser *summary, int width, int cap);

// A summary box of `text` at `at` in `parent`, `width` wide and fitted under `cap`: white, grey
// system font 16, read-only. The caller connects anchorClicked to openAddress.
QTextBrowser *make(QWidget *parent, const QString &text, QPoint at, int width, int cap);

// Opens a tapped address of a summary as a web page on `stack`; one that is no web page opens
// nothing.
void openAddress(NavigationController *stack, const QUrl &url);

}
