// The favourites list over a store seeded with every kind of favourite: which rows it shows and in
// what order, how each row is laid out, which screen a row opens, deleting and leaving.
#include "DBHelper/NewsDetailCollectDao.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "server/StandInServer.h"
#include "shell/ClassRegistry.h"
#include "support/QtPrinters.h"
#include "support/StandInScreenTest.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/ZorvzixunShoucang.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using Route = ZorvzixunShoucang::Route;

// Builds a favourite the way a stored row looks. A null kind skips the assignment, so newsType
// keeps its default and the "no kind" cases can be tested.
CollectItemModel favourite(const char *kind, const char *classId, const char *newsId, const char *title = "")
{
    CollectItemModel f;
    if (kind)
        f.newsType = QString::fromUtf8(kind);
    f.classidstr = QString::fromUtf8(classId);
    f.newsidstr = QString::fromUtf8(newsId);
    f.title = QString::fromUtf8(title);
    return f;
}

IndexNewsItemModel photoSetOf(const char *id, const char *classId, int pictures)
{
    IndexNewsItemModel set;
    set.ID = QString::fromUtf8(id);
    set.ClassID = QString::fromUtf8(classId);
    for (int i = 0; i < pictures; ++i) {
        IndexAtlasItemModel p;
        p.ImageUrl = QStringLiteral("http://p/%1.jpg").arg(i);
        set.tuji.append(p);
    }
    return set;
}

// Each kind of favourite is routed to its own screen class with the properties that screen reads.
// The photo set is the only case given a non-empty picture list, so it is the only route expected
// to carry the set itself, as the check on photoSet in the loop asserts.
TEST(FavouritesListParts, EachKindOpensItsScreen)
{
    CollectItemModel photoSet = favourite("newspic", "22", "601", "梯田新绿");
    photoSet.itemModel = photoSetOf("601", "22", 2);
    const struct {
        const char *name;
        CollectItemModel favourite;
        QString className;
        QVariantMap properties;
    } cases[] = {
        {"article", favourite("normal", "21", "501"), "ColumnNewsDetailsController",
         {{"newsid", "501"}, {"classid", "21"}, {"newsItemType", qint64(0)}}},
        {"topic article", favourite("topic_news", "21", "502"), "ColumnNewsDetailsController",
         {{"newsid", "502"}, {"classid", "21"}, {"newsItemType", qint64(1)}}},
        {"photo set", photoSet, "UqPhotoPagesController",
         {{"newsid", "601"}, {"classid", "22"}, {"newsItemType", "0"}, {"clickFrom", "collect"}}},
        {"topic", favourite("newstopic", "3001", "", "夜班公交专题"), "TopicListViewController",
         {{"titlename", "夜班公交专题"}, {"tid", "3001"}}},
        {"vote", favourite("newsvote", "23", "701"), "InteractionViewController", {{"newsid", "701"}, {"classid", "23"}}},
        {"live room", favourite("newslive", "24", "801"), "PhotoLiveViewController",
         {{"_classid", "24"}, {"_newsid", "801"}}},
    };
    // SCOPED_TRACE tags every failure inside this iteration with the case name, so a failing kind
    // can be told apart from the others.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Route> route = ZorvzixunShoucang::routeFor(c.favourite);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->className, c.className);
        EXPECT_EQ(route->properties, c.properties);
        // The expected value is true only for the UqPhotoPagesController case, so no other route
        // may carry a photo set.
        EXPECT_EQ(route->photoSet.has_value(), c.className == u"UqPhotoPagesController");
    }
    // A kind with no screen, an empty kind and an absent kind, where favourite() leaves newsType
    // untouched, all give no route at all.
    for (const char *kind : {"netchain", "", static_cast<const char *>(nullptr)})
        EXPECT_FALSE(ZorvzixunShoucang::routeFor(favourite(kind, "1", "2"))) << (kind ? kind : "no kind");
}

// A photo set kept without its pictures opens its viewer from the ids it has, as a push does:
// the viewer fetches the set.
TEST(FavouritesListParts, APhotoSetWithoutItsDetailOpensByItsIds)
{
    // With no list item, or the bare one the store makes of a row kept without its detail.
    CollectItemModel bare = favourite("newspic", "22", "602");
    // Zero pictures makes the bare item, which is set but holds no pictures.
    bare.itemModel = photoSetOf("602", "22", 0);
    for (const CollectItemModel &f : {favourite("newspic", "22", "602"), bare}) {
        // itemModel is tested in a boolean context here, so it is the presence of the item, not
        // its contents, that tells the two traces apart.
        SCOPED_TRACE(f.itemModel ? "bare item" : "no item");
        const std::optional<Route> route = ZorvzixunShoucang::routeFor(f);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->className, QStringLiteral("UqPhotoPagesController"));
        // Neither case carries a set, so the viewer has to fetch it from newsid and classid.
        EXPECT_FALSE(route->photoSet);
        EXPECT_EQ(route->properties, (QVariantMap{{"newsid", "602"}, {"classid", "22"}, {"newsItemType", "0"},
                                                  {"clickFrom", "collect"}}));
    }
}

// The row height and the kind tag depend only on the kind. Only "newspic" is 110 high; every other
// kind, unknown and absent kinds included, is 72. Only topic, live and vote rows have a tag.
TEST(FavouritesListParts, RowLayoutByKind)
{
    const struct {
        const char *kind;
        int height;
        QString tag;
    } cases[] = {
        {"newspic", 110, ""},      {"normal", 72, ""},        {"topic_news", 72, ""}, {"newstopic", 72, "专题"},
        {"newslive", 72, "直播"}, {"newsvote", 72, "投票"}, {"other", 72, ""},     {nullptr, 72, ""},
    };
    for (const auto &c : cases) {
        const CollectItemModel f = favourite(c.kind, "1", "2");
        EXPECT_EQ(ZorvzixunShoucang::heightFor(f), c.height) << (c.kind ? c.kind : "no kind");
        EXPECT_EQ(ZorvzixunShoucang::tagFor(f), c.tag) << (c.kind ? c.kind : "no kind");
    }

    // Thumbnail frames for a photo set at a given screen width. At most three are laid out, all at
    // y 33 and 70 high, so five pictures give three frames.
    const struct {
        int pictures;
        int screenWidth;
        QList<QRect> frames;
    } sets[] = {
        {5, 320, {QRect(10, 33, 96, 70), QRect(112, 33, 96, 70), QRect(214, 33, 96, 70)}},
        {2, 320, {QRect(10, 33, 96, 70), QRect(112, 33, 96, 70)}},
        {0, 320, {}},
        {3, 375, {QRect(10, 33, 115, 70), QRect(131, 33, 115, 70), QRect(252, 33, 115, 70)}}, // wider: no overlap
    };
    // At 320 the frames are 96 wide on a 102 pitch and span x 10 to 309. At 375 they are 115 wide
    // on a 121 pitch and end at 366, still clear of each other.
    for (const auto &s : sets) {
        CollectItemModel f = favourite("newspic", "22", "601");
        f.itemModel = photoSetOf("601", "22", s.pictures);
        EXPECT_EQ(ZorvzixunShoucang::thumbnailFrames(f, s.screenWidth), s.frames) << s.pictures << "@" << s.screenWidth;
    }
    // Only a photo set has thumbnails.
    CollectItemModel article = favourite("normal", "21", "501");
    // The article is given three pictures on purpose: its kind alone must keep it from having
    // thumbnails.
    article.itemModel = photoSetOf("501", "21", 3);
    EXPECT_TRUE(ZorvzixunShoucang::thumbnailFrames(article, 320).isEmpty());
}

class FavouritesListTest : public StandInScreenTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        startStandIn();
        showSmallPhoneNavigation();
    }
    void TearDown() override
    {
        // Queued dispatch work is run out before the UI base and the window are torn down and the
        // server is stopped.
        Dispatch::drain();
        UiTest::TearDown();
        closeSmallPhone();
        stopStandIn();
    }
    // Stores a favourite with a null JSON detail, as a row kept without its detail. The kind is
    // passed for both type arguments, and the picture defaults to empty.
    static void saveBare(const char *kind, const char *classId, const char *newsId, const char *title,
                         const QString &pic = QString())
    {
        NewsDetailCollectDao::saveNewsDetail(QJsonValue(), QString::fromUtf8(classId), QString::fromUtf8(newsId),
                                             QString::fromUtf8(kind), QString::fromUtf8(kind),
                                             QString::fromUtf8(title), pic);
    }
    // Every kind, oldest first, as the screens store them.
    void seed()
    {
        // The first three favourites are kept with full JSON detail, and the photo set carries
        // five pictures. The later ones are bare, so both store paths are listed. Save order fixes
        // the list order: the last saved shows first.
        const QJsonObject article{{"ID", "501"}, {"title", QStringLiteral("滨海路路灯全部修复")},
                                  {"pic", picture("harbor.jpg")}};
        NewsDetailCollectDao::saveNewsDetail(article, "21", "501", "normal", "normal", {}, {});
        const QJsonObject topicArticle{{"ID", "502"}, {"title", QStringLiteral("专题文章：夜班公交线路优化")},
                                       {"pic", picture("bridge.jpg")}};
        NewsDetailCollectDao::saveNewsDetail(topicArticle, "21", "502", "topic_news", "topic_news", {}, {});
        QJsonArray tuji;
        for (const char *p : {"hills.jpg", "tea.jpg", "tide.jpg", "ferry.jpg", "lab.jpg"})
            tuji.append(QJsonObject{{"ImageUrl", picture(p)}});
        const QJsonObject photoSet{{"ID", "601"}, {"ClassID", "22"}, {"title", QStringLiteral("雁岭关梯田新绿")},
                                   {"pic", picture("hills.jpg")}, {"tuji", tuji}};
        NewsDetailCollectDao::saveNewsDetail(photoSet, "22", "601", "newspic", "newspic", {}, {});
        // The topic is stored through its own call with an empty news id, so its row is known only
        // by class id 3001.
        NewsDetailCollectDao::saveTopicNewsDetail(QJsonValue(), QStringLiteral("3001"), QString(), "newstopic",
                                                  "newstopic", QStringLiteral("夜班公交专题"), picture("lantern.jpg"));
        saveBare("newsvote", "23", "701", "你怎么看？桐浦上半年外贸进出口增长");
        saveBare("newslive", "24", "801", "龙舟赛图文直播");
        saveBare("normal", "21", "503", "先收藏后加载的文章");
        saveBare("newspic", "22", "602", "没有图片记录的图集");
        // The external-link kind is stored but has no route, so it is expected never to be listed,
        // giving eight rows out of nine stored.
        saveBare("netchain", "25", "901", "外链不列出");
    }
    ZorvzixunShoucang *openList()
    {
        // The list is wrapped in its own navigation controller and presented modally. The clock is
        // moved past the present animation and replies and pictures are awaited, so the rows are
        // ready when this returns.
        auto *list = new ZorvzixunShoucang;
        nav->presentViewController(new NavigationController(list), true);
        clock.advance(ViewController::PresentMs);
        settle();
        return list;
    }
    // The list opened anew in a window of `size`.
    ZorvzixunShoucang *openListAt(QSize size)
    {
        // The screen size is set, then the window is destroyed and shown again, so the new window
        // is built at that size before the list opens.
        Screen::setSize(size);
        AppWindow::destroy();
        showNavigation();
        return openList();
    }
    // The cell of `row`, scrolled into sight.
    static TableViewCell *rowInSight(TableView *table, int row)
    {
        // The scroll has no animation, and cellForRow can still return null, which callers check.
        table->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
        return table->cellForRow({0, row});
    }
    void settle() { waitForRepliesAndPictures(); }
    static QStringList shownTitles(ZorvzixunShoucang *list)
    {
        QStringList out;
        TableView *table = list->tableView();
        // Every row is scrolled into sight so its cell exists. A row with no cell or no title
        // label shows as "?".
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            TableViewCell *cell = rowInSight(table, row);
            Label *title = cell ? cell->findChild<Label *>(QStringLiteral("title")) : nullptr;
            out << (title ? title->text() : QStringLiteral("?"));
        }
        return out;
    }

};

TEST_F(FavouritesListTest, ShowsEveryReturnableFavouriteNewestFirst)
{
    // Newest first the rows are 602, 503, 801, 701, 3001, 601, 502, 501. The netchain row 901 is
    // left out.
    seed();
    ZorvzixunShoucang *list = openList();
    EXPECT_EQ(shownTitles(list),
              (QStringList{"没有图片记录的图集", "先收藏后加载的文章", "龙舟赛图文直播",
                           "你怎么看？桐浦上半年外贸进出口增长", "夜班公交专题", "雁岭关梯田新绿",
                           "专题文章：夜班公交线路优化", "滨海路路灯全部修复"}));
    TableView *table = list->tableView();
    table->scrollToTop(false);
    QCoreApplication::processEvents();
    // The photo set: 110 high, three of its five pictures; the others 72 with their tags.
    EXPECT_EQ(table->rectForRow({0, 5}).height(), 110);
    EXPECT_EQ(table->rectForRow({0, 0}).height(), 110);
    EXPECT_EQ(table->rectForRow({0, 4}).height(), 72);
    QStringList tags;
    // Rows 0 to 4 are the bare photo set, the bare article, live, vote and topic, hence two empty
    // tags followed by three tags.
    for (int row = 0; row < 5; ++row) {
        Label *tag = table->cellForRow({0, row})->findChild<Label *>(QStringLiteral("tag"));
        tags << (tag ? tag->text() : QString());
    }
    EXPECT_EQ(tags, (QStringList{"", "", "直播", "投票", "专题"}));
    EXPECT_TRUE(table->cellForRow({0, 0})->findChildren<ImageView *>(QStringLiteral("thumbnail")).isEmpty());
    // Row 5, photo set 601, is scrolled to the top and its pictures are awaited. Its five pictures
    // give three thumbnails, sorted by x because child order is not fixed.
    table->scrollToRow({0, 5}, TableView::ScrollPosition::Top, false);
    QCoreApplication::processEvents();
    settle();
    QList<int> xs;
    for (ImageView *thumb : table->cellForRow({0, 5})->findChildren<ImageView *>(QStringLiteral("thumbnail")))
        xs << thumb->x();
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (QList<int>{10, 112, 214}));
    table->scrollToTop(false);
    settle();
    // A screenshot of the list is saved to the test output for inspection.
    AppWindow::instance()->grab().toImage().save(testOutputPath(QStringLiteral("favourites-list.png")));

    // Stored again after removal, a favourite comes first the next time the list opens.
    NewsDetailCollectDao::deleteNewsDetailByClassid(QStringLiteral("21"), QStringLiteral("501"));
    NewsDetailCollectDao::saveNewsDetail(QJsonObject{{"ID", "501"}, {"title", QStringLiteral("滨海路路灯全部修复")}},
                                         "21", "501", "normal", "normal", {}, {});
    list->Back();
    clock.advance(ViewController::PresentMs);
    settle();
    EXPECT_EQ(shownTitles(openList()).value(0), QStringLiteral("滨海路路灯全部修复"));
}

// In the narrow and the wide window every row's title, tag, picture and thumbnails lie inside the
// window and clear of each other.
TEST_F(FavouritesListTest, RowsFitTheNarrowAndTheWideWindow)
{
    seed();
    // Every row is checked at both sizes, each in a freshly built window.
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        TableView *table = openListAt(size)->tableView();
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            TableViewCell *cell = rowInSight(table, row);
            ASSERT_TRUE(cell);
            // The title by where its lines are drawn, the rest by their frames.
            QList<QRect> parts;
            for (const char *name : {"title", "tag", "picture", "thumbnail"})
                for (QWidget *w : cell->findChildren<QWidget *>(QLatin1String(name))) {
                    // Hidden widgets are skipped, such as an absent tag or thumbnails that are not
                    // shown.
                    if (!w->isVisibleTo(cell))
                        continue;
                    QRect at = w->rect();
                    if (auto *title = qobject_cast<Label *>(w); title && qstrcmp(name, "title") == 0) {
                        // Down to the last line's baseline and the little the Chinese glyphs reach below it.
                        const QFontMetrics fm = title->fontMetrics();
                        // The title's box is measured from the wrapped text rather than from the
                        // label frame, so empty space in the label does not count as overlap.
                        at = fm.boundingRect(title->contentsRect(), int(title->alignment()) | Qt::TextWordWrap,
                                             title->text());
                        // The bottom is raised by the font's descent and then lowered 2 pixels, so
                        // it ends just below the last baseline.
                        at.setBottom(at.bottom() - fm.descent() + 2);
                    }
                    // Each box is moved into cell coordinates so the parts can be compared with
                    // each other and with the window edges.
                    parts << at.translated(w->mapTo(cell, QPoint(0, 0)));
                }
            // Each part must lie within 0 and width − 1, and each pair is tested once for
            // intersection.
            for (int i = 0; i < parts.size(); ++i) {
                EXPECT_GE(parts[i].left(), 0) << row;
                EXPECT_LE(parts[i].right(), size.width() - 1) << row;
                for (int j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(parts[i].intersects(parts[j])) << row << ": " << ::testing::PrintToString(parts[i])
                                                                 << " " << ::testing::PrintToString(parts[j]);
            }
        }
        table->scrollToTop(false);
        settle();
        AppWindow::instance()->grab().toImage().save(
            testOutputPath(QStringLiteral("favourites-list-%1.png").arg(size.width())));
    }
}

// The kind tags show their words whole in their 20 x 12 frame at the row's right, in Arial 10
// shrunk to fit, in the narrow and the wide window.
TEST_F(FavouritesListTest, KindTagsShowTheirWordsWholeInTheirFrame)
{
    seed();
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        TableView *table = openListAt(size)->tableView();
        QStringList words;
        // Only rows whose cell has a tag label are checked. The words are gathered in row order,
        // so the live, vote and topic tags come out in that order.
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            TableViewCell *cell = rowInSight(table, row);
            ASSERT_TRUE(cell);
            auto *tag = cell->findChild<Label *>(QStringLiteral("tag"));
            if (!tag)
                continue;
            SCOPED_TRACE(tag->text().toStdString());
            words << tag->shownText();
            // The frame is pinned to the right edge: at a width of 320 it would be x 290 to 309,
            // with y 55 and a size of 20 by 12.
            EXPECT_EQ(tag->geometry(), QRect(size.width() - 30, 55, 20, 12));
            EXPECT_EQ(tag->font().pixelSize(), 10);
            EXPECT_EQ(tag->font().family(), QStringLiteral("Arial"));
            auto *fitted = qobject_cast<FittedLabel *>(tag);
            EXPECT_TRUE(fitted && fitted->adjustsFontSizeToFitWidth()) << "the tag does not shrink to fit";
            if (fitted) {
                // Shrinking to fit may bring the drawn size down from 10, but never below 8.
                EXPECT_LE(fitted->displayedFontSize(), 10);
                EXPECT_GE(fitted->displayedFontSize(), 8);
                EXPECT_EQ(fitted->borderWidth(), 0.5);
            }
        }
        EXPECT_EQ(words, (QStringList{"直播", "投票", "专题"}));
    }
}

TEST_F(FavouritesListTest, AnEmptyStoreGivesAnEmptyList)
{
    // Nothing is seeded, so the store has no favourites and the table has no rows.
    EXPECT_EQ(openList()->tableView()->numberOfRows(0), 0);
}

TEST_F(FavouritesListTest, ARowOpensItsScreenOnTheListsNavigation)
{
    seed();
    // The row numbers follow the newest-first order: 2 is live 801, 3 is vote 701, 4 is topic
    // 3001, 5 is photo set 601, 6 is topic article 502 and 1 is the bare article 503.
    const struct {
        int row;
        const char *className;
        const char *property;
        QVariant value;
    } cases[] = {
        {2, "PhotoLiveViewController", "_newsid", "801"},
        {3, "InteractionViewController", "newsid", "701"},
        {4, "TopicListViewController", "tid", "3001"},
        {5, "UqPhotoPagesController", "clickFrom", "collect"},
        {6, "ColumnNewsDetailsController", "newsItemType", qint64(1)},
        {1, "ColumnNewsDetailsController", "newsid", "503"},
    };
    ZorvzixunShoucang *list = openList();
    auto *nav = list->navigationController();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        // Each row is opened through the list itself. The clock is moved past the slide, then the
        // pushed screen is popped and deleted, so each case starts from the list alone.
        list->openRow(c.row);
        clock.advance(NavigationController::SlideMs);
        settle();
        ViewController *top = nav->topViewController();
        ASSERT_NE(top, list);
        EXPECT_EQ(QString::fromLatin1(top->metaObject()->className()), QString::fromLatin1(c.className));
        EXPECT_EQ(top->property(c.property), c.value);
        nav->popToRootViewControllerAnimated(false);
        settle();
        flushDeletes();
    }
    // The snapshot: a favourite removed meanwhile stays listed.
    NewsDetailCollectDao::deleteNewsDetailByClassid(QStringLiteral("23"), QStringLiteral("701"));
    list->beginAppearanceTransition(true, false);
    list->endAppearanceTransition();
    EXPECT_EQ(list->favInfoArray().size(), 8);
}

// Tapped, a photo set kept without its pictures opens the viewer, which asks for the set by its
// ids and shows it.
TEST_F(FavouritesListTest, APhotoSetWithoutItsDetailFetchesItsSet)
{
    seed();
    QJsonArray tuji;
    for (const char *p : {"hills.jpg", "tea.jpg"})
        tuji.append(QJsonObject{{"ImageUrl", picture(p)}});
    server->onAction(QStringLiteral("get_news_content"), [tuji](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{
            {"statecode", 1},
            {"data", QJsonObject{{"ID", "602"}, {"ClassID", "22"}, {"title", QStringLiteral("没有图片记录的图集")},
                                 {"tuji", tuji}}}});
    });
    ZorvzixunShoucang *list = openList();
    // Requests made while the list loaded are cleared, so only requests made after the tap are
    // checked.
    server->clearRequests();
    list->openRow(0);
    clock.advance(NavigationController::SlideMs);
    settle();
    auto *viewer = qobject_cast<UqPhotoPagesController *>(list->navigationController()->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->clickFrom, QStringLiteral("collect"));
    const auto asked = server->requestsFor(QStringLiteral("get_news_content"));
    ASSERT_FALSE(asked.empty());
    // The request carries the row's ids 602 and 22 as form fields.
    EXPECT_EQ(asked.front().form.value(QStringLiteral("id")), QStringLiteral("602"));
    EXPECT_EQ(asked.front().form.value(QStringLiteral("classid")), QStringLiteral("22"));
    EXPECT_EQ(viewer->pager()->count(), 2);
    // Done goes back to the list, its bar shown again.
    viewer->didSelectDoneButton();
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(list->navigationController()->topViewController(), list);
}

TEST_F(FavouritesListTest, DeleteRemovesEveryFavouriteWithTheRowsIds)
{
    seed();
    // A second vote row with the same ids makes nine listed rows. Deleting one of them must remove
    // both.
    saveBare("newsvote", "23", "701", "同一投票的第二条"); // a duplicate of the vote favourite
    ZorvzixunShoucang *list = openList();
    const struct {
        const char *name;
        const char *title;
        const char *classId;
        const char *newsId;
    } cases[] = {
        {"vote and its duplicate", "同一投票的第二条", "23", "701"},
        {"topic by its id and an empty news id", "夜班公交专题", "3001", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row is looked up by title because the duplicate shifts the row numbers.
        const int row = int(shownTitles(list).indexOf(QString::fromUtf8(c.title)));
        ASSERT_GE(row, 0);
        list->tableView()->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
        QCoreApplication::processEvents();
        // The desktop's swipe-to-delete: a left swipe brings out "删除", a tap on it deletes.
        TableViewCell *cell = list->tableView()->cellForRow({0, row});
        auto *remove = cell->findChild<Button *>(QStringLiteral("delete"));
        ASSERT_TRUE(remove);
        EXPECT_FALSE(remove->isVisibleTo(cell));
        Finger finger(AppWindow::instance());
        // The drag starts 250 by 30 into the cell and moves 120 to the left, which brings out the
        // hidden delete button.
        finger.drag(cell->mapTo(AppWindow::instance(), QPoint(250, 30)), QPoint(-120, 0));
        QCoreApplication::processEvents();
        ASSERT_TRUE(remove->isVisibleTo(cell));
        EXPECT_EQ(remove->title(), QStringLiteral("删除"));
        remove->click();
        QCoreApplication::processEvents();
        // After the tap the title is gone from the table, and the store no longer has an entry for
        // the row's class and news ids. For the topic the news id is empty.
        EXPECT_FALSE(shownTitles(list).contains(QString::fromUtf8(c.title)));
        EXPECT_FALSE(NewsDetailCollectDao::getNewsDetailByClassid(QString::fromUtf8(c.classId),
                                                                  QString::fromUtf8(c.newsId), {}));
    }
    // The original vote title is gone as well, because the delete went by ids. The live row is
    // untouched.
    EXPECT_FALSE(shownTitles(list).contains(QStringLiteral("你怎么看？桐浦上半年外贸进出口增长")));
    EXPECT_TRUE(shownTitles(list).contains(QStringLiteral("龙舟赛图文直播")));
}

TEST_F(FavouritesListTest, BackDismissesTheList)
{
    ZorvzixunShoucang *list = openList();
    // The QPointer becomes null once the list object is deleted, which shows that dismissing the
    // list frees it.
    QPointer<ZorvzixunShoucang> alive(list);
    ASSERT_TRUE(nav->presentedViewController());
    list->backButton()->click();
    // The clock is moved past the dismiss animation and deferred deletes are flushed before
    // checking both the navigation and the pointer.
    clock.advance(ViewController::PresentMs);
    settle();
    flushDeletes();
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_FALSE(alive);
}

}
