// The leaders' column against the stand-in server: the leader cards with their related rows,
// the tabs, a failed load, the leader page it opens and that page's news list (layouts, paging,
// advert closing).
#include "affairs/LeaderSummary.h"
#include "affairs/XZDetailViewController.h"
#include "affairs/XZNewsVController.h"
#include "affairs/XZViewController.h"
#include "DBHelper/AdvertMarkers.h"
#include "detail/HandleNewsClass.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/AdvertNewsTableViewCell.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PagedScrollView.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/StackedScreenTest.h"
#include "support/NewsRows.h"
#include "support/QtPrinters.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextLayout>

#include <climits>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

QJsonObject leaderNewsItem(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject o{{"ID", id}, {"ClassID", "2637"}, {"title", "领导新闻" + id}, {"IsAtlas", "0"}, {"IsBigPic", 0},
                  {"pic", ""}, {"show", "5"}, {"PublishTime", "1700000000"}, {"Url", "http://web.example/" + id}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

class LeadersColumnTest : public StackedScreenTest
{
protected:
    void SetUp() override
    {
        StackedScreenTest::SetUp();
        Screen::setSize(QSize(320, 568));
        nav->view()->resize(Screen::size());
    }
    void TearDown() override
    {
        StackedScreenTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    void serveLeaders(const QJsonArray &leaders)
    {
        server().onAction(QStringLiteral("get_leader_index"), [leaders](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", leaders}});
        });
    }
    void refuseLeaders()
    {
        server().onAction(QStringLiteral("get_leader_index"),
                          [](const RecordedRequest &) { return StandInReply::refused(QStringLiteral("忙")); });
    }
    // `pages[n]` is page n of every leader; a page listed in `failing` is refused.
    void serveNews(const QList<QJsonArray> &pages, QList<int> failing = {})
    {
        server().onAction(QStringLiteral("get_leader_list"), [pages, failing](const RecordedRequest &r) {
            const int n = r.form.value(QStringLiteral("page")).toInt();
            if (failing.contains(n))
                return StandInReply::refused(QStringLiteral("忙"));
            return StandInReply::json(
                QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", pages.value(n)}}}});
        });
    }
    QStringList askedPages()
    {
        QStringList out;
        for (const RecordedRequest &r : server().requestsFor(QStringLiteral("get_leader_list")))
            out << r.form.value(QStringLiteral("page"));
        return out;
    }
    XZViewController *openColumn()
    {
        auto *column = qobject_cast<XZViewController *>(ClassRegistry::create(QStringLiteral("XZViewController")));
        EXPECT_TRUE(column);
        column->setProperty("classid", QStringLiteral("2637"));
        column->setProperty("cloumnName", QStringLiteral("时政"));
        nav->pushViewController(column, false);
        Dispatch::drain();
        return column;
    }
    XZNewsVController *openNews()
    {
        news.reset(new XZNewsVController);
        news->leaderModel.ID = QStringLiteral("801");
        news->view()->resize(320, 325);
        Dispatch::drain();
        return news.get();
    }
    static QStringList titles(const XZNewsVController *page)
    {
        QStringList out;
        for (const auto &layout : page->newsItemFrames()) {
            const std::shared_ptr<IndexNewsItemModel> item = newsItemOfRow(layout.get());
            out << (item ? item->ID.value_or(QString()) : QStringLiteral("?"));
        }
        return out;
    }
    // Pushes the page of leader 801 with `summary` and shows it.
    XZDetailViewController *pushLeaderPage(const QString &summary)
    {
        auto *page = new XZDetailViewController;
        page->leaderModel.ID = QStringLiteral("801");
        page->leaderModel.KeyWords = QStringLiteral("林望舒");
        page->leaderModel.absContent = summary;
        nav->pushViewController(page, false);
        Dispatch::drain();
        QCoreApplication::processEvents();
        return page;
    }
    struct NewsDeleter {
        void operator()(XZNewsVController *p) const { p->dispose(); delete p; }
    };
    std::unique_ptr<XZNewsVController, NewsDeleter> news;
};

QJsonObject leader(const QString &id, const QString &name, const QString &summary, const QJsonArray &related)
{
    return QJsonObject{{"ID", id}, {"KeyWords", name}, {"absContent", summary}, {"PicUrl", ""}, {"related", related}};
}

// The demo's first leader: the fourth line of the card's summary is the telephone number.
const QString kPhoneSummary = QStringLiteral("栖屿省汐城市市长，主持市政府全面工作。分管审计、港口和口岸工作。"
                                             "联系电话 0592-1234567，政务网站 https://example.org/xc 。");

// The lines of a summary box that its lower edge cuts through (a pixel of slack for rounding).
QStringList cutLines(QTextBrowser *summary)
{
    QStringList cut;
    QTextDocument *doc = summary->document();
    const qreal edge = summary->viewport()->height();
    const qreal offset = summary->verticalScrollBar()->value();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const qreal top = doc->documentLayout()->blockBoundingRect(block).top() - offset;
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal lineTop = top + line.rect().top(), lineBottom = top + line.rect().bottom();
            if (lineTop < edge - 1 && lineBottom > edge + 0.5)
                cut << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return cut;
}

// What a reader sees of a summary's text: the marks that keep an address on one line, or let a
// longer one wrap, are not drawn.
QString shownText(QString text)
{
    return text.remove(QChar(0x2060)).remove(QChar(0x200B));
}

// The widest stretch of `text` with no line break point in it, in the summary's font: what the
// text layout must take in one piece.
qreal widestUnbreakable(const QString &text)
{
    const QFontMetricsF metrics(LeaderSummary::font());
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qreal widest = 0;
    for (qsizetype from = 0, to = breaks.toNextBoundary(); to > from; from = to, to = breaks.toNextBoundary())
        widest = qMax(widest, metrics.horizontalAdvance(shownText(text.mid(from, to - from)).trimmed()));
    return widest;
}

// The widest laid-out line of a summary box.
qreal widestLine(QTextDocument *doc)
{
    qreal widest = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (int i = 0; block.layout() && i < block.layout()->lineCount(); ++i)
            widest = qMax(widest, block.layout()->lineAt(i).naturalTextWidth());
    return widest;
}

// One link of a summary: its place in the document, its address and its text.
struct AddressRun {
    int start = 0;
    QString href;
    QString text;
};
QList<AddressRun> addressRuns(QTextDocument *doc)
{
    QList<AddressRun> runs;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment f = it.fragment(); f.isValid() && f.charFormat().isAnchor())
                runs << AddressRun{f.position(), f.charFormat().anchorHref(), f.text()};
    return runs;
}

// The document positions inside `run` (not at its start) where a laid-out line begins.
QList<int> lineStartsWithin(QTextDocument *doc, const AddressRun &run)
{
    QList<int> inside;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const int at = block.position() + layout->lineAt(i).textStart();
            if (at > run.start && at < run.start + run.text.size())
                inside << at;
        }
    }
    return inside;
}

// A drag on `summary` moves its text with the finger when it scrolls, and not at all otherwise.
void expectDragFollowed(QTextBrowser *summary, bool scrolls)
{
    ASSERT_TRUE(summary);
    QScrollBar *bar = summary->verticalScrollBar();
    EXPECT_EQ(bar->maximum() > 0, scrolls);
    bar->setValue(0);
    Finger finger(summary);
    finger.press(QPoint(summary->viewport()->width() / 2, summary->viewport()->height() - 5), summary->viewport());
    finger.moveBy(QPoint(0, -40));
    const int up = bar->value();
    finger.moveBy(QPoint(0, 15));
    const int back = bar->value();
    finger.release();
    if (scrolls) {
        // Past the 10-point start of a drag, every point of the finger moves the text by one.
        EXPECT_GT(up, 20);
        EXPECT_EQ(back, up - 15);
    } else {
        EXPECT_EQ(up, 0);
        EXPECT_EQ(back, 0);
    }
}

// Where a label's "…" would stand on the last line `summary` shows whole at its present scroll
// position: right after the line's last character, or, when "…" does not fit there, after the
// last character that leaves it room; the line is then full.
struct MarkPlace {
    QRectF line;        // in the box
    qreal left = 0;     // the right edge of the last character still shown
    qreal lineEnd = 0;  // the right edge of the line's last character
    bool full = false;
};
std::optional<MarkPlace> expectedMarkPlace(QTextBrowser *summary, qreal markWidth)
{
    QTextDocument *doc = summary->document();
    const qreal edge = summary->viewport()->height();
    const qreal offset = summary->verticalScrollBar()->value();
    std::optional<MarkPlace> place;
    QList<qreal> rights;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft() - QPointF(0, offset);
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF rect = line.rect().translated(origin);
            if (rect.bottom() > edge + 0.5)
                continue;
            place = MarkPlace{rect};
            rights.clear();
            const int end = line.textStart() + line.textLength();
            for (int at = line.textStart(); at < end; at = layout->nextCursorPosition(at)) {
                const QChar c = block.text().at(at);
                if (!c.isSpace() && c != QChar::LineSeparator)
                    rights << origin.x() + line.cursorToX(layout->nextCursorPosition(at));
            }
        }
    }
    if (!place)
        return place;
    place->lineEnd = rights.isEmpty() ? 0 : rights.last();
    place->left = place->lineEnd;
    place->full = place->lineEnd + markWidth > summary->viewport()->width();
    while (place->full && place->left + markWidth > summary->viewport()->width()) {
        rights.removeLast();
        place->left = rights.isEmpty() ? 0 : rights.last();
    }
    return place;
}

// How often a check found the mark on a line with room after it, and on a full line.
struct MarkedLines {
    int shortLines = 0;
    int fullLines = 0;
};

// Checks that the "…" of `summary` stands as a label's "…" does on the last line the box shows
// whole: it starts right after the last character still shown, draws there, and on a full line
// covers the characters it stands in for without leaving the box.
void expectMarkAfterLastShownCharacter(QTextBrowser *summary, MarkedLines &seen)
{
    auto *mark = summary->findChild<Label *>(LeaderSummary::MoreMarkName, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(mark);
    ASSERT_TRUE(mark->isVisibleTo(summary));
    const qreal markWidth = QFontMetricsF(mark->font()).horizontalAdvance(QStringLiteral("…"));
    const std::optional<MarkPlace> place = expectedMarkPlace(summary, markWidth);
    ASSERT_TRUE(place);
    (place->full ? seen.fullLines : seen.shortLines) += 1;
    const QRect at = mark->geometry().translated(-summary->viewport()->pos());
    EXPECT_EQ(mark->shownText(), QStringLiteral("…"));
    EXPECT_NEAR(at.left(), place->left, 1.0) << (place->full ? "full line" : "short line");
    EXPECT_NEAR(at.top(), place->line.top(), 1.0);
    EXPECT_NEAR(at.bottom() + 1, place->line.bottom(), 1.0);
    EXPECT_GE(at.right() + 1, place->lineEnd - 0.5);
    EXPECT_LE(at.right() + 1, summary->viewport()->width());
    // Drawn: the mark's ink lies just after the last shown character, nothing of the characters
    // it covers shows beside it.
    const QImage shot = summary->grab().toImage();
    int inkLeft = INT_MAX, inkRight = -1;
    const QRect drawn = mark->geometry().intersected(summary->rect());
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 235) {
                inkLeft = qMin(inkLeft, x);
                inkRight = qMax(inkRight, x);
            }
    ASSERT_GE(inkRight, 0) << "no \"…\" drawn";
    EXPECT_GE(inkLeft, mark->x());
    EXPECT_LE(inkRight, mark->x() + markWidth + 1);
}

// While more of `summary` lies below what its box shows, its last whole line ends in "…", right
// after its last shown character, and the mark keeps to that line as the finger drags the text;
// scrolled to the end, or with nothing more, there is no mark.
void expectMoreMarked(QTextBrowser *summary, bool more, MarkedLines *seen = nullptr)
{
    ASSERT_TRUE(summary);
    auto *mark = summary->findChild<Label *>(LeaderSummary::MoreMarkName, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(mark);
    QScrollBar *bar = summary->verticalScrollBar();
    bar->setValue(0);
    EXPECT_EQ(mark->isVisibleTo(summary), more);
    if (!more)
        return;
    MarkedLines local;
    MarkedLines &counted = seen ? *seen : local;
    expectMarkAfterLastShownCharacter(summary, counted);
    // Dragged up step by step, past the 10-point start of a drag.
    Finger finger(summary);
    finger.press(QPoint(summary->viewport()->width() / 2, summary->viewport()->height() - 5), summary->viewport());
    finger.moveBy(QPoint(0, -10), 1);
    for (int step = 0; step < 12 && bar->value() < bar->maximum(); ++step) {
        finger.moveBy(QPoint(0, -4), 1);
        SCOPED_TRACE(bar->value());
        if (bar->value() < bar->maximum())
            expectMarkAfterLastShownCharacter(summary, counted);
    }
    finger.release();
    bar->setValue(bar->maximum());
    EXPECT_FALSE(mark->isVisibleTo(summary));
    bar->setValue(bar->maximum() - 1);
    EXPECT_TRUE(mark->isVisibleTo(summary));
    expectMarkAfterLastShownCharacter(summary, counted);
}

// `widget`'s frame in `ancestor`'s coordinates.
QRect frameIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

// One card per leader and one row per related item; a long related title makes its row taller.
TEST_F(LeadersColumnTest, CardsAndRelatedRows)
{
    const QString longTitle = QStringLiteral("林望舒主持召开市政府常务会议，研究部署冬季安全生产、民生保障和港区建设等多项重点工作");
    serveLeaders({leader("801", "林望舒", "汐城市市长，主持市政府全面工作。",
                         {leaderNewsItem("1"), QJsonObject{{"ID", "2"}, {"title", longTitle}}, leaderNewsItem("3")}),
                  leader("802", "陆听涛", "枫渡县委书记。", {})});
    XZViewController *column = openColumn();
    TableView *table = column->leaderTable();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 4);
    EXPECT_EQ(table->numberOfRows(1), 1);
    table->scrollToTop(false);
    TableViewCell *card = table->cellForRow({0, 0});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("leaderName"))->text(), QStringLiteral("林望舒"));
    EXPECT_EQ(card->findChild<QTextBrowser *>(QStringLiteral("leaderSummary"))->toPlainText(),
              QStringLiteral("汐城市市长，主持市政府全面工作。"));
    EXPECT_EQ(table->rectForRow({0, 0}).height(), XZViewController::CardHeight);
    EXPECT_GT(table->rectForRow({0, 2}).height(), table->rectForRow({0, 1}).height());
    EXPECT_TRUE(column->lingdaoBtn()->isSelected());
    EXPECT_FALSE(column->szBtn()->isSelected());
    EXPECT_TRUE(column->view()->grab().save(testOutputPath(QStringLiteral("leaders-column.png"))));
}

// A failed load leaves an empty table; the second tab still turns.
TEST_F(LeadersColumnTest, FailedLoadEmptiesTheTableAndTabsStillTurn)
{
    serveLeaders({leader("801", "林望舒", "市长。", {leaderNewsItem("1")})});
    XZViewController *column = openColumn();
    ASSERT_EQ(column->leaderTable()->numberOfSections(), 1);
    refuseLeaders();
    column->refresh();
    Dispatch::drain();
    EXPECT_EQ(column->leaderTable()->numberOfSections(), 0);

    column->szAction();
    EXPECT_EQ(column->contentView()->contentOffset().x(), column->contentView()->width());
    EXPECT_TRUE(column->szBtn()->isSelected());
    EXPECT_FALSE(column->lingdaoBtn()->isSelected());
    EXPECT_FALSE(column->contentView()->isScrollEnabled());
    column->ldAction();
    EXPECT_EQ(column->contentView()->contentOffset().x(), 0);
    EXPECT_TRUE(column->lingdaoBtn()->isSelected());
}

// A summary box fits its text up to 80 points, in whole lines; user text is never read as markup.
TEST_F(LeadersColumnTest, SummaryFitsUpToItsCapAndLinksAddresses)
{
    const int w = 210;
    EXPECT_LT(XZViewController::summaryHeight(QStringLiteral("市长。"), w), XZViewController::SummaryMaxHeight);
    // A longer one stops at the last whole line under the cap.
    const int capped = XZViewController::summaryHeight(QString(40, QChar(0x5e02)) + QString(100, QChar(0x957f)), w);
    EXPECT_LE(capped, XZViewController::SummaryMaxHeight);
    EXPECT_GT(capped, XZViewController::SummaryMaxHeight - QFontMetrics(Fonts::system(16)).lineSpacing());

    // Shown as plain text, with the addresses as links to themselves.
    const struct {
        const char *text;
        const char *address;
    } cases[] = {
        {"<b>粗</b>", nullptr},
        {"见 https://example.org/a?b=1 详", "https://example.org/a?b=1"},
        {"电话 0592-1234567", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QTextDocument document;
        document.setHtml(LeaderSummary::linkedHtml(QString::fromUtf8(c.text), w));
        EXPECT_EQ(shownText(document.toPlainText()), QString::fromUtf8(c.text));
        const QList<AddressRun> runs = addressRuns(&document);
        ASSERT_EQ(runs.size(), c.address ? 1 : 0);
        if (c.address) {
            EXPECT_EQ(runs.first().href, QString::fromUtf8(c.address));
            EXPECT_EQ(shownText(runs.first().text), QString::fromUtf8(c.address));
        }
    }
}

// An address in a summary is never broken across lines where a line can hold it (the summary
// box's width on both phone sizes), whatever stands before it.
TEST_F(LeadersColumnTest, SummaryKeepsAddressesOnOneLine)
{
    const QString texts[] = {
        kPhoneSummary,
        QStringLiteral("政务网站https://example.org/801 。"),
        QStringLiteral("联系电话 0592-1234567，网站 http://example.org/a?b=1"),
    };
    for (const int width : {320 - 110, 414 - 110}) {
        for (const QString &text : texts) {
            SCOPED_TRACE(testing::Message() << width << " " << text.toStdString());
            QWidget parent;
            parent.resize(width, 200);
            QTextBrowser *summary = LeaderSummary::make(&parent, text, QPoint(0, 0), width, 1000);
            parent.show(); // laid out at its own width once shown
            QCoreApplication::processEvents();
            const QList<AddressRun> runs = addressRuns(summary->document());
            ASSERT_EQ(runs.size(), 1);
            ASSERT_LE(QFontMetrics(Fonts::system(16)).horizontalAdvance(shownText(runs.first().text)), width);
            EXPECT_EQ(lineStartsWithin(summary->document(), runs.first()), QList<int>());
        }
    }
}

// An address longer than a line wraps where each line ends, inside the box, and stays one link;
// no stretch without a break point longer than a line reaches the text layout (such a stretch
// costs the layout far more than its length).
TEST_F(LeadersColumnTest, LongAddressWrapsInsideTheBox)
{
    const struct {
        const char *name;
        int letters;
    } cases[] = {
        {"a little longer than a line", 60},
        {"many lines", 1500},
    };
    for (const int width : {320 - 110, 414 - 110}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << width);
            const QString address = QStringLiteral("https://example.org/") + QString(c.letters, QLatin1Char('a'));
            QWidget parent;
            parent.resize(width, 200);
            QTextBrowser *summary =
                LeaderSummary::make(&parent, QStringLiteral("政务网站 ") + address + QStringLiteral(" 。"), QPoint(0, 0), width, 80);
            parent.show();
            QCoreApplication::processEvents();
            QTextDocument *doc = summary->document();
            EXPECT_LE(widestUnbreakable(doc->toPlainText()), width);
            EXPECT_LE(widestLine(doc), width + 1);
            EXPECT_TRUE(parent.grab().save(
                testOutputPath(QStringLiteral("leader-summary-long-address-%1-%2.png").arg(c.letters).arg(width))));
            const QList<AddressRun> runs = addressRuns(doc);
            ASSERT_EQ(runs.size(), 1);
            EXPECT_EQ(runs.first().href, address);
            EXPECT_EQ(shownText(runs.first().text), address);
        }
    }
}

// A summary of megabytes is cut, before it is laid out, to what a summary box may show, ending in
// "…", on the card and on the leader page; an address the cut runs through is shown but opens
// nothing, since it is not the address.
TEST_F(LeadersColumnTest, HugeSummaryIsCutBeforeLayout)
{
    serveNews({{leaderNewsItem("11")}});
    const QString megabyte = kPhoneSummary.repeated((1 << 20) / kPhoneSummary.toUtf8().size() + 1);
    const QString cutAddress = QString(ShownText::Limit - 20, QChar(0x5e02)) + QStringLiteral(" https://example.org/")
                               + QString(100, QLatin1Char('a')) + QStringLiteral(" 。");
    const struct {
        const char *name;
        QString summary;
        QString lastHref;
    } cases[] = {
        {"a megabyte of sentences with addresses", megabyte, QStringLiteral("https://example.org/xc")},
        {"cut inside an address", cutAddress, QString()},
    };
    nav->view()->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serveLeaders({leader("801", "林望舒", c.summary, {})});
        XZViewController *column = openColumn();
        QCoreApplication::processEvents();
        TableViewCell *card = column->leaderTable()->cellForRow({0, 0});
        ASSERT_TRUE(card);
        XZDetailViewController *page = pushLeaderPage(c.summary);
        const struct {
            const char *name;
            QTextBrowser *summary;
        } boxes[] = {
            {"card", card->findChild<QTextBrowser *>(QStringLiteral("leaderSummary"))},
            {"leader page", page->summaryView()},
        };
        Animator::finishAll(); // the lists' refresh headers slide away
        EXPECT_TRUE(nav->view()->grab().save(testOutputPath(QStringLiteral("leader-page-huge-summary-%1.png")
                                                                .arg(&c - cases))));
        EXPECT_TRUE(column->view()->grab().save(testOutputPath(QStringLiteral("leaders-column-huge-summary-%1.png")
                                                                   .arg(&c - cases))));
        for (const auto &box : boxes) {
            SCOPED_TRACE(box.name);
            ASSERT_TRUE(box.summary);
            const QString shown = shownText(box.summary->document()->toPlainText());
            // Compared whole, not printed: a failure would print megabytes.
            EXPECT_LE(shown.size(), ShownText::Limit);
            EXPECT_TRUE(shown == ShownText::bounded(c.summary));
            EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
            const QList<AddressRun> runs = addressRuns(box.summary->document());
            EXPECT_EQ(runs.isEmpty() ? QString() : runs.last().href, c.lastHref);
            EXPECT_LE(box.summary->height(), XZViewController::SummaryMaxHeight);
            EXPECT_EQ(cutLines(box.summary), QStringList());
        }
        nav->popViewControllerAnimated(false);
        nav->popViewControllerAnimated(false);
        Animator::finishAll();
        flushDeletes();
    }
}

// A summary taller than its cap follows a one-finger drag up and down and ends its last whole line
// in "…", right after the line's last shown character, until the reader has scrolled to its end,
// on the cards and on the leader page; a short one leaves the drag alone and shows no mark. Lines
// full to the box's edge and lines that end short (a line break) both meet the mark.
TEST_F(LeadersColumnTest, LongSummaryFollowsTheFingerUnderAMark)
{
    serveNews({{leaderNewsItem("11")}});
    const QString longSummary = QString(30, QChar(0x5e02)) + QString(120, QChar(0x957f));
    const QString shortLines = QStringLiteral("汐城市市长。\n主持市政府全面工作，分管审计、港口和口岸工作，兼管海关。\n"
                                              "联系电话见政务网站。\n") + QString(60, QChar(0x957f));
    for (const QSize screen : {QSize(320, 568), QSize(414, 736)}) {
        SCOPED_TRACE(screen.width());
        Screen::setSize(screen);
        nav->view()->resize(screen);
        nav->view()->show();
        for (const QString &text : {longSummary, shortLines, QStringLiteral("县委书记。")}) {
            SCOPED_TRACE(text.left(6).toStdString());
            const bool scrolls = text != QStringLiteral("县委书记。");
            serveLeaders({leader("801", "林望舒", text, {})});
            XZViewController *column = openColumn();
            QCoreApplication::processEvents();
            TableViewCell *card = column->leaderTable()->cellForRow({0, 0});
            ASSERT_TRUE(card);
            QTextBrowser *cardSummary = card->findChild<QTextBrowser *>(QStringLiteral("leaderSummary"));
            MarkedLines onCard, onPage;
            Animator::finishAll(); // the list's refresh header slides away
            if (text == shortLines)
                EXPECT_TRUE(column->view()->grab().save(
                    testOutputPath(QStringLiteral("leaders-column-summary-more-%1.png").arg(screen.width()))));
            expectDragFollowed(cardSummary, scrolls);
            expectMoreMarked(cardSummary, scrolls, &onCard);

            XZDetailViewController *page = pushLeaderPage(text);
            Animator::finishAll();
            if (text == shortLines)
                EXPECT_TRUE(nav->view()->grab().save(
                    testOutputPath(QStringLiteral("leader-page-summary-more-%1.png").arg(screen.width()))));
            expectDragFollowed(page->summaryView(), scrolls);
            expectMoreMarked(page->summaryView(), scrolls, &onPage);
            if (text == longSummary) {
                EXPECT_GT(onCard.fullLines, 0);
                EXPECT_GT(onPage.fullLines, 0);
            } else if (text == shortLines) {
                EXPECT_GT(onCard.shortLines, 0);
                EXPECT_GT(onPage.shortLines, 0);
                EXPECT_GT(onCard.fullLines + onPage.fullLines, 0);
            }
            nav->popViewControllerAnimated(false);
            nav->popViewControllerAnimated(false);
            Animator::finishAll();
            flushDeletes();
        }
        nav->view()->hide();
    }
}

// An address in a summary opens as a web page over the screen, from a card and from the leader
// page alike.
TEST_F(LeadersColumnTest, SummaryAddressesOpenAsWebPages)
{
    serveNews({{leaderNewsItem("11")}});
    serveLeaders({leader("801", "林望舒", kPhoneSummary, {})});
    nav->view()->show();
    XZViewController *column = openColumn();
    QCoreApplication::processEvents();
    TableViewCell *card = column->leaderTable()->cellForRow({0, 0});
    ASSERT_TRUE(card);
    const struct {
        const char *name;
        std::function<QTextBrowser *()> summary;
    } cases[] = {
        {"card", [&] { return card->findChild<QTextBrowser *>(QStringLiteral("leaderSummary")); }},
        {"leader page", [&] { return pushLeaderPage(kPhoneSummary)->summaryView(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextBrowser *summary = c.summary();
        ASSERT_TRUE(summary);
        const QList<AddressRun> runs = addressRuns(summary->document());
        ASSERT_EQ(runs.size(), 1);
        // The address may lie below the box: scroll it into sight, as the reader would.
        QTextCursor at(summary->document());
        at.setPosition(runs.first().start + runs.first().text.size() / 2);
        summary->setTextCursor(at);
        summary->ensureCursorVisible();
        const QPoint point = summary->cursorRect(at).center();
        ASSERT_EQ(summary->anchorAt(point), QStringLiteral("https://example.org/xc"));
        EXPECT_TRUE(summary->parentWidget()->grab().save(
            testOutputPath(QStringLiteral("leader-summary-address-%1.png").arg(QString::fromUtf8(c.name).replace(u' ', u'-')))));
        ViewController *under = nav->topViewController();
        Finger(summary).tap(point, summary->viewport());
        Animator::finishAll();
        ViewController *web = nav->topViewController();
        ASSERT_NE(web, under);
        EXPECT_STREQ(web->metaObject()->className(), "ZaravevViewController");
        EXPECT_EQ(web->property("urllink").toString(), QStringLiteral("https://example.org/xc"));
        nav->popViewControllerAnimated(false);
        Animator::finishAll();
    }
}

// The card's button opens the leader page with that leader; its news list asks by the leader.
TEST_F(LeadersColumnTest, CardOpensTheLeaderPage)
{
    serveLeaders({leader("801", "林望舒", "汐城市市长，主持市政府全面工作。", {leaderNewsItem("1")}),
                  leader("802", "陆听涛", "枫渡县委书记。", {})});
    serveNews({{leaderNewsItem("11", {{"IsBigPic", 1}}), leaderNewsItem("12", {{"biaoqian", "要闻"}}),
                leaderNewsItem("13", {{"IsAtlas", "7"}})}});
    XZViewController *column = openColumn();
    column->openLeader(1);
    Animator::finishAll();
    Dispatch::drain();
    auto *page = qobject_cast<XZDetailViewController *>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->leaderModel.ID, QStringLiteral("802"));
    EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("陆听涛"));
    ASSERT_TRUE(page->newsVC());
    EXPECT_EQ(titles(page->newsVC()), (QStringList{"11", "12", "13"}));
    const auto asked = server().requestsFor(QStringLiteral("get_leader_list"));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().form.value(QStringLiteral("ID")), QStringLiteral("802"));
    Animator::finishAll(); // the list's refresh header slides away once the first page is in
    EXPECT_TRUE(page->view()->grab().save(testOutputPath(QStringLiteral("leader-page.png"))));
}

// Which layout each item gets, and the detail kind it carries.
TEST_F(LeadersColumnTest, LayoutChoice)
{
    const struct {
        const char *name;
        QJsonObject fields;
        const char *layout;
        int kind;
    } cases[] = {
        {"big picture", {{"IsBigPic", 1}}, "big", 0},
        {"big picture flagged", {{"IsBigPic", 1}, {"flag", 3}}, "big", 5},
        {"big picture over advert", {{"IsBigPic", 1}, {"IsAtlas", "7"}}, "big", 0},
        {"photo set", {{"IsAtlas", "1"}}, "atlas", 0},
        {"advert", {{"IsAtlas", "7"}}, "advert", -1},
        {"standard", {{"IsAtlas", "0"}}, "standard", 0},
        {"standard flagged", {{"IsAtlas", "2"}, {"flag", 3}}, "standard", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto layouts = XZNewsVController::newsItemFramesWithNewsItems(
            {ModelMapper::fromJson<IndexNewsItemModel>(leaderNewsItem("1", c.fields))}, QStringLiteral("2637"));
        ASSERT_EQ(layouts.size(), 1);
        QString layout;
        int kind = -1;
        if (auto *f = dynamic_cast<BigPictureNewsItemFrame *>(layouts[0].get()))
            layout = "big", kind = f->newsItemType();
        else if (auto *f = dynamic_cast<AtlasNewsItemFrame *>(layouts[0].get()))
            layout = "atlas", kind = f->newsItemType();
        else if (dynamic_cast<AdvertNewsItemFrame *>(layouts[0].get()))
            layout = "advert";
        else if (auto *f = dynamic_cast<IndexNewsItemFrame *>(layouts[0].get()))
            layout = "standard", kind = f->newsItemType();
        EXPECT_EQ(layout, QString::fromLatin1(c.layout));
        EXPECT_EQ(kind, c.kind);
    }
}

// A second pull shows page 0 once; a pull-up asks page 1; a page that failed is asked for
// again rather than skipped; a pull-up while a pull-down runs asks nothing.
TEST_F(LeadersColumnTest, PagingNeverSkipsOrDoubles)
{
    serveNews({{leaderNewsItem("1"), leaderNewsItem("2")}, {leaderNewsItem("3")}, {}}, {1});
    XZNewsVController *page = openNews();
    page->refresh();
    Dispatch::drain();
    EXPECT_EQ(titles(page), (QStringList{"1", "2"}));

    page->loadMore(); // page 1 fails
    Dispatch::drain();
    EXPECT_EQ(page->currentPage(), 1);
    serveNews({{leaderNewsItem("1"), leaderNewsItem("2")}, {leaderNewsItem("3")}, {}});
    page->loadMore();
    Dispatch::drain();
    EXPECT_EQ(titles(page), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(askedPages(), (QStringList{"0", "0", "1", "1"}));

    page->refresh();
    page->loadMore();
    Dispatch::drain();
    EXPECT_EQ(titles(page), (QStringList{"1", "2"}));
    EXPECT_EQ(askedPages(), (QStringList{"0", "0", "1", "1", "0"}));
}

// Closing an advert marks it, drops it from the rows, and the row under it opens its own item;
// the next pull brings it back.
TEST_F(LeadersColumnTest, ClosedAdvertLeavesTheListUntilTheNextPull)
{
    serveNews({{leaderNewsItem("1"), leaderNewsItem("2", {{"IsAtlas", "7"}}), leaderNewsItem("3")}});
    XZNewsVController *page = openNews();
    page->closeAdvert(0); // no advert: nothing happens
    EXPECT_EQ(titles(page), (QStringList{"1", "2", "3"}));
    page->closeAdvert(1);
    EXPECT_EQ(titles(page), (QStringList{"1", "3"}));
    EXPECT_TRUE(IndexAdvertNewsDao::isExistsAdvertNewsItem(QStringLiteral("2"), QStringLiteral("2637")));

    EXPECT_EQ(HandleNewsClass::skipRoute(page->newsItemFrames().at(1)).properties.value("newsid"), QStringLiteral("3"));

    page->refresh();
    Dispatch::drain();
    EXPECT_EQ(titles(page), (QStringList{"1", "2", "3"}));
}

// The leader page: the summary shrinks to a short text and stops under 80 points for a long one,
// which then scrolls without turning the tabs; the tabs follow the pages both ways.
TEST_F(LeadersColumnTest, LeaderPageSummaryAndTabs)
{
    serveNews({{leaderNewsItem("11")}});
    const struct {
        const char *name;
        QString summary;
        bool capped;
    } cases[] = {
        {"short", QStringLiteral("县委书记。"), false},
        {"long", QString(30, QChar(0x5e02)) + QString(120, QChar(0x957f)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *page = new XZDetailViewController;
        page->leaderModel.ID = QStringLiteral("801");
        page->leaderModel.KeyWords = QStringLiteral("林望舒");
        page->leaderModel.absContent = c.summary;
        nav->pushViewController(page, false);
        Dispatch::drain();
        nav->view()->show();
        QCoreApplication::processEvents();
        QTextBrowser *summary = page->summaryView();
        ASSERT_TRUE(summary);
        if (c.capped) {
            EXPECT_LE(summary->height(), XZDetailViewController::SummaryMaxHeight);
            EXPECT_EQ(cutLines(summary), QStringList());
            summary->verticalScrollBar()->setValue(summary->verticalScrollBar()->maximum());
            EXPECT_GT(summary->verticalScrollBar()->value(), 0);
        } else {
            EXPECT_LT(summary->height(), XZDetailViewController::SummaryMaxHeight);
        }
        EXPECT_TRUE(page->lingdaoBtn()->isSelected());

        page->llAction();
        Animator::finishAll();
        EXPECT_EQ(page->contentView()->contentOffset().x(), page->contentView()->width());
        EXPECT_TRUE(page->szBtn()->isSelected());
        page->contentView()->setContentOffset(QPoint(0, 0));
        emit page->contentView()->scrollEnded();
        EXPECT_TRUE(page->lingdaoBtn()->isSelected());
        EXPECT_FALSE(page->szBtn()->isSelected());
        nav->popViewControllerAnimated(false);
        Animator::finishAll();
        flushDeletes();
    }
}

// A summary longer than its box shows whole lines only, never the top pixels of the next one;
// the card's button beside it is tall enough to tap, and nothing lies over it.
TEST_F(LeadersColumnTest, SummaryShowsWholeLinesOnly)
{
    const struct {
        const char *name;
        QString summary;
    } cases[] = {
        {"one line", QStringLiteral("县委书记。")},
        {"telephone on the fourth line", kPhoneSummary},
        {"very long", QString(30, QChar(0x5e02)) + QString(120, QChar(0x957f))},
    };
    for (const QSize screen : {QSize(320, 568), QSize(414, 736)}) {
        Screen::setSize(screen);
        nav->view()->resize(screen);
        nav->view()->show(); // text boxes lay out at their width once shown
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << screen.width());
            serveLeaders({leader("801", "林望舒", c.summary, {})});
            XZViewController *column = openColumn();
            QCoreApplication::processEvents();
            TableViewCell *card = column->leaderTable()->cellForRow({0, 0});
            ASSERT_TRUE(card);
            auto *summary = card->findChild<QTextBrowser *>(QStringLiteral("leaderSummary"));
            ASSERT_TRUE(summary);
            EXPECT_LE(summary->height(), XZViewController::SummaryMaxHeight);
            EXPECT_EQ(cutLines(summary), QStringList());
            EXPECT_GT(summary->height(), 0);

            auto *more = card->findChild<Button *>(QStringLiteral("moreNews"));
            ASSERT_TRUE(more);
            EXPECT_GE(more->height(), 44);
            EXPECT_GE(more->width(), 44);
            EXPECT_LE(frameIn(more, card).bottom(), XZViewController::CardHeight - 1);
            const QPoint centre = frameIn(more, card).center();
            QWidget *hit = card->childAt(centre);
            EXPECT_TRUE(hit == more || more->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");

            auto *page = new XZDetailViewController;
            page->leaderModel.ID = QStringLiteral("801");
            page->leaderModel.KeyWords = QStringLiteral("林望舒");
            page->leaderModel.absContent = c.summary;
            nav->pushViewController(page, false);
            Dispatch::drain();
            QCoreApplication::processEvents();
            ASSERT_TRUE(page->summaryView());
            EXPECT_LE(page->summaryView()->height(), XZDetailViewController::SummaryMaxHeight);
            EXPECT_EQ(cutLines(page->summaryView()), QStringList());
            nav->popViewControllerAnimated(false);
            nav->popViewControllerAnimated(false);
            Animator::finishAll();
            flushDeletes();
        }
        nav->view()->hide();
    }
}

// The close button of an advert row in a leader's news, named for a reader: a hit area of at
// least 44 points that covers neither the "推广" tag nor the title, takes the tap itself and
// closes the advert.
TEST_F(LeadersColumnTest, AdvertCloseButtonStandsClearOfTheTag)
{
    for (const QSize screen : {QSize(320, 568), QSize(414, 736)}) {
        SCOPED_TRACE(screen.width());
        Screen::setSize(screen);
        serveNews({{leaderNewsItem("1"), leaderNewsItem("2", {{"IsAtlas", "7"}}), leaderNewsItem("3")}});
        XZNewsVController *page = openNews();
        page->view()->resize(screen.width(), 420);
        page->view()->show();
        Animator::finishAll();
        QCoreApplication::processEvents();
        auto *cell = qobject_cast<AdvertNewsTableViewCell *>(page->table_view()->cellForRow({0, 1}));
        ASSERT_TRUE(cell);
        auto *close = cell->findChild<Button *>(QStringLiteral("advertClose"));
        ASSERT_TRUE(close);
        const QRect closeFrame = frameIn(close, cell);
        EXPECT_GE(closeFrame.width(), 44);
        EXPECT_GE(closeFrame.height(), 44);
        EXPECT_TRUE(QRect(QPoint(0, 0), cell->size()).contains(closeFrame));
        EXPECT_FALSE(closeFrame.intersects(frameIn(cell->tagLabel(), cell)));
        EXPECT_FALSE(closeFrame.intersects(frameIn(cell->titleLabel(), cell)));
        // A Tab stop among the rows, so a reader hears its name.
        EXPECT_EQ(Accessible::nameOf(close), QStringLiteral("关闭推广"));
        for (const QPoint at : {closeFrame.center(), closeFrame.topLeft() + QPoint(1, 1), closeFrame.bottomRight()}) {
            QWidget *hit = cell->childAt(at);
            EXPECT_TRUE(hit == close || close->isAncestorOf(hit)) << at.x() << "," << at.y();
        }
        EXPECT_TRUE(page->view()->grab().save(
            testOutputPath(QStringLiteral("leader-news-advert-%1.png").arg(screen.width()))));

        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        EXPECT_EQ(titles(page), (QStringList{"1", "3"}));
        page->view()->hide();
    }
}

// The leaders' column and a leader page with an advert in its news, at both phone sizes.
TEST_F(LeadersColumnTest, Screenshots)
{
    serveLeaders({leader("801", "林望舒", kPhoneSummary, {leaderNewsItem("1")}),
                  leader("802", "陆听涛", "枫渡县委书记。", {})});
    serveNews({{leaderNewsItem("11", {{"IsAtlas", "7"}}), leaderNewsItem("12"), leaderNewsItem("13")}});
    for (const QSize screen : {QSize(320, 568), QSize(414, 736)}) {
        Screen::setSize(screen);
        nav->view()->resize(screen);
        XZViewController *column = openColumn();
        Animator::finishAll();
        EXPECT_TRUE(column->view()->grab().save(
            testOutputPath(QStringLiteral("leaders-column-%1.png").arg(screen.width()))));
        column->openLeader(0);
        Animator::finishAll();
        Dispatch::drain();
        Animator::finishAll();
        EXPECT_TRUE(nav->view()->grab().save(testOutputPath(QStringLiteral("leader-page-%1.png").arg(screen.width()))));
        nav->popViewControllerAnimated(false);
        nav->popViewControllerAnimated(false);
        Animator::finishAll();
        flushDeletes();
    }
}
