// The single-column page against the stand-in server: its first page at once and further pages,
// the rows it makes, the subscribe button (picture, refusal, local change, the flag for its
// opener, the request of a signed-in reader and a refusal from the server).
#include "DBHelper/DBUtils.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/DyNewsVController.h"
#include "home/HomePictures.h"
#include "HomeTestSupport.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"

namespace {

// Builds one list entry for column 3001 with fixed defaults. Keys in `extra` replace those
// defaults because QJsonObject::insert overwrites: {"IsAtlas", "7"} turns the entry into an advert
// and {"show", "5"} sets its view count.
QJsonObject columnPageItem(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject o{{"ID", id}, {"ClassID", "3001"}, {"title", "专栏稿件" + id}, {"IsAtlas", "0"}, {"IsBigPic", 0},
                  {"pic", ""}, {"show", "12"}, {"PublishTime", "1700000000"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

class SingleColumnPageTest : public HomeServerTest
{
protected:
    // Starts each test with both reload flags false, a 320×568 screen and page 0 of every column
    // holding three entries.
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Screen::setSize(QSize(320, 568));
        UserMgrInfo::instance()->allColumnReload = false;
        UserMgrInfo::instance()->newsDetailColumnReload = false;
        // The handler reads `refuse` when each request arrives, not when it is registered. A test
        // can therefore set `refuse` after the page is open, and only the posts after that get
        // refused with that text.
        server().onAction(QStringLiteral("set_news_dingyue"), [this](const RecordedRequest &) {
            return refuse.isEmpty() ? StandInReply::ok() : StandInReply::refused(refuse);
        });
        // Page 0 holds a plain entry, an advert (IsAtlas 7) and a tagged entry. Page 1 is empty,
        // so a load-more gets nothing new while the reply reports totalpages 2.
        servePages({{columnPageItem("1"), columnPageItem("2", {{"IsAtlas", "7"}}), columnPageItem("3", {{"biaoqian", "独家"}})}, {}});
    }
    void TearDown() override
    {
        // The page is destroyed first, while the base fixture it was built under is still up.
        page.reset();
        HomeServerTest::TearDown();
        Screen::setSize(Screen::Default);
        UserMgrInfo::instance()->allColumnReload = false;
        UserMgrInfo::instance()->newsDetailColumnReload = false;
    }
    // `pages[n]` is page n of every column.
    void servePages(const QList<QJsonArray> &pages)
    {
        // `pages` is captured by value, so a later servePages call registers a new handler with
        // its own list. QList::value returns an empty array for an index past the end: asking for
        // page 5 of two pages gets an empty `value` and totalpages 2.
        server().onAction(QStringLiteral("get_news_list"), [pages](const RecordedRequest &r) {
            const int n = r.form.value(QStringLiteral("page")).toInt();
            const QJsonObject data{{"value", pages.value(n)}, {"totalpages", int(pages.size())}};
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", data}});
        });
    }
    // Stores a child row under parent 10 with flag "0". The toggle has a stored row to change, and
    // storedDefults reads it back.
    static void storeChild(const QString &classid, const QString &defults)
    {
        ColumnItem item;
        item.classid = classid;
        item.title = QStringLiteral("深读");
        item.defults = defults;
        item.flag = QStringLiteral("0");
        item.parentId = QStringLiteral("10");
        DBUtils::sharedManager()->addSingleColumnItem(item);
    }
    static QString storedDefults(const QString &classid)
    {
        // Returns "(none)" when no row exists for the classid, and an empty string when the row
        // has no defults. A test can tell a missing column from an unset one.
        const auto row = DBUtils::sharedManager()->getSingleColumnItem(classid);
        return row ? row->defults.value_or(QString()) : QStringLiteral("(none)");
    }
    DyNewsVController *open(const QString &classid, const QString &defaults, const QString &flag = QString(),
                            const QString &clickFrom = QString(), const QString &comeFrom = QString())
    {
        // Any earlier page is replaced. The fields are set before view() builds the screen, and
        // the drain lets the first page's reply land before the page is returned.
        page.reset(new DyNewsVController);
        page->classid = classid;
        page->headTitle = QStringLiteral("深读");
        page->desc = QStringLiteral("记者蹲点采写的长篇报道");
        page->defaults = defaults;
        page->flag = flag;
        page->clickFrom = clickFrom;
        page->comeFrom = comeFrom;
        page->view();
        Dispatch::drain();
        return page.get();
    }
    QImage picture() const { return page->rightbtn()->image().toImage(); }
    static QImage named(const char *name) { return HomePictures::named(QString::fromLatin1(name)).toImage(); }
    // Every recorded subscription post so far. An empty list means the toggle was never sent to
    // the server.
    std::vector<RecordedRequest> subscriptionPosts() { return server().requestsFor(QStringLiteral("set_news_dingyue")); }

    ScreenPtr<DyNewsVController> page;
    // Empty means the server accepts subscription posts; any other text is sent back as the
    // refusal message.
    QString refuse;
};

TEST_F(SingleColumnPageTest, LoadsItsFirstPageAtOnceUnderTheHeaderAndPagesOn)
{
    open(QStringLiteral("3001"), QStringLiteral("0"));
    // Only one list request goes out on opening: page 0, limit 10, version 3.9, empty udid and mt
    // 1.
    ASSERT_EQ(pageRequests().size(), 1u);
    EXPECT_EQ(pageRequests()[0].form, (QMap<QString, QString>{{"action", "get_news_list"},
                                                               {"classid", "3001"},
                                                               {"page", "0"},
                                                               {"limit", "10"},
                                                               {"version", "3.9"},
                                                               {"udid", ""},
                                                               {"mt", "1"}}));
    EXPECT_EQ(page->titleLabel()->text(), "深读");
    EXPECT_EQ(page->subtitleLabel()->text(), "记者蹲点采写的长篇报道");
    EXPECT_EQ(page->titleLabel()->textFormat(), Qt::PlainText);
    ASSERT_EQ(page->newsItemFrames().size(), 3);
    // Row 1 is the entry served with IsAtlas 7, so its frame is the advert kind. The other two
    // rows use another frame kind.
    EXPECT_TRUE(std::dynamic_pointer_cast<AdvertNewsItemFrame>(page->newsItemFrames()[1])); // IsAtlas 7
    EXPECT_EQ(page->table_view()->numberOfRows(0), 3);
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    // 100 points wide at 80 from the right edge, beside the back button.
    EXPECT_EQ(page->rightbtn()->geometry().left(), 320 - 80);
    EXPECT_EQ(page->rightbtn()->width(), 100);
    EXPECT_EQ(page->rightbtn()->y(), page->backButton()->y());

    // Pulled down, the cloud picture grows with the pull and keeps to the header's bottom.
    page->table_view()->setContentOffset(QPoint(0, -40));
    EXPECT_EQ(page->headerPicture()->geometry(), QRect(0, -40, 320, DyNewsVController::HeaderHeight + 40));
    page->table_view()->setContentOffset(QPoint(0, 0));
    EXPECT_EQ(page->headerPicture()->geometry(), QRect(0, 0, 320, DyNewsVController::HeaderHeight));

    // The load-more asks for page 1, which is empty. The page then shows NoMoreText and keeps its
    // three rows.
    page->loadMoreFooter()->beginRefreshing();
    Dispatch::drain();
    ASSERT_EQ(pageRequests().size(), 2u);
    EXPECT_EQ(pageRequests()[1].form.value("page"), "1");
    EXPECT_TRUE(toasts(page->view()).contains(DyNewsVController::NoMoreText));
    EXPECT_EQ(page->newsItemFrames().size(), 3);

    // Moving the clock 3000 ahead lets the toast and the controls finish before the screenshot is
    // taken.
    clock.advance(3000); // the toast and the controls settle
    page->view()->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->view()->grab().save(testOutputPath(QStringLiteral("single-column-page.png"))));
}

TEST_F(SingleColumnPageTest, ALoadMoreWhileTheFirstPageLoadsAsksForNothing)
{
    // The 100 delay keeps the first page's reply pending, so the load-more below starts while that
    // request is still open.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::delay(100));
    page.reset(new DyNewsVController);
    page->classid = QStringLiteral("3001");
    page->view(); // the first page is under way
    page->loadMoreFooter()->beginRefreshing();
    // The footer stops refreshing at once. After the drain there is still one request, the three
    // rows from page 0 and no toast.
    EXPECT_FALSE(page->loadMoreFooter()->isRefreshing());
    Dispatch::drain();
    EXPECT_EQ(pageRequests().size(), 1u);
    EXPECT_EQ(page->table_view()->numberOfRows(0), 3);
    EXPECT_TRUE(toasts(page->view()).isEmpty());
}

TEST_F(SingleColumnPageTest, SubscribeButtonPictureFollowsTheState)
{
    const struct {
        const char *defaults;
        const char *picture;
    } cases[] = {{"1", "dingyue_over"}, {"0", "dingyue"}, {"", "dingyue"}, {"2", "dingyue"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.defaults);
        open(QStringLiteral("3001"), QString::fromLatin1(c.defaults));
        EXPECT_EQ(picture(), named(c.picture));
    }
}

TEST_F(SingleColumnPageTest, ADefaultColumnRefusesTheToggleAndNothingIsStoredOrSent)
{
    setPref("token", QStringLiteral("tok-1"));
    storeChild(QStringLiteral("3001"), QStringLiteral("1"));
    // Flag "1" marks a default column. Even with a token set, the tap below only shows the
    // refusal: the store keeps "1", the picture stays subscribed and nothing is posted.
    open(QStringLiteral("3001"), QStringLiteral("1"), QStringLiteral("1"));
    page->rightbtn()->click();
    Dispatch::drain();
    EXPECT_EQ(toasts(page->view()), QStringList{"默认订阅栏目，不能取消!"});
    EXPECT_EQ(storedDefults(QStringLiteral("3001")), "1");
    EXPECT_EQ(picture(), named("dingyue_over"));
    EXPECT_TRUE(subscriptionPosts().empty());
}

TEST_F(SingleColumnPageTest, ASignedOutToggleChangesTheStoreThePictureAndTheOpenersFlagOnly)
{
    const struct {
        const char *name;
        const char *clickFrom;
        const char *comeFrom;
        bool allColumnReload;
        bool newsDetailColumnReload;
    } cases[] = {{"from the subscription centre", "SubscribeViewController", "", true, false},
                 {"from an article", "", "newsDetails", false, true},
                 {"from elsewhere", "", "", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears both flags and the column store and then stores the row afresh, so no
        // case sees what an earlier one left.
        UserMgrInfo::instance()->allColumnReload = false;
        UserMgrInfo::instance()->newsDetailColumnReload = false;
        DBUtils::sharedManager()->clearAllColumnItems();
        storeChild(QStringLiteral("3001"), QStringLiteral("0"));
        open(QStringLiteral("3001"), QStringLiteral("0"), QString(), QString::fromLatin1(c.clickFrom),
             QString::fromLatin1(c.comeFrom));
        page->rightbtn()->click();
        Dispatch::drain();
        EXPECT_EQ(storedDefults(QStringLiteral("3001")), "1");
        EXPECT_EQ(page->defaults, "1");
        EXPECT_EQ(picture(), named("dingyue_over"));
        EXPECT_EQ(toasts(page->view()), QStringList{"订阅成功!"});
        // Only the opener named by clickFrom "SubscribeViewController" raises allColumnReload.
        // Only comeFrom "newsDetails" raises newsDetailColumnReload, and an opener with neither
        // raises nothing.
        EXPECT_EQ(UserMgrInfo::instance()->allColumnReload, c.allColumnReload);
        EXPECT_EQ(UserMgrInfo::instance()->newsDetailColumnReload, c.newsDetailColumnReload);

        // The second tap cancels: the store goes back to "0" and the picture back to plain.
        page->rightbtn()->click();
        Dispatch::drain();
        EXPECT_EQ(storedDefults(QStringLiteral("3001")), "0");
        EXPECT_EQ(picture(), named("dingyue"));
        EXPECT_TRUE(toasts(page->view()).contains("取消订阅成功!"));
    }
    // No token is set in any case, so none of the six toggles reaches the server.
    EXPECT_TRUE(subscriptionPosts().empty());
}

TEST_F(SingleColumnPageTest, ASignedInToggleIsSentAsItsOwnVersionAndARefusalIsShown)
{
    setPref("token", QStringLiteral("tok-1"));
    storeChild(QStringLiteral("3001"), QStringLiteral("0"));
    open(QStringLiteral("3001"), QStringLiteral("0"));
    page->rightbtn()->click();
    Dispatch::drain();
    ASSERT_EQ(subscriptionPosts().size(), 1u);
    // The post carries version 3.0, not the 3.9 of the list request. mt is "1" for a subscribe and
    // "0" for a cancel.
    EXPECT_EQ(subscriptionPosts()[0].form, (QMap<QString, QString>{{"action", "set_news_dingyue"},
                                                                    {"classid", "3001"},
                                                                    {"mt", "1"},
                                                                    {"version", "3.0"},
                                                                    {"oauth_token", "tok-1"}}));
    EXPECT_EQ(toasts(page->view()), QStringList{"订阅成功!"});

    refuse = QStringLiteral("该栏目暂停订阅");
    page->rightbtn()->click();
    Dispatch::drain();
    ASSERT_EQ(subscriptionPosts().size(), 2u);
    EXPECT_EQ(subscriptionPosts()[1].form.value("mt"), "0");
    // The server refused the cancel, yet the store keeps the local "0" and the refusal text is
    // shown as a toast.
    EXPECT_EQ(storedDefults(QStringLiteral("3001")), "0"); // the local change stays
    EXPECT_TRUE(toasts(page->view()).contains("该栏目暂停订阅"));
}

TEST_F(SingleColumnPageTest, AColumnMissingFromTheTreeShowsNoSuccessItCannotKeep)
{
    // Signed out: nowhere to keep it.
    open(QStringLiteral("3999"), QStringLiteral("0"));
    page->rightbtn()->click();
    Dispatch::drain();
    EXPECT_EQ(toasts(page->view()), QStringList{DyNewsVController::NotStoredText});
    EXPECT_EQ(page->defaults, "0");
    EXPECT_EQ(picture(), named("dingyue"));

    // Signed in: the server's answer decides.
    setPref("token", QStringLiteral("tok-1"));
    open(QStringLiteral("3999"), QStringLiteral("0"));
    page->rightbtn()->click();
    // Signed in, nothing is shown before the reply arrives. Once it does, the page takes the
    // success while the store still has no row for 3999.
    EXPECT_TRUE(toasts(page->view()).isEmpty());
    Dispatch::drain();
    EXPECT_EQ(toasts(page->view()), QStringList{"订阅成功!"});
    EXPECT_EQ(page->defaults, "1");
    EXPECT_EQ(picture(), named("dingyue_over"));
    EXPECT_EQ(storedDefults(QStringLiteral("3999")), "(none)");
}

TEST_F(SingleColumnPageTest, ARowTapCountsAViewExceptOnAdverts)
{
    // Replaces the two-page list with one page: shows 9998 and 9999 on plain entries, and an
    // advert with show 5.
    servePages({{columnPageItem("1", {{"show", "9998"}}), columnPageItem("2", {{"show", "9999"}}),
                 columnPageItem("3", {{"IsAtlas", "7"}, {"show", "5"}})}});
    open(QStringLiteral("3001"), QStringLiteral("0"));
    for (int row : {0, 1, 2})
        page->didSelectRow(page->table_view(), IndexPath{0, row});
    Dispatch::drain();
    const auto show = [this](int row) {
        const auto *layout = page->newsItemFrames()[row].get();
        // Reads `show` from either frame kind and returns an empty string for any other frame.
        if (auto *f = dynamic_cast<const IndexNewsItemFrame *>(layout))
            return f->newsItemModel()->show.value_or(QString());
        if (auto *f = dynamic_cast<const AdvertNewsItemFrame *>(layout))
            return f->newsItemModel()->show.value_or(QString());
        return QString();
    };
    // After one tap per row, row 0 goes from 9998 to 9999, row 1 stays at 9999 and the advert
    // keeps 5.
    EXPECT_EQ(show(0), "9999");
    EXPECT_EQ(show(1), "9999");
    EXPECT_EQ(show(2), "5");
}

TEST_F(SingleColumnPageTest, AReplyAfterThePageHasGoneChangesNothing)
{
    // The 200 delay lets the load-more request be sent while its reply is still pending.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::delay(200));
    open(QStringLiteral("3001"), QStringLiteral("0")); // drains: the reply came
    page->loadMoreFooter()->beginRefreshing();
    // The page is destroyed before the second reply arrives. The drain then delivers it with no
    // page left, and the test checks only that both requests went out.
    page.reset();
    Dispatch::drain();
    EXPECT_EQ(pageRequests().size(), 2u);
}

} // namespace
