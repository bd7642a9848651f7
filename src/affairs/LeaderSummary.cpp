#include "affairs/LeaderSummary.h"

#include "platform/controllers/NavigationController.h"
#include "platform/core/ShownText.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "shell/ClassRegistry.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// Between every two characters of an address that fits a line: no line break there, and nothing
// drawn. Only for such an address: a run with no break point that is longer than a line costs the
// text layout far more than its length.
constexpr QChar kWordJoiner(0x2060);
// Between every two characters of an address longer than a line: a break point, nothing drawn,
// so the address wraps where each line ends instead of running out of the box.
constexpr QChar kBreakPoint(0x200B);

QString interleaved(const QString &address, QChar mark)
{
    QString out;
    out.reserve(address.size() * 2);
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (i > 0)
            out += mark;
        out += address.at(i);
    }
    return out;
}

// A summary taller than its box follows the finger up and down; a shorter one leaves the drag to
// what holds it (the list of cards).
void followDrags(QTextBrowser *summary)
{
    auto *pan = new PanGestureRecognizer(summary);
    pan->setDirection(PanGestureRecognizer::Direction::Vertical);
    pan->setShouldBegin([summary](GestureRecognizer *) { return summary->verticalScrollBar()->maximum() > 0; });
    auto start = std::make_shared<int>(0);
    QObject::connect(pan, &GestureRecognizer::stateChanged, summary, [summary, pan, start](GestureRecognizer::State state) {
        QScrollBar *bar = summary->verticalScrollBar();
        if (state == GestureRecognizer::State::Began)
            *start = bar->value();
        if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed)
            bar->setValue(*start - qRound(pan->translation().y()));
    });
}

// A laid-out line of a summary and where its block stands in the document.
struct PlacedLine {
    QTextBlock block;
    QTextLine line;
    QPointF origin;
};

// The last line the box shows whole at its present scroll position; an invalid line when none
// does.
PlacedLine lastWholeLine(const QTextBrowser *summary)
{
    QTextDocument *doc = summary->document();
    const qreal bottom = summary->verticalScrollBar()->value() + summary->contentsRect().height();
    PlacedLine last;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft();
        if (origin.y() >= bottom)
            break;
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Half a pixel of slack: the box's height is the lines' height rounded.
            if (origin.y() + line.rect().bottom() > bottom + 0.5)
                return last;
            last = {block, line, origin};
        }
    }
    return last;
}

// Where, in the document, "…" `markWidth` wide stands on `placed`: from just after its last
// character, or, when the mark would not fit there before `right`, from where as many of the
// line's last characters as it needs start, as a label's "…" does; to the end of what it covers.
std::pair<int, int> markSpan(const PlacedLine &placed, int markWidth, int right)
{
    const QString text = placed.block.text();
    const int start = placed.line.textStart();
    int end = start + placed.line.textLength();
    // Spaces and the break of a <br> at the end of a line show nothing.
    while (end > start && (text.at(end - 1).isSpace() || text.at(end - 1) == QChar::LineSeparator))
        --end;
    const auto xAt = [&](int position) { return int(std::ceil(placed.origin.x() + placed.line.cursorToX(position))); };
    const int lineEnd = xAt(end);
    int left = lineEnd;
    while (end > start && left + markWidth > right) {
        end = placed.block.layout()->previousCursorPosition(end);
        left = xAt(end);
    }
    return {left, qMin(right, qMax(lineEnd, left + markWidth))};
}

// Keeps the "…" mark right after the last character of the last line the box shows whole, while
// more of the summary lies below what the box shows.
void placeMoreMark(QTextBrowser *summary)
{
    auto *mark = summary->findChild<Label *>(LeaderSummary::MoreMarkName, Qt::FindDirectChildrenOnly);
    if (!mark)
        return;
    const QScrollBar *bar = summary->verticalScrollBar();
    const PlacedLine placed = lastWholeLine(summary);
    if (bar->value() >= bar->maximum() || !placed.line.isValid()) {
        mark->hide();
        return;
    }
    // The box's own frame: the viewport of a box not yet shown is laid out only once it shows.
    const QRect viewport = summary->contentsRect();
    const int markWidth = int(std::ceil(QFontMetricsF(mark->font()).horizontalAdvance(mark->text())));
    const auto [left, right] = markSpan(placed, markWidth, viewport.width());
    const QRectF line = placed.line.rect().translated(placed.origin);
    mark->setGeometry(viewport.x() + left, viewport.y() + qRound(line.top()) - bar->value(), right - left,
                      qRound(line.height()));
    mark->show();
    mark->raise();
}

// A summary the box cannot show whole ends its last shown line in "…", as any text that does not
// fit does; the mark goes once the reader has scrolled to the end.
void markMore(QTextBrowser *summary)
{
    auto *mark = new Label(QStringLiteral("…"), summary);
    mark->setObjectName(LeaderSummary::MoreMarkName);
    mark->setFont(summary->font());
    mark->setTextColor(summary->palette().color(QPalette::Text));
    mark->setBackgroundColor(summary->palette().color(QPalette::Base));
    mark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Taps and drags belong to the text under it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    QScrollBar *bar = summary->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, mark, [summary] { placeMoreMark(summary); });
    QObject::connect(bar, &QScrollBar::rangeChanged, mark, [summary] { placeMoreMark(summary); });
    placeMoreMark(summary);
}

}

namespace LeaderSummary {

const QString MoreMarkName = QStringLiteral("summaryMoreMark");

QFont font() { return Fonts::system(16); }

QString linkedHtml(const QString &text, int lineWidth)
{
    static const QString addressCharacters = QStringLiteral(R"([A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%])");
    static const QRegularExpression web(QStringLiteral("https?://") + addressCharacters + u'+');
    static const QRegularExpression addressCharacter(QStringLiteral("^") + addressCharacters);
    // Everything below only ever sees what the box may show.
    const QString shown = ShownText::bounded(text);
    const bool cut = shown.size() < text.size();
    const QFontMetricsF metrics(font());
    QString out;
    qsizetype at = 0;
    for (auto it = web.globalMatch(shown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += shown.mid(at, m.capturedStart() - at).toHtmlEscaped();
        const QString address = m.captured();
        const QString drawn =
            interleaved(address, metrics.horizontalAdvance(address) <= lineWidth ? kWordJoiner : kBreakPoint).toHtmlEscaped();
        // An address the cut runs through is not the address: shown, but opens nothing.
        if (cut && m.capturedEnd() == shown.size() - 1
            && addressCharacter.match(text.mid(m.capturedEnd(), 1)).hasMatch())
            out += drawn;
        else
            out += QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), drawn);
        at = m.capturedEnd();
    }
    out += shown.mid(at).toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

int fittedHeight(QTextDocument *document, int width, int cap)
{
    document->setTextWidth(width);
    const qreal full = document->size().height();
    if (full <= cap)
        return int(std::ceil(full));
    qreal whole = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const qreal top = document->documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const qreal bottom = top + layout->lineAt(i).rect().bottom();
            if (bottom > cap)
                return int(std::ceil(whole));
            whole = bottom;
        }
    }
    return int(std::ceil(whole));
}

void fit(QTextBrowser *summary, int width, int cap)
{
    const int height = fittedHeight(summary->document(), width, cap);
    summary->setGeometry(summary->x(), summary->y(), width, height);
    const QTextBlock first = summary->document()->begin();
    if (first.isValid() && first.layout() && first.layout()->lineCount() > 0)
        summary->verticalScrollBar()->setSingleStep(qMax(1, int(std::lround(first.layout()->lineAt(0).height()))));
    placeMoreMark(summary);
}

QTextBrowser *make(QWidget *parent, const QString &text, QPoint at, int width, int cap)
{
    auto *summary = new QTextBrowser(parent);
    summary->setOpenLinks(false);
    summary->setFrameShape(QFrame::NoFrame);
    summary->setFont(font());
    summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summary->document()->setDocumentMargin(0);
    QPalette colours = summary->palette();
    colours.setColor(QPalette::Text, QColor(180, 180, 180));
    colours.setColor(QPalette::Base, Qt::white);
    summary->setPalette(colours);
    summary->setHtml(linkedHtml(text, width));
    // A reader hears what the box is, then its text (not the "…" that ends its last shown line).
    Accessible::setName(summary, QStringLiteral("简介"));
    summary->move(at);
    markMore(summary);
    fit(summary, width, cap);
    followDrags(summary);
    return summary;
}

void openAddress(NavigationController *stack, const QUrl &url)
{
    const QString address = url.toString();
    if (!stack || !WebAddress::isOpenable(address))
        return;
    ViewController *web = ClassRegistry::create(QStringLiteral("ZaravevViewController"));
    if (!web)
        return;
    web->setProperty("titleName", QString());
    web->setProperty("urllink", address);
    stack->pushViewController(web, true);
}

}
