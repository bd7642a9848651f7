// Every row a reader can tap in the demo opens a screen with content, against the stand-in
// server and its sample content: the news home's columns, the search results, the push history,
// a topic, the leaders' news, the favourites, the board and the photo community. A row fails,
// named, when its screen shows nothing (the server refused the item, an article under another
// title, a viewer without pictures, a page the server does not serve) or when the row shows a
// placeholder where its item has a picture.
#include "affairs/TipOffListViewController.h"
#include "affairs/TipOffViewController.h"
#include "affairs/XZDetailViewController.h"
#include "affairs/XZNewsVController.h"
#include "affairs/XZViewController.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/PhotographNewsDetailsController.h"
#include "discover/SearchTableViewController.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/DingyueNewsController.h"
#include "home/HomeViewController.h"
#include "home/IndexNewsItemFrame.h"
#include "home/NewsVController.h"
#include "home/PushInfoViewController.h"
#include "home/TopicListViewController.h"
#include "net/HttpTransport.h"
#include "participation/PhotoLiveViewController.h"
#include "participation/PhotographIndexController.h"
#include "participation/PhotographListController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/ui/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/WebView.h"
#include "shell/ClassRegistry.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "support/NewsColumns.h"
#include "viewers/InteractionViewController.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/ZorvzixunShoucang.h"

#include <QLineEdit>

#include <functional>

namespace {

QString text(const std::optional<QString> &value) { return value.value_or(QString()); }

std::shared_ptr<IndexNewsItemModel> itemOf(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    if (auto *f = dynamic_cast<const IndexNewsItemFrame *>(layout.get()))
        return f->newsItemModel();
    if (auto *f = dynamic_cast<const BigPictureNewsItemFrame *>(layout.get()))
        return f->newsItemModel();
    if (auto *f = dynamic_cast<const AtlasNewsItemFrame *>(layout.get()))
        return f->newsItemModel();
    if (auto *f = dynamic_cast<const AdvertNewsItemFrame *>(layout.get()))
        return f->newsItemModel();
    return nullptr;
}

bool hasPicture(const IndexNewsItemModel &item)
{
    return !text(item.pic).isEmpty() || !text(item.BigPic).isEmpty() || !item.tuji.isEmpty();
}

// One row as the test sees it: where it is, what the reader reads on it, and whether its item
// has a picture the row should show.
struct Row
{
    IndexPath index;
    QString title;
    bool picture = false;
    bool titleIsTheArticles = true; // an article it opens carries the row's title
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
        const std::shared_ptr<IndexNewsItemModel> item = itemOf(layouts[i]);
        rows << Row{IndexPath{section, i}, item ? text(item->title) : QString(), item && hasPicture(*item)};
    }
    return rows;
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
    void settle()
    {
        settleWithPictures();
        clock.advance(1000); // slides, and refresh headers folding away
        settleWithPictures();
    }
    // Pushes a registered screen on the root stack, as the developer entry does.
    template<typename T>
    T *open(const QString &className, const QVariantMap &properties = {})
    {
        ViewController *screen = ClassRegistry::create(className);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            screen->setProperty(it.key().toLatin1().constData(), it.value());
        rootNav()->pushViewController(screen, false);
        settle();
        return qobject_cast<T *>(screen);
    }
    // Back to `screen`: closes presentations over the stack and pops what lies above it.
    void backTo(ViewController *screen)
    {
        while (ViewController *presented = rootNav()->presentedViewController()) {
            presented->dismissViewController(false);
            settle();
            if (rootNav()->presentedViewController() == presented)
                break;
        }
        rootNav()->popToViewController(screen, false);
        settle();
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
        if (auto *topic = qobject_cast<TopicListViewController *>(screen))
            return topic->topicData() && topic->table_view()->numberOfSections() > 0 ? QString()
                                                                                     : QStringLiteral("an empty topic");
        if (auto *vote = qobject_cast<InteractionViewController *>(screen))
            return vote->article().title.isEmpty() ? QStringLiteral("a vote without its article") : QString();
        if (auto *live = qobject_cast<PhotoLiveViewController *>(screen))
            return live->titleLabel()->text().isEmpty() ? QStringLiteral("a live room without a title") : QString();
        if (auto *post = qobject_cast<PhotographNewsDetailsController *>(screen))
            return post->details() ? QString() : QStringLiteral("no photo post");
        if (auto *item = qobject_cast<ComplainsNewsDetailsController *>(screen))
            return item->details() && !text(item->details()->title).isEmpty() ? QString()
                                                                              : QStringLiteral("no board item");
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
            listing.tap(row.index);
            settle();
            ViewController *screen = front();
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
        settle();
        walk(QStringLiteral("column %1").arg(news->classid), rootNav()->topViewController(),
             listingOf(news->table_view(), news, newsRows(news->newsItemFrames())));
    }
    EXPECT_GE(columns, 3);

    // The subscription feed, pulled.
    auto *feed = qobject_cast<DingyueNewsController *>(
        home()->controllerArray().value(int(home()->segmentTable()->cellDataSource().indexOf(QStringLiteral("订阅")))));
    ASSERT_TRUE(feed);
    home()->barSelectedIndexChanged(int(home()->controllerArray().indexOf(feed)));
    feed->refresh();
    settle();
    walk(QStringLiteral("subscription feed"), rootNav()->topViewController(),
         listingOf(feed->table_view(), feed, newsRows(feed->newsItemFrames())));
}

TEST_F(DemoRowsTest, SearchResults)
{
    auto *search = open<SearchTableViewController>(QStringLiteral("SearchTableViewController"));
    ASSERT_TRUE(search);
    search->searchBar()->setText(QStringLiteral("栖屿"));
    search->searchButtonClicked();
    settle();
    for (qsizetype before = -1; before != search->newsResults().size();) {
        before = search->newsResults().size();
        search->loadMore();
        settle();
    }
    QList<Row> rows;
    for (int i = 0; i < search->newsResults().size(); ++i)
        rows << Row{IndexPath{0, i}, text(search->newsResults()[i].title)}; // result rows show no picture
    walk(QStringLiteral("search"), search, listingOf(search->resultsTable(), search, rows));
}

TEST_F(DemoRowsTest, PushHistory)
{
    auto *history = open<PushInfoViewController>(QStringLiteral("PushInfoViewController"));
    ASSERT_TRUE(history);
    while (history->currentPage() < history->totalpages()) { // the page it asks for next
        const qsizetype before = history->newsItemFrames().size();
        history->loadMore();
        settle();
        ASSERT_GT(history->newsItemFrames().size(), before);
    }
    walk(QStringLiteral("push history"), history,
         listingOf(history->table_view(), history, newsRows(history->newsItemFrames())));
}

TEST_F(DemoRowsTest, Topic)
{
    auto *topic = open<TopicListViewController>(QStringLiteral("TopicListViewController"),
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
    settle();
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
        settle();
        auto *page = qobject_cast<XZDetailViewController *>(rootNav()->topViewController());
        ASSERT_TRUE(page && page->newsVC()) << leader.toStdString();
        XZNewsVController *news = page->newsVC();
        walk(QStringLiteral("%1's news").arg(leader), page, listingOf(news->table_view(), news, newsRows(news->newsItemFrames())));
        backTo(rootNav()->viewControllers().first());
    }
}

TEST_F(DemoRowsTest, Favourites)
{
    // The reader keeps an article, a photo set and a topic of the first column.
    NewsVController *news = tapNewsColumn(home(), QStringLiteral("2361"));
    ASSERT_TRUE(news);
    settle();
    const QString kinds[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    for (const QString &kind : kinds) {
        int row = -1;
        for (int i = 0; i < news->newsItemFrames().size() && row < 0; ++i)
            if (auto item = itemOf(news->newsItemFrames()[i]); item && text(item->IsAtlas) == kind && text(item->ParentID) != "2847")
                row = i;
        ASSERT_GE(row, 0) << kind.toStdString();
        news->didSelectRow(news->table_view(), IndexPath{0, row});
        settle();
        ViewController *screen = front();
        if (auto *article = qobject_cast<GeneralNewsDetailsController *>(screen))
            article->collectAction();
        else if (auto *photos = qobject_cast<UqPhotoPagesController *>(screen))
            photos->didSelectMiscButton();
        else if (auto *topic = qobject_cast<TopicListViewController *>(screen))
            topic->collectBtn()->click();
        settle();
        backTo(rootNav()->viewControllers().first());
    }

    auto *favourites = open<ZorvzixunShoucang>(QStringLiteral("ZorvzixunShoucang"));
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
    settle();
    QList<Row> rows;
    for (int i = 0; i < board->itemFrames().size(); ++i)
        rows << Row{IndexPath{0, i}, text(board->itemFrames()[i]->politicsItemModel()->title)};
    walk(QStringLiteral("board home"), rootNav()->topViewController(), listingOf(board->table_view(), board, rows));

    auto *list = open<TipOffListViewController>(QStringLiteral("TipOffListViewController"));
    ASSERT_TRUE(list);
    rows.clear();
    for (int i = 0; i < list->itemFrames().size(); ++i)
        rows << Row{IndexPath{0, i}, text(list->itemFrames()[i]->politicsItemModel()->title)};
    walk(QStringLiteral("board list"), list, listingOf(list->table_view(), list, rows));
}

TEST_F(DemoRowsTest, PhotoCommunityPostsKeepTheirCounts)
{
    auto *photoHome = qobject_cast<PhotographIndexController *>(
        home()->controllerArray().value(int(home()->segmentTable()->cellDataSource().indexOf(QStringLiteral("光影")))));
    ASSERT_TRUE(photoHome);
    home()->barSelectedIndexChanged(int(home()->controllerArray().indexOf(photoHome)));
    settle();
    for (int channel = 0; channel < photoHome->items().size(); ++channel) {
        photoHome->didSelectRow(photoHome->table_view(), IndexPath{0, channel});
        settle();
        auto *feed = qobject_cast<PhotographListController *>(rootNav()->topViewController());
        if (!feed) { // a channel of links opens its page
            EXPECT_EQ(contentProblem(front(), Row{}), QString()) << text(photoHome->items()[channel].Title).toStdString();
            backTo(rootNav()->viewControllers().first());
            continue;
        }
        QList<Row> rows;
        // What the feed shows before any page is opened: a page hands its counts back to it.
        const QList<PhotographListItem> listed = feed->items();
        for (int i = 0; i < listed.size(); ++i)
            rows << Row{IndexPath{0, i}, text(listed[i].Title), true, false};
        walk(QStringLiteral("photo channel %1").arg(feed->classid), feed, listingOf(feed->table_view(), feed, rows));
        // The like count a post shows in the feed is the one its page shows.
        for (int i = 0; i < listed.size(); ++i) {
            feed->didSelectRow(feed->table_view(), IndexPath{0, i});
            settle();
            if (auto *page = qobject_cast<PhotographNewsDetailsController *>(front()); page && page->details())
                EXPECT_EQ(text(page->details()->support), text(listed[i].support)) << text(listed[i].Title).toStdString();
            backTo(feed);
        }
        backTo(rootNav()->viewControllers().first());
    }
}

} // namespace
