// Every row a reader can tap in the demo opens a screen with content, against the stand-in
// server and its sample content: the news home's columns and banners, every city column of the
// city picker, the search results, the push history, a topic, the leaders' news and 时政要闻, the
// favourites, the board and the reader's own items after a submission, the photo community and
// the e-paper with its earlier editions. A row fails, named, when its screen shows nothing (the
// server refused the item, an article, topic, vote or live room under another title, a live room
// that another row opens too, a viewer without pictures, a page the server does not serve) or
// when the row shows a placeholder where its item has a picture.
#include "affairs/ComplainView.h"
#include "affairs/ConsultViewController.h"
#include "affairs/MyTipOffViewController.h"
#include "affairs/TipOffListViewController.h"
#include "affairs/TipOffViewController.h"
#include "affairs/XZDetailViewController.h"
#include "affairs/XZNewsVController.h"
#include "affairs/XZViewController.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "detail/PhotographNewsDetailsController.h"
#include "discover/BaiduFujinViewController.h"
#include "discover/SearchTableViewController.h"
#include "discover/WebTabPage.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/DingyueNewsController.h"
#include "home/DyNewsVController.h"
#include "home/HomeViewController.h"
#include "home/IndexNewsItemFrame.h"
#include "home/NewsVController.h"
#include "home/PushInfoViewController.h"
#include "home/TopicListViewController.h"
#include "net/HttpTransport.h"
#include "participation/PhotographIndexController.h"
#include "participation/PhotographListController.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/core/TextNumbers.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "server/DemoContent.h"
#include "shell/ClassRegistry.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "support/NewsColumns.h"
#include "support/NewsRows.h"
#include "utils/ApplicationUtils.h"
#include "viewers/InteractionViewController.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/ZorvzixunShoucang.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <functional>

namespace {

QString text(const std::optional<QString> &value) { return value.value_or(QString()); }

bool hasPicture(const IndexNewsItemModel &item)
{
    return !text(item.pic).isEmpty() || !text(item.BigPic).isEmpty() || !item.tuji.isEmpty();
}

// The subject a topic or live row names after its kind ("专题｜…", "直播｜…"): what the topic or
// room it opens is titled.
QString subjectOf(const QString &title)
{
    static const QStringList kinds{QStringLiteral("专题｜"), QStringLiteral("直播｜"), QStringLiteral("直播回看｜"),
                                   QStringLiteral("直播预告｜")};
    for (const QString &kind : kinds)
        if (title.startsWith(kind))
            return title.mid(kind.size());
    return title;
}

// One row as the test sees it: where it is, what the reader reads on it, and whether its item
// has a picture the row should show.
struct Row
{
    IndexPath index;
    QString title;
    bool picture = false;
    bool titleIsTheArticles = true; // an article, topic or live room it opens carries the row's title
    QString id = {};                // its item's id
    bool callsTheBoard = false;     // a board notice: it asks for the board column instead of a screen
};

// A list on screen: its table, its rows and how a reader's tap reaches it.
struct Listing
{
    TableView *table = nullptr;
    QList<Row> rows;
    std::function<void(const IndexPath &)> tap;
};

QList<Row> newsRows(const QList<std::shared_ptr<BaseNewsItemFrame>> &layouts, int section = 0)
{
    QList<Row> rows;
    for (int i = 0; i < layouts.size(); ++i) {
        const std::shared_ptr<IndexNewsItemModel> item = newsItemOfRow(layouts[i].get());
        rows << Row{IndexPath{section, i}, item ? text(item->title) : QString(), item && hasPicture(*item), true,
                    item ? text(item->ID) : QString(), HandleNewsClass::skipRoute(layouts[i]).postsSkipPolitics};
    }
    return rows;
}

// The banner of a news page: its items, each opened as a tap on its picture opens it.
Listing bannerListing(NewsVController *news)
{
    QList<Row> rows;
    for (int i = 0; i < news->foucusData().size(); ++i) {
        const std::shared_ptr<IndexNewsItemModel> item = news->foucusData()[i]->newsItemModel();
        rows << Row{IndexPath{0, i}, item ? text(item->title) : QString(), false, true, item ? text(item->ID) : QString()};
    }
    return Listing{news->table_view(), rows, [news](const IndexPath &i) { news->didSelectBanner(i.row); }};
}

// A page of the stand-in fetched as a browser would; empty when it is not served.
QString fetched(const QUrl &url)
{
    HttpRequest get;
    get.url = url.toString();
    get.method = "GET";
    const HttpResponse reply = HttpTransport::perform(get);
    return reply.ok && reply.status == 200 ? QString::fromUtf8(reply.body) : QString();
}

QStringList captured(const QString &html, const QString &pattern)
{
    QStringList out;
    for (const QRegularExpressionMatch &m : QRegularExpression(pattern).globalMatch(html))
        out << m.captured(1);
    return out;
}

class DemoRowsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        settleWithPictures();
        clock.advance(HomeViewController::HintMs);
        shownWindow();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        Reachability::setProbe({});
    }

    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    // The screen in front: the last presentation over the root stack, else the stack's top.
    ViewController *front() const
    {
        ViewController *top = rootNav()->topViewController();
        for (ViewController *c = rootNav()->presentedViewController(); c; c = c->presentedViewController()) {
            auto *nav = qobject_cast<NavigationController *>(c);
            top = nav && nav->topViewController() ? nav->topViewController() : c;
        }
        return top;
    }
    // Back to `screen`: closes presentations over the stack and pops what lies above it.
    void backTo(ViewController *screen)
    {
        while (ViewController *presented = rootNav()->presentedViewController()) {
            presented->dismissViewController(false);
            settleScreens();
            if (rootNav()->presentedViewController() == presented)
                break;
        }
        rootNav()->popToViewController(screen, false);
        settleScreens();
    }

    // Why a row shows a placeholder where its item has a picture, or nothing when it shows the
    // picture: every picture-sized view of the row holds an address the server answered.
    QString pictureProblem(TableView *table, const Row &row)
    {
        table->scrollToRow(row.index, TableView::ScrollPosition::Middle, false);
        settleWithPictures();
        TableViewCell *cell = table->cellForRow(row.index);
        if (!cell)
            return QStringLiteral("no cell");
        int pictures = 0;
        for (ImageView *view : cell->findChildren<ImageView *>()) {
            if (!view->isVisibleTo(cell) || view->width() < 40 || view->height() < 30)
                continue;
            ++pictures;
            if (view->imageUrl().isEmpty())
                return QStringLiteral("a placeholder without an address");
            if (ImageDownloader::instance().cached(QUrl(view->imageUrl()), view->decodeTarget()).isNull())
                return QStringLiteral("a placeholder for %1").arg(view->imageUrl());
        }
        return pictures > 0 ? QString() : QStringLiteral("no picture");
    }

    // Why the screen shows nothing of its item, or nothing when it shows the item.
    QString contentProblem(ViewController *screen, const Row &row)
    {
        if (auto *article = qobject_cast<GeneralNewsDetailsController *>(screen)) {
            if (!article->details())
                return QStringLiteral("no article");
            const QString title = text(article->details()->title);
            if (title.isEmpty())
                return QStringLiteral("an article without a title");
            if (row.titleIsTheArticles && title != row.title)
                return QStringLiteral("the article \"%1\"").arg(title);
            return {};
        }
        if (auto *photos = qobject_cast<UqPhotoPagesController *>(screen)) {
            if (photos->tuji().isEmpty())
                return QStringLiteral("a photo set without pictures");
            for (const UqPhotoPagesController::Picture &p : photos->tuji())
                if (text(p.ImageUrl).isEmpty())
                    return QStringLiteral("a photo-set picture without an address");
            return {};
        }
        if (auto *topic = qobject_cast<TopicListViewController *>(screen)) {
            if (!topic->topicData() || topic->table_view()->numberOfSections() == 0)
                return QStringLiteral("an empty topic");
            const QString title = text(topic->topicData()->title);
            if (row.titleIsTheArticles && title != subjectOf(row.title))
                return QStringLiteral("the topic \"%1\"").arg(title);
            return {};
        }
        if (auto *vote = qobject_cast<InteractionViewController *>(screen)) {
            const QString title = vote->article().title;
            if (title.isEmpty())
                return QStringLiteral("a vote without its article");
            return !row.titleIsTheArticles || title == row.title ? QString() : QStringLiteral("the vote \"%1\"").arg(title);
        }
        if (auto *live = qobject_cast<PhotoLiveViewController *>(screen)) {
            const QString title = live->titleLabel()->text();
            if (title.isEmpty())
                return QStringLiteral("a live room without a title");
            if (row.titleIsTheArticles && !title.contains(subjectOf(row.title)))
                return QStringLiteral("the live room \"%1\"").arg(title);
            // Each live row has a room of its own.
            const QString opener = roomOpeners.value(title, row.id);
            roomOpeners.insert(title, opener);
            return opener == row.id ? QString() : QStringLiteral("the room of row %1, \"%2\"").arg(opener, title);
        }
        if (auto *post = qobject_cast<PhotographNewsDetailsController *>(screen))
            return post->details() ? QString() : QStringLiteral("no photo post");
        if (auto *item = qobject_cast<ComplainsNewsDetailsController *>(screen)) {
            const QString title = item->details() ? text(item->details()->title) : QString();
            if (title.isEmpty())
                return QStringLiteral("no board item");
            return !row.titleIsTheArticles || title == row.title ? QString() : QStringLiteral("the board item \"%1\"").arg(title);
        }
        if (auto *page = qobject_cast<ZaravevViewController *>(screen))
            return servedProblem(QUrl(page->urllink));
        return QStringLiteral("an unexpected screen %1").arg(ClassRegistry::classNameOf(screen));
    }
    // A web page the row opens must be one the server answers with a page.
    static QString servedProblem(const QUrl &url)
    {
        if (url.isEmpty())
            return QStringLiteral("a web page without an address");
        HttpRequest get;
        get.url = url.toString();
        get.method = "GET";
        const HttpResponse reply = HttpTransport::perform(get);
        return reply.ok && reply.status == 200 && !reply.body.isEmpty()
                   ? QString()
                   : QStringLiteral("the page %1 answered %2").arg(url.toString()).arg(reply.status);
    }

    // Taps every row of the listing; each must show its picture and open a screen with content.
    // Failures name the list, the row and what went wrong.
    void walk(const QString &name, ViewController *list, const Listing &listing)
    {
        ASSERT_FALSE(listing.rows.isEmpty()) << name.toStdString() << ": no rows";
        for (const Row &row : listing.rows) {
            const std::string where = QStringLiteral("%1, row %2.%3 \"%4\"")
                                          .arg(name)
                                          .arg(row.index.section)
                                          .arg(row.index.row)
                                          .arg(row.title)
                                          .toStdString();
            if (row.picture)
                EXPECT_EQ(pictureProblem(listing.table, row), QString()) << where;
            ViewController *before = front();
            int boardCalls = 0;
            const NotificationCenter::Token listening = NotificationCenter::instance().addObserver(
                HandleNewsClass::skipPoliticsNotification(), nullptr, [&boardCalls](const Notification &) { ++boardCalls; });
            listing.tap(row.index);
            settleScreens();
            NotificationCenter::instance().removeObserver(listening);
            ViewController *screen = front();
            if (row.callsTheBoard) {
                EXPECT_EQ(boardCalls, 1) << where << ": does not call the board";
                EXPECT_EQ(screen, before) << where;
                continue;
            }
            if (screen == before) {
                ADD_FAILURE() << where << ": opens nothing";
                continue;
            }
            EXPECT_EQ(contentProblem(screen, row), QString()) << where;
            backTo(list);
        }
    }
    Listing listingOf(TableView *table, TableViewDelegate *delegate, QList<Row> rows)
    {
        return Listing{table, std::move(rows), [table, delegate](const IndexPath &i) { delegate->didSelectRow(table, i); }};
    }
    // Pulls up further pages until the list stops growing.
    void loadEveryPage(const std::function<qsizetype()> &count, const std::function<void()> &loadMore)
    {
        for (qsizetype before = -1; before != count();) {
            before = count();
            loadMore();
            settleScreens();
        }
    }
    // A news page's rows, every page of them, and its banner's items when it shows a banner.
    void walkNewsPage(const QString &name, NewsVController *news)
    {
        loadEveryPage([news] { return news->newsItemFrames().size(); }, [news] { news->loadMore(); });
        walk(name, rootNav()->topViewController(), listingOf(news->table_view(), news, newsRows(news->newsItemFrames())));
        if (!news->foucusData().isEmpty())
            walk(name + QStringLiteral(" banner"), rootNav()->topViewController(), bannerListing(news));
    }

    // The live rooms opened so far, by title: the id of the row that opened each.
    QMap<QString, QString> roomOpeners;
};

TEST_F(DemoRowsTest, NewsHomeColumns)
{
    ASSERT_TRUE(home());
    int columns = 0;
    for (ViewController *page : home()->controllerArray()) {
        auto *news = qobject_cast<NewsVController *>(page);
        if (!news)
            continue;
        ++columns;
        ASSERT_EQ(tapNewsColumn(home(), news->classid), news);
        settleScreens();
        // A column with a banner list shows its banner.
        EXPECT_EQ(news->foucusData().isEmpty(), news->lunboid.isEmpty()) << news->classid.toStdString();
        walkNewsPage(QStringLiteral("column %1").arg(news->classid), news);
    }
    EXPECT_GE(columns, 3);

    // The subscription feed, pulled.
    auto *feed = qobject_cast<DingyueNewsController *>(
        home()->controllerArray().value(int(home()->segmentTable()->cellDataSource().indexOf(QStringLiteral("订阅")))));
    ASSERT_TRUE(feed);
    home()->barSelectedIndexChanged(int(home()->controllerArray().indexOf(feed)));
    feed->refresh();
    settleScreens();
    loadEveryPage([feed] { return feed->newsItemFrames().size(); }, [feed] { feed->loadMore(); });
    walk(QStringLiteral("subscription feed"), rootNav()->topViewController(),
         listingOf(feed->table_view(), feed, newsRows(feed->newsItemFrames())));
}

// Every column of the subscription centre, as its own list opens it.
TEST_F(DemoRowsTest, SubscriptionColumns)
{
    QStringList columns;
    for (const QJsonValue &group : server->content().file(QStringLiteral("subscription/dingyue_class.json")).toArray())
        for (const QJsonValue &column : group.toObject().value(QStringLiteral("sub")).toArray())
            if (column.toObject().value(QStringLiteral("url")).toString().isEmpty()) // not a web column
                columns << column.toObject().value(QStringLiteral("classid")).toString();
    ASSERT_FALSE(columns.isEmpty());
    for (const QString &classid : columns) {
        auto *list = pushRegistered<DyNewsVController>(QStringLiteral("DyNewsVController"), {{QStringLiteral("classid"), classid}});
        ASSERT_TRUE(list) << classid.toStdString();
        loadEveryPage([list] { return list->newsItemFrames().size(); }, [list] { list->loadMore(); });
        walk(QStringLiteral("subscription column %1").arg(classid), list,
             listingOf(list->table_view(), list, newsRows(list->newsItemFrames())));
        backTo(rootNav()->viewControllers().first());
    }
}

TEST_F(DemoRowsTest, SearchResults)
{
    auto *search = pushRegistered<SearchTableViewController>(QStringLiteral("SearchTableViewController"));
    ASSERT_TRUE(search);
    search->searchBar()->setText(QStringLiteral("栖屿"));
    search->searchButtonClicked();
    settleScreens();
    for (qsizetype before = -1; before != search->newsResults().size();) {
        before = search->newsResults().size();
        search->loadMore();
        settleScreens();
    }
    QList<Row> rows;
    for (int i = 0; i < search->newsResults().size(); ++i)
        rows << Row{IndexPath{0, i}, text(search->newsResults()[i].title)}; // result rows show no picture
    walk(QStringLiteral("search"), search, listingOf(search->resultsTable(), search, rows));
}

TEST_F(DemoRowsTest, PushHistory)
{
    auto *history = pushRegistered<PushInfoViewController>(QStringLiteral("PushInfoViewController"));
    ASSERT_TRUE(history);
    while (history->currentPage() < history->totalpages()) { // the page it asks for next
        const qsizetype before = history->newsItemFrames().size();
        history->loadMore();
        settleScreens();
        ASSERT_GT(history->newsItemFrames().size(), before);
    }
    walk(QStringLiteral("push history"), history,
         listingOf(history->table_view(), history, newsRows(history->newsItemFrames())));
}

TEST_F(DemoRowsTest, Topic)
{
    auto *topic = pushRegistered<TopicListViewController>(QStringLiteral("TopicListViewController"),
                                                {{QStringLiteral("tid"), QStringLiteral("2361005")}});
    ASSERT_TRUE(topic && topic->topicData());
    TableView *table = topic->table_view();
    QList<Row> rows;
    for (int section = 0; section < table->numberOfSections(); ++section)
        rows << newsRows(topic->newsItemFramesWithNewsItems(topic->topicData()->itemsAt(section)), section)
                    .mid(0, table->numberOfRows(section));
    walk(QStringLiteral("topic"), topic, listingOf(table, topic, rows));
}

TEST_F(DemoRowsTest, LeadersNews)
{
    auto *column = qobject_cast<XZViewController *>(
        home()->controllerArray().value(int(home()->segmentTable()->cellDataSource().indexOf(QStringLiteral("政声")))));
    ASSERT_TRUE(column);
    home()->barSelectedIndexChanged(int(home()->controllerArray().indexOf(column)));
    settleScreens();
    ASSERT_FALSE(column->leaders().isEmpty());

    // The latest news under each leader's card.
    QList<Row> related;
    for (int section = 0; section < column->leaders().size(); ++section) {
        const QList<IndexNewsItemModel> &items = column->leaders()[section].related;
        for (int i = 0; i < items.size(); ++i)
            related << Row{IndexPath{section, i + 1}, text(items[i].title)};
    }
    walk(QStringLiteral("leaders' latest news"), rootNav()->topViewController(),
         listingOf(column->leaderTable(), column, related));

    // Each leader's own news list.
    for (int section = 0; section < column->leaders().size(); ++section) {
        const QString leader = text(column->leaders()[section].KeyWords);
        column->openLeader(section);
        settleScreens();
        auto *page = qobject_cast<XZDetailViewController *>(rootNav()->topViewController());
        ASSERT_TRUE(page && page->newsVC()) << leader.toStdString();
        XZNewsVController *news = page->newsVC();
        walk(QStringLiteral("%1's news").arg(leader), page, listingOf(news->table_view(), news, newsRows(news->newsItemFrames())));
        backTo(rootNav()->viewControllers().first());
    }

    // "时政要闻": the column's own news list.
    column->szAction();
    settleScreens();
    auto *politics = qobject_cast<NewsVController *>(column->newsPage());
    ASSERT_TRUE(politics);
    walkNewsPage(QStringLiteral("时政要闻"), politics);
}

// Every city of the city picker: the local-news column shows the city's banner, with the city
// button on it, and rows, each opening its content.
TEST_F(DemoRowsTest, EveryCityColumn)
{
    NewsVController *local = tapNewsColumn(home(), QStringLiteral("2388"));
    ASSERT_TRUE(local);
    settleScreens();
    ApplicationUtils utils;
    for (const CzCity &city : utils.cityArray()) {
        const QString name = QStringLiteral("city %1 (%2)").arg(city.cityName, city.newsID);
        local->reloadTableData(city);
        settleScreens();
        EXPECT_FALSE(local->foucusData().isEmpty()) << name.toStdString() << ": no banner";
        EXPECT_TRUE(local->locationBtn() && local->locationBtn()->isVisibleTo(local->view())) << name.toStdString();
        // The city's own banner and rows, not those of the city before.
        for (const std::shared_ptr<IndexNewsItemFrame> &banner : local->foucusData())
            EXPECT_EQ(text(banner->newsItemModel()->ClassID), city.focusID) << name.toStdString() << " banner";
        EXPECT_FALSE(local->newsItemFrames().isEmpty()) << name.toStdString() << ": no rows";
        for (const std::shared_ptr<BaseNewsItemFrame> &row : local->newsItemFrames())
            if (const std::shared_ptr<IndexNewsItemModel> item = newsItemOfRow(row.get()))
                EXPECT_EQ(text(item->ClassID), city.newsID) << name.toStdString() << " row " << text(item->title).toStdString();
        walkNewsPage(name, local);
    }
}

// The e-paper's articles, today's and those of every earlier edition "往期回顾" lists, each
// opened through the page's bridge as the reader's tap on it does.
TEST_F(DemoRowsTest, EPaperArticlesAndEarlierEditions)
{
    tabs()->selectedIndex(1);
    auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(1));
    auto *paper = nav ? qobject_cast<BaiduFujinViewController *>(nav->viewControllers().value(0)) : nullptr;
    ASSERT_TRUE(paper && paper->page());
    auto *web = qobject_cast<FakeWebView *>(paper->page()->web());
    ASSERT_TRUE(web);
    const QUrl today(paper->page()->address());
    const QStringList history = captured(fetched(today), QStringLiteral("<a [^>]*href=\"([^\"]*)\"[^>]*>往期回顾</a>"));
    ASSERT_EQ(history.size(), 1) << "往期回顾";
    QList<QUrl> editions{today};
    for (const QString &edition : captured(fetched(today.resolved(QUrl(history.first()))), QStringLiteral("<a href=\"([^\"]*)\"")))
        editions << today.resolved(QUrl(edition));
    ASSERT_GE(editions.size(), 3) << "today and the editions 往期回顾 lists";

    for (const QUrl &edition : editions) {
        const QStringList links = captured(fetched(edition), QStringLiteral("callHandler\\('openurl','([^']*)'\\)"));
        EXPECT_FALSE(links.isEmpty()) << edition.toString().toStdString() << ": no articles";
        web->visit(edition);
        for (const QString &link : links) {
            const QString title = link.section(u'@', 0, 0);
            const std::string where = (edition.toString() + QStringLiteral(" \"") + title + u'"').toStdString();
            ViewController *before = front();
            QTest::mouseClick(web, Qt::LeftButton, {}, QPoint(40, 40));
            web->callAppHandler(QStringLiteral("openurl"), link);
            settleScreens();
            auto *page = qobject_cast<ZaravevViewController *>(front());
            if (!page || page == before) {
                ADD_FAILURE() << where << ": opens nothing";
                continue;
            }
            const QStringList shown = captured(fetched(QUrl(page->urllink)), QStringLiteral("<title>([^<]*)</title>"));
            EXPECT_EQ(shown, QStringList{title}) << where << " opens " << page->urllink.toStdString();
            backTo(rootNav()->viewControllers().first());
        }
    }
}

TEST_F(DemoRowsTest, Favourites)
{
    // The reader keeps an article, a photo set and a topic of the first column.
    NewsVController *news = tapNewsColumn(home(), QStringLiteral("2361"));
    ASSERT_TRUE(news);
    settleScreens();
    const QString kinds[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    for (const QString &kind : kinds) {
        int row = -1;
        for (int i = 0; i < news->newsItemFrames().size() && row < 0; ++i)
            if (auto item = newsItemOfRow(news->newsItemFrames()[i].get()); item && text(item->IsAtlas) == kind && text(item->ParentID) != "2847")
                row = i;
        ASSERT_GE(row, 0) << kind.toStdString();
        news->didSelectRow(news->table_view(), IndexPath{0, row});
        settleScreens();
        ViewController *screen = front();
        if (auto *article = qobject_cast<GeneralNewsDetailsController *>(screen))
            article->collectAction();
        else if (auto *photos = qobject_cast<UqPhotoPagesController *>(screen))
            photos->didSelectMiscButton();
        else if (auto *topic = qobject_cast<TopicListViewController *>(screen))
            topic->collectBtn()->click();
        settleScreens();
        backTo(rootNav()->viewControllers().first());
    }

    auto *favourites = pushRegistered<ZorvzixunShoucang>(QStringLiteral("ZorvzixunShoucang"));
    ASSERT_TRUE(favourites);
    ASSERT_EQ(favourites->favInfoArray().size(), 3);
    QList<Row> rows;
    for (int i = 0; i < favourites->favInfoArray().size(); ++i) {
        const CollectItemModel &kept = favourites->favInfoArray()[i];
        rows << Row{IndexPath{0, i}, text(kept.title), !text(kept.picurl).isEmpty() || kept.itemModel.has_value()};
    }
    walk(QStringLiteral("favourites"), favourites, listingOf(favourites->tableView(), favourites, rows));
}

TEST_F(DemoRowsTest, Board)
{
    auto *board = qobject_cast<TipOffViewController *>(
        home()->controllerArray().value(int(home()->segmentTable()->cellDataSource().indexOf(QStringLiteral("岑问")))));
    ASSERT_TRUE(board);
    home()->barSelectedIndexChanged(int(home()->controllerArray().indexOf(board)));
    settleScreens();
    QList<Row> rows;
    for (int i = 0; i < board->itemFrames().size(); ++i)
        rows << Row{IndexPath{0, i}, text(board->itemFrames()[i]->politicsItemModel()->title)};
    walk(QStringLiteral("board home"), rootNav()->topViewController(), listingOf(board->table_view(), board, rows));

    auto *list = pushRegistered<TipOffListViewController>(QStringLiteral("TipOffListViewController"));
    ASSERT_TRUE(list);
    rows.clear();
    for (int i = 0; i < list->itemFrames().size(); ++i)
        rows << Row{IndexPath{0, i}, text(list->itemFrames()[i]->politicsItemModel()->title)};
    walk(QStringLiteral("board list"), list, listingOf(list->table_view(), list, rows));
}

// The reader's complaint, once sent, is the first of 我的 主题 and opens with whom it is about.
TEST_F(DemoRowsTest, MyItemsAfterASubmission)
{
    auto *screen = ConsultViewController::initWithType(0);
    rootNav()->pushViewController(screen, false);
    settleScreens();
    ComplainView *form = screen->complainView();
    form->titleField()->setText(QStringLiteral("滨海路路灯不亮"));
    form->textView()->setPlainText(QStringLiteral("入夜后整条滨海路一片漆黑，行人很不方便。"));
    form->complainField()->setText(QStringLiteral("市政管理处"));
    form->nameField()->setText(QStringLiteral("林晓"));
    form->phoneField()->setText(QStringLiteral("13800001111"));
    screen->publishAction();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        Dispatch::drain();
        return !server->requestsFor(QStringLiteral("addts")).empty();
    }, 30000));
    QTest::qWait(200);
    settleScreens();
    clock.advance(ConsultViewController::CloseDelayMs);
    settleScreens();
    auto *mine = qobject_cast<MyTipOffViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(mine && mine->politicsArray() && !mine->politicsArray()->isEmpty());
    QList<Row> rows;
    for (int i = 0; i < mine->politicsArray()->size(); ++i)
        rows << Row{IndexPath{0, i}, text(mine->politicsArray()->at(i).title)};
    EXPECT_EQ(rows.first().title, QStringLiteral("滨海路路灯不亮"));
    walk(QStringLiteral("我的 主题"), mine, listingOf(mine->table_view(), mine, rows));

    mine->didSelectRow(mine->table_view(), IndexPath{0, 0});
    settleScreens();
    auto *item = qobject_cast<ComplainsNewsDetailsController *>(front());
    ASSERT_TRUE(item && item->details());
    EXPECT_TRUE(text(item->details()->content).contains(QStringLiteral("投诉对象：市政管理处"))) << text(item->details()->content).toStdString();
    // Waiting for moderation, nobody has commented on it yet.
    EXPECT_TRUE(item->details()->cmts.isEmpty());
    EXPECT_EQ(text(item->details()->cmts_num), QStringLiteral("0"));
    shoot(QStringLiteral("demo-my-complaint.png"));
}

TEST_F(DemoRowsTest, PhotoCommunityPostsKeepTheirCounts)
{
    auto *photoHome = qobject_cast<PhotographIndexController *>(
        home()->controllerArray().value(int(home()->segmentTable()->cellDataSource().indexOf(QStringLiteral("光影")))));
    ASSERT_TRUE(photoHome);
    home()->barSelectedIndexChanged(int(home()->controllerArray().indexOf(photoHome)));
    settleScreens();
    for (int channel = 0; channel < photoHome->items().size(); ++channel) {
        photoHome->didSelectRow(photoHome->table_view(), IndexPath{0, channel});
        settleScreens();
        auto *feed = qobject_cast<PhotographListController *>(rootNav()->topViewController());
        if (!feed) { // a channel of links opens its page
            EXPECT_EQ(contentProblem(front(), Row{}), QString()) << text(photoHome->items()[channel].Title).toStdString();
            backTo(rootNav()->viewControllers().first());
            continue;
        }
        // The reader likes the first post that others liked before.
        int liked = 0;
        while (liked < feed->items().size() && TextNumbers::leadingInt(text(feed->items()[liked].support)) <= 0)
            ++liked;
        ASSERT_LT(liked, feed->items().size());
        const qint64 before = TextNumbers::leadingInt(text(feed->items()[liked].support));
        feed->likeRow(liked);
        settleScreens();
        ASSERT_EQ(TextNumbers::leadingInt(text(feed->items()[liked].support)), before + 1);
        QList<Row> rows;
        // What the feed shows before any page is opened: a page hands its counts back to it.
        const QList<PhotographListItem> listed = feed->items();
        for (int i = 0; i < listed.size(); ++i)
            rows << Row{IndexPath{0, i}, text(listed[i].Title), true, false};
        walk(QStringLiteral("photo channel %1").arg(feed->classid), feed, listingOf(feed->table_view(), feed, rows));
        // The like count a post shows in the feed is the one its page shows.
        for (int i = 0; i < listed.size(); ++i) {
            feed->didSelectRow(feed->table_view(), IndexPath{0, i});
            settleScreens();
            if (auto *page = qobject_cast<PhotographNewsDetailsController *>(front()); page && page->details())
                EXPECT_EQ(text(page->details()->support), text(listed[i].support)) << text(listed[i].Title).toStdString();
            backTo(feed);
        }
        backTo(rootNav()->viewControllers().first());
    }
}

} // namespace
