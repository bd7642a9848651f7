// The topic page and the topic section list against the stand-in server: the header and its
// section band, section headers and "更多>>", row kinds, the favourite, the share, the back-to-top
// button, and the section list's paging and failure rules.
#include "DBHelper/NewsDetailCollectDao.h"
#include "detail/GeneralNewsDetailsController.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/GeneralNewsTableViewCell.h"
#include "home/GeneralNoTagNewsTableViewCell.h"
#include "home/IndexNewsItemFrame.h"
#include "home/TopicListViewController.h"
#include "home/TopicMoreListViewController.h"
#include "HomeTestSupport.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/Clipboard.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SocialApps.h"
#include "platform/core/Analytics.h"
#include "platform/core/DataFolders.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "support/UiTest.h"
#include "ui/HudOverlay.h"
#include "utils/ApplicationUtils.h"

#include <QPointer>
#include <QTextEdit>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <SQLiteCpp/Database.h>

namespace {

QJsonObject topicItem(const QString &id, const QJsonObject &extra = {})
{
    // The defaults make a plain row in column 2361: not an atlas, no big picture and no picture
    // address.
    QJsonObject o{{"ID", id}, {"ClassID", "2361"}, {"title", "专题稿件" + id}, {"IsAtlas", "0"}, {"IsBigPic", 0},
                  {"pic", ""}, {"show", "3"}, {"PublishTime", "2024-05-28 20:00:00"}};
    // QJsonObject::insert replaces an existing key, so `extra` overrides defaults. For example,
    // {{"IsAtlas","1"},{"flag",3}} turns the default into an atlas item that carries flag 3.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// A topic of `sections` sections named 栏目1…, each with `rows` items and the count `cnt`.
QJsonObject topicReply(int sections, int rows = 2, const QJsonValue &cnt = QStringLiteral("3"))
{
    QJsonArray tags;
    QJsonArray data;
    for (int i = 0; i < sections; ++i) {
        // Section i gets TagID 700+i and the name 栏目(i+1). Section index 1 is therefore
        // "701"/"栏目2", which SectionHeadersAndMore expects its "更多>>" button to pass on.
        tags.append(QJsonObject{{"TagID", QString::number(700 + i)}, {"TagName", QStringLiteral("栏目%1").arg(i + 1)}});
        QJsonArray items;
        // Item ids are 9000 + section*100 + row, so section 1 row 0 is "9100" and no two rows of a
        // topic share an id.
        for (int r = 0; r < rows; ++r)
            items.append(topicItem(QString::number(9000 + i * 100 + r)));
        QJsonObject section{{"ID", QString::number(i)}, {"Tag", "t"}, {"data", items}};
        // Only an Undefined value leaves Cnt out. QJsonValue() is Null, so SectionHeadersAndMore's
        // "null" case sends "Cnt": null, while its "missing" case sends no Cnt key at all.
        if (!cnt.isUndefined())
            section.insert(QStringLiteral("Cnt"), cnt);
        data.append(section);
    }
    // These top-level fields feed the page. title goes to the bar title, picurl is stored with a
    // favourite, descriptions fills the summary and url is the address the share uses.
    return QJsonObject{{"statecode", 1},
                       {"title", "海堤加固专题"},
                       {"picurl", "http://127.0.0.1:9/none.jpg"},
                       {"descriptions", "海堤加固工程进展。"},
                       {"url", "http://wz.example/topic/88.html"},
                       {"tag", tags},
                       {"data", data}};
}

// A screen class replaced by a bare stand-in for the length of a test.
class StandInScreen
{
public:
    // Registers, under `name`, a factory that makes a bare ViewController whose objectName is
    // `name`. A test can then recognise the pushed screen by its objectName without building the
    // real screen.
    StandInScreen(const QString &name, ClassRegistry::Factory restore) : m_name(name), m_restore(std::move(restore))
    {
        // `name` is captured by value because the factory is called long after the constructor
        // returns.
        ClassRegistry::add(name, [name] {
            auto *screen = new ViewController;
            screen->setObjectName(name);
            return screen;
        });
    }
    // Puts back the factory passed as `restore`. A local StandInScreen therefore limits the swap
    // to the enclosing scope.
    ~StandInScreen() { ClassRegistry::add(m_name, m_restore); }

private:
    QString m_name;
    ClassRegistry::Factory m_restore;
};

class TopicPagesTest : public HomeServerTest
{
protected:
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Analytics::setCurrent(&analytics);
        // Starts ShareSheet::sentRequests empty, so ShareTextAndCopyLink's count of one covers
        // only its own choice.
        ShareSheet::clearSentRequests();
    }
    void TearDown() override
    {
        // ShareTextAndCopyLink ends with a sheet still open. Cancelling every visible sheet here
        // keeps it from reaching the next test while analytics and the base fixture are still
        // live.
        for (ShareSheet *sheet : ShareSheet::visibleSheets())
            sheet->cancel();
        Analytics::setCurrent(nullptr);
        HomeServerTest::TearDown();
    }
    void serveTopic(const QJsonObject &reply)
    {
        // The reply is captured by value, so every get_zhtindex request gets the same JSON until
        // another handler is installed.
        server().onAction(QStringLiteral("get_zhtindex"), [reply](const RecordedRequest &) { return StandInReply::json(reply); });
    }
    // The page pushed over a root screen, its first load answered.
    TopicListViewController *openTopic(const QString &tid = QStringLiteral("88"), const QString &classid = QString())
    {
        // A new root on every call means a loop that opens the page once per case starts each case
        // from a single page over a bare root screen. The window disposes of the replaced root.
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        auto *page = new TopicListViewController;
        page->tid = tid;
        page->titlename = QStringLiteral("海堤专题");
        page->classid = classid;
        // Pushed without animation, so the page is the top screen immediately and no clock advance
        // is needed.
        nav->pushViewController(page, false);
        // Building the view starts the first get_zhtindex load. The drain delivers its reply or
        // failure, so callers see a loaded or failed page.
        page->view();
        Dispatch::drain();
        return page;
    }
    TopicMoreListViewController *openSection(const QString &classid, const QString &name = QStringLiteral("最新进展"))
    {
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        auto *list = new TopicMoreListViewController;
        list->classid = classid;
        list->titlename = name;
        nav->pushViewController(list, false);
        list->view();
        Dispatch::drain();
        return list;
    }
    // The toasts over `view` since the last call; they are then cleared.
    QStringList takeToasts(QWidget *view)
    {
        const QStringList texts = toasts(view);
        // Advancing one millisecond past the toast duration times out every toast shown so far.
        // The flush then deletes them, so the next call sees only newer toasts.
        clock.advance(ApplicationUtils::kToastMs + 1);
        flushDeletes();
        return texts;
    }
    static void flushDeletes()
    {
        // Objects passed to deleteLater are deleted only when their DeferredDelete event is
        // delivered; sending the posted events of that type forces it here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QStringList pagesAsked()
    {
        QStringList pages;
        // get_zhtnews is the section list's request. The page numbers come in request order, and
        // the tests compare tails of this list with mid() or last().
        for (const RecordedRequest &r : server().requestsFor(QStringLiteral("get_zhtnews")))
            pages << r.form.value(QStringLiteral("page"));
        return pages;
    }

    Analytics analytics;
    NavigationController *nav = nullptr; // the window's root: the window disposes of it
};

TEST_F(TopicPagesTest, SectionBandGrowsByRowsOfFourButtons)
{
    const int w = Screen::width();
    // Four 70-wide buttons take 280, and the rest is split into five equal gaps. With a width of
    // 320, g = (320 - 280) / 5 = 8.
    const int g = (w - 280) / 5;
    const struct {
        int sections; // -1: the load fails
        int band;
    } cases[] = {{-1, 45}, {0, 45}, {4, 45}, {5, 80}, {8, 80}, {9, 115}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sections);
        // A negative count means the load must fail, so the server answers with a body that is not
        // JSON.
        if (c.sections < 0)
            server().setBehaviour(StandInServer::kContentScript, Behaviour::notJson());
        else
            serveTopic(topicReply(c.sections));
        TopicListViewController *page = openTopic();
        // Cleared once the page is open, so a failure behaviour never reaches the next case.
        server().clearBehaviours();
        QWidget *band = page->sectionBand();
        ASSERT_TRUE(band);
        EXPECT_EQ(band->height(), c.band);
        // The band sits directly under the banner and the summary, whatever the summary's height.
        EXPECT_EQ(band->y(), TopicListViewController::BannerHeight + page->summary()->height());
        // QRect::bottom() is y + height - 1, so bottom() + 1 means the table header ends exactly
        // at the band's lower edge.
        EXPECT_EQ(page->table_view()->tableHeaderView()->height(), band->geometry().bottom() + 1);
        const QList<Button *> buttons = band->findChildren<Button *>();
        // max(0, …) turns the failed case's -1 into zero expected buttons and zero sections.
        ASSERT_EQ(buttons.size(), std::max(0, c.sections));
        if (c.sections >= 5) {
            // The fifth button opens the second row: x is back at one gap, and y is 45, 35 below
            // the first row's 10.
            EXPECT_EQ(buttons[4]->geometry(), QRect(g, 45, 70, 25));
            // Four gaps and three buttons precede the fourth button: with g = 8 its x is 8 + 78*3
            // = 242.
            EXPECT_EQ(buttons[3]->geometry(), QRect(g + (g + 70) * 3, 10, 70, 25));
            EXPECT_EQ(buttons[4]->title(), QStringLiteral("栏目5"));
        }
        EXPECT_EQ(page->numberOfSections(page->table_view()), std::max(0, c.sections));
        if (c.sections < 0) {
            // After a failed load, the bar title stays empty and the summary holds only its fixed
            // indent.
            EXPECT_TRUE(page->iconTitle()->text().isEmpty());
            EXPECT_EQ(page->summary()->toPlainText(), TopicListViewController::SummaryIndent);
        } else {
            EXPECT_EQ(page->iconTitle()->text(), QStringLiteral("海堤加固专题"));
        }
    }
}

// A topic refused or not answered says why over its empty page: the reply's message, else a
// plain "not loaded"; back still leaves.
TEST_F(TopicPagesTest, ARefusedOrUnansweredTopicSaysWhy)
{
    const struct {
        const char *name;
        Behaviour behaviour;
        QString told;
    } cases[] = {
        {"refused", Behaviour::fixed(StandInReply::refused(QStringLiteral("专题已下线"))), QStringLiteral("专题已下线")},
        {"refused without a word", Behaviour::fixed(StandInReply::refused(QString())),
         TopicListViewController::NotLoadedText},
        {"not JSON", Behaviour::notJson(), TopicListViewController::NotLoadedText},
        {"status 500", Behaviour::status500(), TopicListViewController::NotLoadedText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case installs a failure behaviour, opens the page under it and clears it at once.
        server().setBehaviour(StandInServer::kContentScript, c.behaviour);
        TopicListViewController *page = openTopic();
        server().clearBehaviours();
        EXPECT_FALSE(page->topicData());
        QStringList notices;
        // Exactly one HUD notice must cover the page, carrying the reply's message or
        // NotLoadedText.
        for (HudOverlay *o : HudOverlay::overlaysOn(page->view()))
            notices << o->text();
        EXPECT_EQ(notices, QStringList{c.told});
        // Back must still pop the failed page. SlideMs lets the pop animation finish before the
        // top screen is checked.
        page->Back();
        clock.advance(NavigationController::SlideMs);
        EXPECT_NE(nav->topViewController(), page);
    }
}

// Section headers number their section; "更多>>" shows only for a count above five, and opens
// the section list with the section's id and name. A null tag gets the bare band.
TEST_F(TopicPagesTest, SectionHeadersAndMore)
{
    const struct {
        const char *name;
        QJsonValue cnt;
        bool more;
    } cases[] = {{"5", "5", false}, {"6", "6", true}, {"missing", QJsonValue(QJsonValue::Undefined), false},
                 {"number 12", 12, true}, {"not a number", "many", false}, {"null", QJsonValue(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serveTopic(topicReply(3, 2, c.cnt));
        TopicListViewController *page = openTopic();
        // viewForHeader hands back a new widget that the caller owns; the unique_ptr deletes it
        // after each case.
        std::unique_ptr<QWidget> header(page->viewForHeader(page->table_view(), 1));
        QStringList texts;
        for (QLabel *l : header->findChildren<QLabel *>())
            texts << l->text();
        // The header of section index 1 shows its 1-based number, "/ " plus the section total, and
        // the tag name after two spaces.
        EXPECT_EQ(texts, (QStringList{"2", "/ 3", "  栏目2"}));
        Button *more = header->findChild<Button *>(QStringLiteral("more"));
        ASSERT_EQ(more != nullptr, c.more);
        if (!more)
            continue;
        EXPECT_EQ(more->title(), QStringLiteral("更多>>"));
        // "更多>>" is pinned to the right edge, 60 wide and 25 high.
        EXPECT_EQ(more->geometry(), QRect(Screen::width() - 60, 0, 60, 25));
        // Clicking opens the section list for tag 701 with the tag's name as title, as checked
        // below.
        more->click();
        auto *list = qobject_cast<TopicMoreListViewController *>(nav->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->classid, QStringLiteral("701"));
        EXPECT_EQ(list->titlename, QStringLiteral("栏目2"));
    }

    QJsonObject reply = topicReply(2, 2, "9");
    QJsonArray tags = reply.value("tag").toArray();
    // A null first tag tests a section that has no id and no name.
    tags.replace(0, QJsonValue());
    reply.insert("tag", tags);
    serveTopic(reply);
    TopicListViewController *page = openTopic();
    std::unique_ptr<QWidget> bare(page->viewForHeader(page->table_view(), 0));
    // Section 0's header has no labels and no button, only the band at SectionHeaderHeight.
    EXPECT_TRUE(bare->findChildren<QWidget *>().isEmpty());
    EXPECT_EQ(bare->height(), TopicListViewController::SectionHeaderHeight);
    // Without a tag there is no id to open, so the page stays on top.
    page->GoToTopicListAction(0); // no tag: nothing opens
    EXPECT_EQ(nav->topViewController(), page);
}

// Tag and data lists of different lengths: sections follow the tags, rows come from data only
// where it has an element.
TEST_F(TopicPagesTest, SectionsFollowTagsAndRowsComeFromDataWhereItExists)
{
    QJsonObject reply = topicReply(3, 2);
    QJsonArray data = reply.value("data").toArray();
    data.removeLast();
    // The data list now has two elements, the first null, against three tags. Sections follow the
    // tags (3), and rows are 0 for the null element, 2 for the real one and 0 where data has no
    // third element.
    data.replace(0, QJsonValue());
    reply.insert("data", data);
    serveTopic(reply);
    TopicListViewController *page = openTopic();
    TableView *table = page->table_view();
    // Offsets are compared only after the refresh header has folded, so its movement cannot change
    // the offset.
    clock.advance(1000); // the refresh header folds away
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRows(0), 0);
    EXPECT_EQ(table->numberOfRows(1), 2);
    EXPECT_EQ(table->numberOfRows(2), 0);
    const QPoint before = table->contentOffset();
    // Section 0 has no row to scroll to, so the content offset must not move.
    page->GoToTopicItemAction(0); // no rows: stays
    clock.advance(1000);
    EXPECT_EQ(table->contentOffset(), before);
}

// A section button brings the section's first row right under the section's pinned header, not
// under it, in the narrow and the wide window.
TEST_F(TopicPagesTest, ASectionButtonShowsTheSectionsFirstRowWholeUnderItsHeader)
{
    // Five sections of four rows give enough content to scroll either section to the top.
    serveTopic(topicReply(5, 4));
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        // The window is destroyed so that it is rebuilt at the new screen size.
        AppWindow::destroy();
        TopicListViewController *page = openTopic();
        AppWindow::instance()->show();
        // A Finger tap needs a window that is shown and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(AppWindow::instance()));
        clock.advance(1000); // the refresh header folds away
        TableView *table = page->table_view();
        // Section 2 is tried first, then 1, so the second tap has to scroll to a section above
        // where the first one stopped.
        for (const int section : {2, 1}) {
            SCOPED_TRACE(section);
            Button *button = nullptr;
            for (Button *b : page->view()->findChildren<Button *>())
                if (b->currentTitle() == QStringLiteral("栏目%1").arg(section + 1))
                    button = b;
            ASSERT_TRUE(button);
            // Going back to the top puts the band's buttons in view before each tap.
            table->setContentOffset(QPoint(0, 0)); // the header with its buttons in view
            QCoreApplication::processEvents();
            Finger(AppWindow::instance()).tap(button->rect().center(), button);
            QCoreApplication::processEvents();
            clock.advance(1000);
            // The row's top in viewport coordinates is its content position minus the scroll
            // offset. A value equal to SectionHeaderHeight puts the first row right under the
            // pinned header, with none of it hidden.
            const int rowTop = table->rectForRow({section, 0}).top() - table->contentOffset().y();
            EXPECT_EQ(rowTop, TopicListViewController::SectionHeaderHeight);
            AppWindow::instance()->grab().save(
                testOutputPath(QStringLiteral("topic-section-%1-%2.png").arg(section + 1).arg(size.width())));
        }
    }
    // Restores the default size so later tests lay out at the usual width.
    Screen::setSize(Screen::Default);
}

// A title too long for the bar between the back arrow and the favourite star ends in "…" inside
// its label, its first characters whole; where it fits it shows whole.
TEST_F(TopicPagesTest, ALongTitleEndsInAnEllipsisInsideTheBar)
{
    const QString title = QStringLiteral("梧陂图书馆延长周末开放时间");
    QJsonObject reply = topicReply(1);
    reply.insert(QStringLiteral("title"), title);
    serveTopic(reply);
    const struct {
        QSize size;
        bool whole;
    } cases[] = {{Screen::Small, false}, {Screen::Large, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.width());
        Screen::setSize(c.size);
        AppWindow::destroy();
        TopicListViewController *page = openTopic();
        Label *label = page->iconTitle();
        ASSERT_EQ(label->text(), title);
        // text() keeps the full title, while shownText() is what the label actually draws after
        // elision.
        const QString shown = label->shownText();
        EXPECT_EQ(shown == title, c.whole) << shown.toStdString();
        if (!c.whole) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("梧陂"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        }
        // The text keeps clear of the star, and a short title's centre stays the frame's.
        const QRect text = label->contentsRect().translated(label->pos());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), text.width());
        EXPECT_LE(text.right(), page->collectBtn()->geometry().left());
        // Equal centres show the text area is centred in the label and was not shifted to avoid
        // the star.
        EXPECT_EQ(text.center().x(), label->geometry().center().x());
        AppWindow::instance()->grab().save(testOutputPath(QStringLiteral("topic-long-title-%1.png").arg(c.size.width())));
    }
    Screen::setSize(Screen::Default);
}

TEST_F(TopicPagesTest, SummaryIsShownWholeUnderEightyPointsAndScrollsOverIt)
{
    const struct {
        QString text;
        bool scrolls;
    } cases[] = {{QStringLiteral("短概要。"), false}, {QString(400, QChar(u'堤')), true}};
    for (const auto &c : cases) {
        QJsonObject reply = topicReply(1);
        reply.insert("descriptions", c.text);
        serveTopic(reply);
        TopicListViewController *page = openTopic();
        QTextEdit *summary = page->summary();
        // The shown summary is always the reply's description after the fixed indent.
        EXPECT_EQ(summary->toPlainText(), TopicListViewController::SummaryIndent + c.text);
        EXPECT_TRUE(summary->isReadOnly());
        if (c.scrolls) {
            // A long summary is capped at 80 high and keeps a scroll bar available.
            EXPECT_EQ(summary->height(), 80);
            EXPECT_NE(summary->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        } else {
            // A short summary sizes to its text: taller than 10, shorter than the 80 cap, and with
            // no scroll bar.
            EXPECT_GT(summary->height(), 10);
            EXPECT_LT(summary->height(), 80);
            EXPECT_EQ(summary->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        // The band follows the summary's actual height, starting 80 below the top.
        EXPECT_EQ(page->sectionBand()->y(), 80 + summary->height());
    }
}

// Kinds that rows hand to the router, on the topic page and in the section list alike.
TEST_F(TopicPagesTest, RowKindsByColumnAndItem)
{
    // Items 1 to 6 are: plain, big picture, atlas, flag 3, IsAtlas 7 (the advert kind), and atlas
    // with flag 3.
    const QList<IndexNewsItemModel> items = ModelMapper::listFromJson<IndexNewsItemModel>(QJsonArray{
        topicItem("1"), topicItem("2", {{"IsBigPic", 1}}), topicItem("3", {{"IsAtlas", "1"}}),
        topicItem("4", {{"flag", 3}}), topicItem("5", {{"IsAtlas", "7"}}), topicItem("6", {{"IsAtlas", "1"}, {"flag", 3}})});
    const struct {
        const char *column;
        QList<qint32> kinds;
    } cases[] = {{"", {1, 1, 1, 5, 1, 1}}, {"2361", {1, 1, 1, 5, 1, 1}}, {"2373", {4, 4, 1, 4, 4, 1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        // Stack controllers that are never shown. Frame building needs only the column id, not a
        // load.
        TopicListViewController page;
        page.classid = QString::fromLatin1(c.column);
        TopicMoreListViewController more;
        more.classid = page.classid;
        // Both controllers must map the same items to the same kinds and frame types.
        for (const auto &frames : {page.newsItemFramesWithNewsItems(items), more.newsItemFramesWithNewsItems(items)}) {
            ASSERT_EQ(frames.size(), items.size());
            QList<qint32> kinds;
            for (const auto &f : frames)
                kinds << rowDetailKind(f);
            EXPECT_EQ(kinds, c.kinds);
            EXPECT_TRUE(std::dynamic_pointer_cast<BigPictureNewsItemFrame>(frames[1]));
            EXPECT_TRUE(std::dynamic_pointer_cast<AtlasNewsItemFrame>(frames[2]));
            // IsAtlas 7 gets a plain index frame here, not a separate advert row.
            EXPECT_TRUE(std::dynamic_pointer_cast<IndexNewsItemFrame>(frames[4])); // an advert is a plain row here
        }
    }
}

TEST_F(TopicPagesTest, LastRowOfEachSectionHidesItsLine)
{
    serveTopic(topicReply(2, 3));
    TopicListViewController *page = openTopic();
    TableView *table = page->table_view();
    for (int s = 0; s < 2; ++s) {
        for (int r = 0; r < 3; ++r) {
            // cellForRow returns a cell the caller owns, so the unique_ptr frees it.
            std::unique_ptr<TableViewCell> cell(page->cellForRow(table, {s, r}));
            auto *row = qobject_cast<GeneralNoTagNewsTableViewCell *>(cell.get());
            ASSERT_TRUE(row);
            // With three rows per section, only row 2 hides its separator line.
            EXPECT_EQ(row->lineImageView()->isHidden(), r == 2) << s << "," << r;
            EXPECT_EQ(row->selectionStyle(), TableViewCell::SelectionStyle::Gray);
        }
    }
}

// Favourite twice: "收藏成功" then "取消收藏成功", no favourite left, and a reopened page shows
// the button unselected. An article favourite under the same column id is no topic favourite.
TEST_F(TopicPagesTest, FavouriteRoundTrip)
{
    // An article favourite with kind "normal" under the same id "88" must not make the topic count
    // as a favourite.
    NewsDetailCollectDao::saveNewsDetail(QJsonValue(), QStringLiteral("88"), QStringLiteral("501"),
                                         QStringLiteral("normal"), QStringLiteral("normal"), QStringLiteral("同号稿件"),
                                         QString());
    serveTopic(topicReply(1));
    TopicListViewController *page = openTopic();
    EXPECT_FALSE(page->isCollected());
    EXPECT_FALSE(page->collectBtn()->isSelected());

    page->collectBtn()->click();
    // The button stays disabled until the database write finishes, so a second tap cannot start a
    // second write.
    EXPECT_FALSE(page->collectBtn()->isEnabled()); // one write at a time
    Dispatch::drain();
    EXPECT_EQ(takeToasts(page->view()), QStringList{"收藏成功"});
    EXPECT_TRUE(page->collectBtn()->isSelected());
    const auto stored = NewsDetailCollectDao::getTopicByClassid(QStringLiteral("88"), QStringLiteral("newstopic"));
    ASSERT_TRUE(stored);
    // The stored title is the page's titlename, not the reply's title, while picurl comes from the
    // reply.
    EXPECT_EQ(stored->title, QStringLiteral("海堤专题"));
    EXPECT_EQ(stored->picurl, QStringLiteral("http://127.0.0.1:9/none.jpg"));
    EXPECT_EQ(stored->newsidstr, QString());

    // A newly opened page reads the store, so its star shows the saved favourite.
    TopicListViewController *again = openTopic();
    EXPECT_TRUE(again->collectBtn()->isSelected());
    again->collectBtn()->click();
    Dispatch::drain();
    EXPECT_EQ(takeToasts(again->view()), QStringList{"取消收藏成功"});
    EXPECT_FALSE(again->collectBtn()->isSelected());
    EXPECT_FALSE(NewsDetailCollectDao::getTopicByClassid(QStringLiteral("88"), QStringLiteral("newstopic")));
    // The event is counted for adding and for removing the favourite.
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickTopicCollect")), 2);

    // A third page, opened after the removal, must find no favourite left.
    EXPECT_FALSE(openTopic()->collectBtn()->isSelected());
}

// A write the favourites store refuses is said as a failure and changes nothing.
TEST_F(TopicPagesTest, RefusedFavouriteWriteIsNoSuccess)
{
    const struct {
        const char *name;
        bool storedBefore;
        const char *refused; // the statement the store refuses
        const char *toast;
    } cases[] = {{"save", false, "INSERT", "收藏失败"}, {"delete", true, "DELETE", "取消收藏失败"}};
    serveTopic(topicReply(1));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no favourite stored under "88".
        NewsDetailCollectDao::deleteNewsDetailByClassid(QStringLiteral("88"), QString());
        if (c.storedBefore)
            NewsDetailCollectDao::saveTopicNewsDetail(QJsonValue(), QStringLiteral("88"), QString(),
                                                      QStringLiteral("newstopic"), QStringLiteral("newstopic"),
                                                      QStringLiteral("海堤专题"), QString());
        TopicListViewController *page = openTopic();
        ASSERT_EQ(page->isCollected(), c.storedBefore);
        {
            // A second connection to the same database file. It is closed at the end of the block,
            // before the page writes.
            SQLite::Database db(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString(),
                                SQLite::OPEN_READWRITE);
            // A BEFORE trigger that runs RAISE(ABORT) makes every INSERT, or every DELETE, on the
            // favourites table fail.
            db.exec(std::string("CREATE TRIGGER refuse BEFORE ") + c.refused
                    + " ON qel_news_detail_collect BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        }
        page->collectAction();
        Dispatch::drain();
        EXPECT_EQ(takeToasts(page->view()), QStringList{QString::fromUtf8(c.toast)});
        EXPECT_EQ(page->isCollected(), c.storedBefore);
        EXPECT_EQ(page->collectBtn()->isSelected(), c.storedBefore);
        // After a failed write the button is enabled again, so the reader can retry.
        EXPECT_TRUE(page->collectBtn()->isEnabled());
        EXPECT_EQ(NewsDetailCollectDao::getTopicByClassid(QStringLiteral("88"), QStringLiteral("newstopic")).has_value(),
                  c.storedBefore);
        // Dropping the trigger lets the next case and later tests write normally.
        SQLite::Database(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString(),
                         SQLite::OPEN_READWRITE)
            .exec("DROP TRIGGER refuse");
    }
}

// The share fetches the topic again off the main thread; its text is the summary cleaned and cut
// at 95 UTF-16 units (before a pair the cut would split), the address and the paper's
// signature; "拷贝链接" copies the address. A fetch that fails shares the topic shown.
TEST_F(TopicPagesTest, ShareTextAndCopyLink)
{
    // `lead` supplies 93 characters, split 50 and 43 around markup and entities in the description
    // below.
    const QString lead = QString(93, QChar(u'堤'));
    const QString wave = QString::fromUtf8("\xF0\x9F\x8C\x8A");
    QJsonObject reply = topicReply(1);
    // After cleaning, the tags, line breaks, tab and &nbsp; are gone and &ldquo; becomes a plain
    // quote. That gives 50 + 1 + 43 = 94 units before `wave`.
    reply.insert("descriptions", QStringLiteral("<p>") + lead.left(50) + QStringLiteral("\r\n\t&nbsp;&ldquo;") + lead.mid(50)
                                     + QStringLiteral("</p>") + wave + QStringLiteral("&rdquo;") + QString(25, QChar(u'尾')));
    serveTopic(reply);
    TopicListViewController *page = openTopic();
    const QString link = QStringLiteral("http://wz.example/topic/88.html");
    // 94 units, then the wave's pair across the 95th: it goes.
    const QString expected = lead.left(50) + QStringLiteral("\"") + lead.mid(50) + QStringLiteral("  ") + link
                             + QStringLiteral("  分享自@鹭洲晨刊");

    // Clearing the log makes the refetch that the share triggers the only get_zhtindex request
    // counted.
    server().clearRequests();
    page->shareBtn()->click();
    // Disabled while the topic is fetched again, so taps cannot open several sheets.
    EXPECT_FALSE(page->shareBtn()->isEnabled());
    Dispatch::drain();
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_zhtindex")).size(), 1u);
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ShareSpecial")), 1);
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    ShareSheet *sheet = ShareSheet::visibleSheets().last();
    EXPECT_EQ(sheet->content().text, expected);
    EXPECT_EQ(sheet->content().title, QStringLiteral("海堤加固专题"));
    EXPECT_EQ(sheet->content().url, link);
    // The share address is also stored under the "copyurl" preference.
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("copyurl")), link);
    // No WeChat or QQ on the desktop.
    EXPECT_EQ(sheet->services(), (QList<ShareSheet::Service>{ShareSheet::Service::Sina, ShareSheet::Service::Sms,
                                                               ShareSheet::Service::CopyLink}));
    // With Weibo's program there, what it would get is recorded.
    SocialApps::setInstalledCheck([](SocialApps::App) { return true; });
    // With the installed check returning true, choosing Sina records the request it would send
    // instead of being refused.
    sheet->choose(ShareSheet::Service::Sina);
    // Resets the installed check so later shares see the default check again.
    SocialApps::setInstalledCheck({});
    ASSERT_EQ(ShareSheet::sentRequests().size(), 1);
    const ShareSheet::Request sent = ShareSheet::sentRequests().last();
    EXPECT_EQ(sent.service, ShareSheet::Service::Sina);
    EXPECT_EQ(sent.content.text, expected);
    EXPECT_EQ(sent.content.defaultUrl, link);
    EXPECT_EQ(sent.content.title, QStringLiteral("海堤加固专题"));
    // The shared image is the app's own picture, not the topic's picurl.
    EXPECT_EQ(sent.content.image, PageShare::appPicture());
    // Lets the sheet slide away and be deleted, so the next share finds exactly one visible sheet.
    clock.advance(ShareSheet::SlideMs);
    flushDeletes();

    // Calls the share path directly, without the button.
    page->shareNews();
    Dispatch::drain();
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    // Emptying the clipboard first proves the link was written by the copy.
    Clipboard::setText(QString());
    ShareSheet::visibleSheets().last()->choose(ShareSheet::Service::CopyLink);
    EXPECT_EQ(Clipboard::text(), link);
    ASSERT_FALSE(AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(AlertView::visibleAlerts().last()->message(), QStringLiteral("拷贝成功"));
    clock.advance(ShareSheet::SlideMs);
    flushDeletes();

    // The fetch fails: the topic shown stays and is shared.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::status500());
    // The refetch fails with status 500, but the share still opens with the text of the topic
    // already shown.
    page->shareNews();
    Dispatch::drain();
    ASSERT_TRUE(page->topicData());
    // The failed fetch must not replace or clear the topic on screen.
    EXPECT_EQ(page->table_view()->numberOfRows(0), 2);
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    EXPECT_EQ(ShareSheet::visibleSheets().last()->content().text, expected);
}

TEST_F(TopicPagesTest, BackToTopShowsPastTheHeaderAndHidesWithAnEasedFade)
{
    serveTopic(topicReply(3, 5));
    TopicListViewController *page = openTopic();
    TableView *table = page->table_view();
    const int headerHeight = table->tableHeaderView()->height();
    // At an offset equal to the header's height, the back-to-top button shows.
    table->setContentOffset(QPoint(0, headerHeight));
    EXPECT_TRUE(page->tipButton()->isVisibleTo(page->view()));

    Animator::clearLog();
    // One point less hides it; the hiding is the last animation logged.
    table->setContentOffset(QPoint(0, headerHeight - 1));
    ASSERT_FALSE(Animator::log().empty());
    const Animator::Record &fade = Animator::log().back();
    EXPECT_EQ(fade.durationMs, TopicListViewController::HideTipMs);
    EXPECT_EQ(fade.curve, Animator::Curve::EaseInOut);
    EXPECT_EQ(fade.property, QByteArray("opacity"));
    // Once the fade's duration has passed, the button is hidden.
    clock.advance(TopicListViewController::HideTipMs);
    EXPECT_FALSE(page->tipButton()->isVisibleTo(page->view()));

    table->setContentOffset(QPoint(0, headerHeight + 40));
    // Tapping scrolls back to the very top once the scroll animation has run.
    page->tipButton()->click();
    clock.advance(1000);
    EXPECT_EQ(table->contentOffset(), QPoint(0, 0));
}

// Of two loads, the later one's reply is what the page shows, whichever reply comes last.
TEST_F(TopicPagesTest, AnOlderLoadsReplyIsDropped)
{
    // The handler runs on the server's thread, so the call counter is atomic and shared with the
    // test.
    auto calls = std::make_shared<std::atomic<int>>(0);
    server().onAction(QStringLiteral("get_zhtindex"), [calls](const RecordedRequest &) {
        QJsonObject reply = topicReply(1);
        // fetch_add returns the count before the increment. Call 0 is openTopic's load, call 1 the
        // slow reply titled 旧的专题, and call 2 the fast reply titled 新的专题.
        if (calls->fetch_add(1) == 1) {
            // The first pull-down's answer is slow and comes after the second's.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            reply.insert("title", "旧的专题");
        } else {
            reply.insert("title", "新的专题");
        }
        return StandInReply::json(reply);
    });
    TopicListViewController *page = openTopic();
    page->loadTopic();
    // Waits until the slow request has reached the server, so the later load's request is
    // certainly second and its reply arrives first.
    while (calls->load() < 2)
        QThread::msleep(5);
    page->loadTopic();
    Dispatch::drain();
    EXPECT_EQ(page->iconTitle()->text(), QStringLiteral("新的专题"));
}

// A reply that comes after the page has gone changes nothing: no toast anywhere, nothing more
// asked.
TEST_F(TopicPagesTest, LateReplyAfterThePageHasGone)
{
    serveTopic(topicReply(2));
    // Delayed by 200 ms, so the reply arrives after the page is gone.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::delay(200));
    nav = new NavigationController(new ViewController);
    AppWindow::instance()->setRootViewController(nav);
    auto *page = new TopicListViewController;
    page->tid = QStringLiteral("88");
    nav->pushViewController(page, false);
    page->view();
    // The QPointer becomes null when the page is deleted.
    QPointer<TopicListViewController> watched(page);
    // Replacing the window's root disposes of the navigation and the page in it; the flush
    // performs the deferred deletes.
    AppWindow::instance()->setRootViewController(new ViewController);
    flushDeletes();
    ASSERT_FALSE(watched); // gone before its reply
    Dispatch::drain();
    // The reply for a page that is gone causes no retry and no other request.
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_zhtindex")).size(), 1u);
    EXPECT_EQ(server().requests().size(), 1u);
    int toastsShown = 0;
    // Counts toast overlays on every widget of the application, not only on the page.
    for (QWidget *w : QApplication::allWidgets())
        toastsShown += qobject_cast<ToastOverlay *>(w) ? 1 : 0;
    EXPECT_EQ(toastsShown, 0);
}

// The section list: pages 0, 1, 2 …; an empty page says so and the next pull-up asks the page
// after it; a pull-down starts again at 0.
TEST_F(TopicPagesTest, SectionListPagesThroughTheSection)
{
    TopicMoreListViewController *list = openSection(QStringLiteral("9101"));
    EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("最新进展"));
    EXPECT_EQ(list->newsItemFrames().size(), 10);
    // The first load was page 0, so the next load-more asks for page 1.
    EXPECT_EQ(list->currentPage(), 1);
    for (int i = 0; i < 3; ++i) {
        list->loadMore();
        Dispatch::drain();
    }
    // After page 0's ten rows, pages 1 to 3 add thirteen more, and one NoMoreText toast is shown.
    EXPECT_EQ(pagesAsked(), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(list->newsItemFrames().size(), 23);
    EXPECT_EQ(takeToasts(list->view()), QStringList{TopicMoreListViewController::NoMoreText});
    // The empty page still moves the counter on, so this pull-up asks for page 4.
    list->loadMore();
    Dispatch::drain();
    EXPECT_EQ(pagesAsked().last(), "4");

    list->refreshHeader()->beginRefreshing();
    Dispatch::drain();
    // The pull-down starts again at page 0 and shows only that page's ten rows.
    EXPECT_EQ(list->newsItemFrames().size(), 10);
    list->loadMore();
    Dispatch::drain();
    // The first five entries are "0" to "4" from above; after the pull-down the list asks 0, then
    // 1.
    EXPECT_EQ(pagesAsked().mid(5), (QStringList{"0", "1"}));
    EXPECT_EQ(list->newsItemFrames().size(), 20);
    // Section list requests send no limit field.
    for (const RecordedRequest &r : server().requestsFor(QStringLiteral("get_zhtnews")))
        EXPECT_FALSE(r.form.contains(QStringLiteral("limit")));
}

// A page that fails is asked for again and a pull-down that fails keeps the rows: no page is
// ever skipped and nothing shown is lost.
TEST_F(TopicPagesTest, SectionListFailuresLoseNoPage)
{
    TopicMoreListViewController *list = openSection(QStringLiteral("9101"));
    list->loadMore();
    Dispatch::drain();
    // Page 0 and page 1 give ten rows each.
    ASSERT_EQ(list->newsItemFrames().size(), 20);

    server().setBehaviour(StandInServer::kContentScript, Behaviour::notJson());
    list->loadMore();
    Dispatch::drain();
    // A failed page is reported with the same NoMoreText as an empty one, but the counter stays at
    // 2.
    EXPECT_EQ(takeToasts(list->view()), QStringList{TopicMoreListViewController::NoMoreText});
    EXPECT_EQ(list->currentPage(), 2);
    list->refresh();
    Dispatch::drain();
    // The failed pull-down keeps the twenty rows and the counter, shows no toast and ends its
    // refreshing state.
    EXPECT_EQ(list->newsItemFrames().size(), 20);
    EXPECT_EQ(list->currentPage(), 2);
    EXPECT_TRUE(takeToasts(list->view()).isEmpty());
    EXPECT_FALSE(list->refreshHeader()->isRefreshing());

    server().clearBehaviours();
    list->loadMore();
    Dispatch::drain();
    // The log after the first two requests reads: failed page 2, failed pull-down at 0, then page
    // 2 again. No page was skipped.
    EXPECT_EQ(pagesAsked().mid(2), (QStringList{"2", "0", "2"}));
    EXPECT_EQ(list->newsItemFrames().size(), 23);
}

TEST_F(TopicPagesTest, SectionListRowsOpenTheirScreensAndBackPops)
{
    // Row selection then pushes a bare screen named GeneralNewsDetailsController; the real factory
    // is put back when the test ends.
    const StandInScreen article(QStringLiteral("GeneralNewsDetailsController"),
                                [] { return new GeneralNewsDetailsController; });
    TopicMoreListViewController *list = openSection(QStringLiteral("2373"), QStringLiteral("本地快讯"));
    ASSERT_FALSE(list->newsItemFrames().isEmpty());
    for (const auto &frame : list->newsItemFrames())
        EXPECT_EQ(rowDetailKind(frame), std::dynamic_pointer_cast<AtlasNewsItemFrame>(frame) ? 1 : 4);
    list->didSelectRow(list->table_view(), {0, 0});
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(nav->topViewController()->objectName(), QStringLiteral("GeneralNewsDetailsController"));
    // Selecting a row pushes the row's screen and clears the table's selection.
    EXPECT_FALSE(list->table_view()->indexPathForSelectedRow());
    nav->popViewControllerAnimated(false);

    // backHome pops the list, leaving only the root screen, and records that the "专题更多" page
    // ended.
    list->backHome();
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(analytics.pageEnds().contains(QStringLiteral("专题更多")));
}

}
