// The photo community's home page and a channel's feed against the stand-in server: row sizing,
// paging, likes, values handed back by a post's screen, and the home page's cache and routing.
#include "DBHelper/PhotographDao.h"
#include "home/HomeTestSupport.h"
#include "participation/PhotographIndexController.h"
#include "participation/PhotographListController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "shell/ClassRegistry.h"
#include "ui/HudOverlay.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds one post as the server would send it. Every field except width and height is a string.
// Each key in `extra` replaces the default of the same name, because QJsonObject::insert
// overwrites an existing key. For example, photoPost("1", {{"support", "0"}}) yields a like count
// of "0" instead of the default "3", which is why most rows read "n:3" in `ids`.
QJsonObject photoPost(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject o{{"ID", id}, {"Title", "光影" + id}, {"ClassID", "51"}, {"IsAtlas", "0"}, {"PicUrl", ""},
                  {"width", 1080}, {"height", 720}, {"support", "3"}, {"vhits", "20"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

class PhotographFeedTest : public HomeServerTest
{
protected:
    // Each test starts on a 320 by 568 screen; tests that need another size set it themselves, and
    // TearDown puts back the default.
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Screen::setSize(QSize(320, 568));
    }
    void TearDown() override
    {
        // Both screens are released before the base fixture's own teardown runs, and the screen
        // size is restored only after that.
        feed.reset();
        home.reset();
        HomeServerTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    // `pages[n]` is page n of the channel; a page listed in `failing` is refused.
    void serveFeed(const QList<QJsonArray> &pages, QList<int> failing = {})
    {
        // Registering again replaces the handler, so a test can call serveFeed a second time to
        // change what the channel serves mid-test. The lambda captures copies of `pages` and
        // `failing`, so the caller's lists need not outlive it.
        server().onAction(QStringLiteral("get_cenying_list"), [pages, failing](const RecordedRequest &r) {
            // A missing or non-numeric page field reads as 0 through toInt.
            const int n = r.form.value(QStringLiteral("page")).toInt();
            if (failing.contains(n))
                return StandInReply::refused(QStringLiteral("忙"));
            // QList::value returns an empty array past the end. So serveFeed({}) answers every
            // page with no posts instead of failing.
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", pages.value(n)}}}});
        });
    }
    QStringList askedPages()
    {
        QStringList out;
        for (const RecordedRequest &r : server().requestsFor(QStringLiteral("get_cenying_list")))
            out << r.form.value(QStringLiteral("page"));
        return out;
    }
    PhotographListController *openFeed()
    {
        // Replaces any feed from an earlier call. The channel id and title are set before view(),
        // because view() already asks for page 0; PagingKeepsRowsAndNeverSkips counts that first
        // request.
        feed.reset(new PhotographListController);
        feed->classid = QStringLiteral("51");
        feed->titleName = QStringLiteral("街拍");
        feed->view();
        // Runs the queued work so the first page's answer has been applied when the caller looks
        // at the rows.
        Dispatch::drain();
        return feed.get();
    }
    static QStringList ids(const PhotographListController *f)
    {
        // Gives one "ID:support" string per row, with an absent field written as empty, e.g.
        // "1:3". This lets one comparison check both the order and the like counts.
        QStringList out;
        for (const PhotographListItem &i : f->items())
            out << i.ID.value_or(QString()) + ":" + i.support.value_or(QString());
        return out;
    }
    ScreenPtr<PhotographListController> feed;
    ScreenPtr<PhotographIndexController> home;
};

} // namespace

TEST_F(PhotographFeedTest, RowSizing)
{
    // In every row, the row height is the picture height plus 90, or plus 60 for a short card. The
    // picture width is 20 less than the screen width unless the picture's own pixels divided by
    // the scale are fewer: 1080/3 = 360 on the 414 screen, but 355 on the 375 screen, where 1080/2
    // = 540. The tall picture's height is 0.6 × 667 = 400.2, and its width follows the picture's
    // ratio: 400.2 × 600/3000 = 80.04. With a zero width or height, the height is 300 × 0.75 =
    // 225.
    const struct {
        const char *name;
        double width, height;
        QSizeF screen;
        double scale;
        bool shortCard;
        double d, u, row;
    } cases[] = {
        {"wide picture", 1080, 720, {375, 667}, 2, false, 355, 236.667, 326.667},
        {"larger device scale", 1080, 720, {414, 736}, 3, false, 360, 240, 330},
        {"tall picture is capped", 600, 3000, {375, 667}, 2, false, 80.04, 400.2, 490.2},
        {"short card", 1080, 720, {375, 667}, 2, true, 355, 236.667, 296.667},
        {"no width", 0, 720, {320, 568}, 2, false, 300, 225, 315},
        {"no height", 1080, 0, {320, 568}, 2, true, 300, 225, 285},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = PhotographListController::rowSize(c.width, c.height, c.screen, c.scale, c.shortCard);
        // A tolerance of 0.01 allows for repeating decimals such as 355 × 720/1080 = 236.667.
        EXPECT_NEAR(r.pictureWidth, c.d, 0.01);
        EXPECT_NEAR(r.pictureHeight, c.u, 0.01);
        EXPECT_NEAR(r.rowHeight, c.row, 0.01);
    }
}

// The picture scale is the large phone's 3 on the 414-point screen and 2 on the others, unless
// the setting names one.
TEST_F(PhotographFeedTest, DeviceScaleFollowsTheScreen)
{
    const struct {
        QSize screen;
        QString setting;
        double scale;
    } cases[] = {
        {Screen::Default, QString(), 2}, {Screen::Medium, QString(), 2}, {Screen::Large, QString(), 3},
        {Screen::Large, QStringLiteral("2"), 2}, {Screen::Default, QStringLiteral("3"), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width()) + " " + c.setting.toStdString());
        Screen::setSize(c.screen);
        // An empty setting counts as none, so the scale then comes from the screen size alone.
        AppConfig::instance().setValue(QStringLiteral("PHOTO_FEED_SCALE"), c.setting);
        EXPECT_EQ(PhotographListController::deviceScale(), c.scale);
    }
    // The setting lives in the shared AppConfig instance, so it is cleared here for later tests.
    // The screen size is restored by TearDown.
    AppConfig::instance().setValue(QStringLiteral("PHOTO_FEED_SCALE"), QString());
}

// "没有更多数据" takes the place of any notice before it, with a margin of 10, 150 points below
// the centre, for 1.2 s.
TEST_F(PhotographFeedTest, NoMoreNoticeReplacesEarlierOnesBelowTheCentre)
{
    // Every page is empty, so the pull-up below finds nothing more to show.
    serveFeed({});
    PhotographListController *f = openFeed();
    // An earlier notice is put up first, so the check below can show that the no-more notice
    // replaces it instead of stacking on it.
    HudOverlay::showText(f->view(), PhotographListController::OfflineLikeText, PhotographListController::NoMoreMs);
    f->loadMore();
    Dispatch::drain();
    const auto overlays = HudOverlay::overlaysOn(f->view());
    // Exactly one overlay shows that the earlier notice was removed.
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays[0]->text(), PhotographListController::NoMoreText);
    EXPECT_EQ(overlays[0]->margin(), 10);
    EXPECT_EQ(overlays[0]->yOffset(), 150);
    EXPECT_EQ(overlays[0]->durationMs(), PhotographListController::NoMoreMs);
    // The one-point tolerance absorbs rounding when the overlay is centred in whole pixels.
    EXPECT_NEAR(overlays[0]->geometry().center().y(), f->view()->rect().center().y() + 150, 1);
}

TEST_F(PhotographFeedTest, CardKindAndLikeCount)
{
    const struct {
        const char *isAtlas;
        bool shortCard;
    } kinds[] = {{"0", false}, {"1", true}, {"6", true}, {"7", true}, {"2", false}, {"", false}};
    for (const auto &c : kinds) {
        SCOPED_TRACE(c.isAtlas);
        PhotographListItem item;
        item.IsAtlas = QString::fromLatin1(c.isAtlas);
        EXPECT_EQ(PhotographListController::isShortCard(item), c.shortCard);
    }
    const struct {
        const char *support;
        bool liked;
        const char *shown;
    } counts[] = {{"0", true, "1"}, {"0", false, "0"}, {"7", true, "7"}, {"", false, "0"}};
    for (const auto &c : counts) {
        SCOPED_TRACE(std::string(c.support) + (c.liked ? " liked" : ""));
        PhotographListItem item;
        item.support = QString::fromLatin1(c.support);
        EXPECT_EQ(PhotographListController::likeCountText(item, c.liked), QString::fromLatin1(c.shown));
    }
}

// An empty channel shows nothing and asks page 0 again on a pull-up; a failing pull-up is asked
// again, a failing pull-down keeps the rows.
TEST_F(PhotographFeedTest, PagingKeepsRowsAndNeverSkips)
{
    serveFeed({});
    PhotographListController *f = openFeed();
    EXPECT_TRUE(f->items().isEmpty());
    f->loadMore();
    Dispatch::drain();
    // openFeed asked page 0, and the pull-up on the empty channel asks page 0 again instead of
    // moving on to page 1.
    EXPECT_EQ(askedPages(), (QStringList{"0", "0"}));
    ASSERT_FALSE(HudOverlay::overlaysOn(f->view()).isEmpty());
    // The no-more notice is cleared so that the later steps start without overlays.
    HudOverlay::hideAll(f->view());

    // Page 1 is refused. The refresh loads posts 1 and 2, and the pull-up's failure leaves the
    // page count at 1, so the next pull-up asks page 1 again.
    serveFeed({{photoPost("1"), photoPost("2")}, {photoPost("3")}}, {1});
    f->refresh();
    Dispatch::drain();
    f->loadMore();
    Dispatch::drain();
    EXPECT_EQ(f->currentPage(), 1);
    // The failures are swapped: page 1 now answers while page 0 is refused. The next pull-up
    // brings post 3, and the later refresh fails.
    serveFeed({{photoPost("1"), photoPost("2")}, {photoPost("3")}}, {0});
    f->loadMore();
    Dispatch::drain();
    EXPECT_EQ(ids(f), (QStringList{"1:3", "2:3", "3:3"}));
    f->refresh(); // fails
    Dispatch::drain();
    EXPECT_EQ(ids(f), (QStringList{"1:3", "2:3", "3:3"}));
    // The failed refresh neither drops rows nor resets the page count.
    EXPECT_EQ(f->currentPage(), 2);
    // The grab is saved for a person to look at. The test only checks that the file was written.
    EXPECT_TRUE(f->view()->grab().save(testOutputPath(QStringLiteral("photo-channel-feed.png"))));
}

// Every card's like and comment buttons show their pictures (the like's turns red once liked)
// where they are drawn, inside the button, at the small and the large phone's width.
TEST_F(PhotographFeedTest, LikeAndCommentButtonsShowTheirPictures)
{
    // Post 1 starts with a like count of "0", so its like button can later go from zero to one.
    serveFeed({{photoPost("1", {{"support", "0"}}), photoPost("2")}});
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        // openFeed replaces the previous size's feed, so each width builds its cells anew.
        PhotographListController *f = openFeed();
        ASSERT_EQ(f->items().size(), 2);
        for (int row = 0; row < 2; ++row) {
            TableViewCell *cell = f->table_view()->cellForRow({0, row});
            ASSERT_TRUE(cell);
            auto *like = cell->findChild<Button *>(QStringLiteral("like"));
            auto *comment = cell->findChild<Button *>(QStringLiteral("comment"));
            ASSERT_TRUE(like && comment);
            for (Button *b : {like, comment}) {
                SCOPED_TRACE(b->objectName().toStdString());
                EXPECT_FALSE(b->currentImage().isNull());
                // The picture's rectangle is computed the way the button lays it out. This catches
                // a picture pushed out of the button or squeezed to nothing by the title.
                const QRect picture = b->imageRectForContentRect(b->contentRectForBounds(b->rect()));
                EXPECT_FALSE(picture.isEmpty());
                EXPECT_TRUE(b->rect().contains(picture));
                EXPECT_TRUE(b->isVisibleTo(cell));
            }
            EXPECT_FALSE(like->image(Button::Selected).isNull());
            // The liked picture must differ from the normal one, not just exist.
            EXPECT_NE(like->image(Button::Selected).toImage(), like->image().toImage());
        }
        EXPECT_TRUE(f->view()->grab().save(testOutputPath(QStringLiteral("photo-channel-feed-%1.png").arg(size.width()))));
    }
}

// A like goes to the server once and only when it can be reached; a like that did not go
// through is not shown as done.
TEST_F(PhotographFeedTest, LikesOncePerDevice)
{
    serveFeed({{photoPost("1", {{"support", "0"}}), photoPost("2")}});
    PhotographListController *f = openFeed();
    // While offline, the like is dropped before any request is made, and post 1's count stays at
    // "0".
    goOffline();
    f->likeRow(0);
    Dispatch::drain();
    EXPECT_TRUE(server().requestsFor(QStringLiteral("set_cenying_zan")).empty());
    EXPECT_FALSE(f->isLiked(f->items().at(0)));
    EXPECT_EQ(ids(f), (QStringList{"1:0", "2:3"}));

    // With the probe cleared, the device counts as reachable again, as the one request counted
    // below shows.
    Reachability::setProbe({});
    f->likeRow(0);
    Dispatch::drain();
    // A second like on the same row sends nothing more. The count goes from 0 to 1 once, and the
    // button shows it selected with the title "1".
    f->likeRow(0);
    Dispatch::drain();
    EXPECT_EQ(server().requestsFor(QStringLiteral("set_cenying_zan")).size(), 1u);
    EXPECT_TRUE(f->isLiked(f->items().at(0)));
    EXPECT_EQ(ids(f), (QStringList{"1:1", "2:3"}));
    auto *like = f->table_view()->cellForRow({0, 0})->findChild<Button *>(QStringLiteral("like"));
    ASSERT_TRUE(like);
    EXPECT_TRUE(like->isSelected());
    EXPECT_EQ(like->title(), QStringLiteral("1"));

    // From here the like request is refused. Post 2 then stays unliked with its count of "3"
    // unchanged.
    server().onAction(QStringLiteral("set_cenying_zan"),
                      [](const RecordedRequest &) { return StandInReply::refused(QStringLiteral("忙")); });
    f->likeRow(1);
    Dispatch::drain();
    EXPECT_FALSE(f->isLiked(f->items().at(1)));
    EXPECT_EQ(ids(f), (QStringList{"1:1", "2:3"}));
}

// A post's screen hands back its like count: the first post of that id takes it.
TEST_F(PhotographFeedTest, PassValueUpdatesTheMatchingRow)
{
    // Post 1 appears twice, so the check can show which row the handed-back value reaches.
    serveFeed({{photoPost("1"), photoPost("2"), photoPost("1")}});
    PhotographListController *f = openFeed();
    NewsDetailsModel details;
    details.ID = QStringLiteral("1");
    details.support = QStringLiteral("9");
    f->passValue(details);
    // Only the first row with ID 1 takes the count of 9. The third row keeps its 3.
    EXPECT_EQ(ids(f), (QStringList{"1:9", "2:3", "1:3"}));
    details.ID = QStringLiteral("2");
    f->passValue(details);
    EXPECT_EQ(ids(f), (QStringList{"1:9", "2:9", "1:3"}));
}

// The home page shows its cached channels at once; a failed refresh keeps them; a refresh that
// comes through replaces them.
TEST_F(PhotographFeedTest, HomeShowsCacheThenRefresh)
{
    // The cache is filled before the screen is built, and the refresh is refused, so only cached
    // data can appear.
    PhotographDao::savePhotographIndex(QJsonArray{QJsonObject{{"ID", "1"}, {"Title", "旧频道"}, {"type", "0"}, {"channel", "51"}}});
    server().onAction(QStringLiteral("get_cenying_index"),
                      [](const RecordedRequest &) { return StandInReply::refused(QStringLiteral("忙")); });
    home.reset(new PhotographIndexController);
    home->view();
    // The cached channel is already there before any queued work runs, so the cache is read while
    // the view is built.
    ASSERT_EQ(home->items().size(), 1);
    Dispatch::drain();
    // After the refused refresh has run, the cached row is still there.
    ASSERT_EQ(home->items().size(), 1);
    EXPECT_EQ(home->table_view()->numberOfRows(0), 1);

    server().onAction(QStringLiteral("get_cenying_index"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{
            {"statecode", 1},
            {"data", QJsonArray{QJsonObject{{"ID", "2"}, {"Title", "街拍"}, {"absContent", "城市街头"}, {"type", "0"}, {"channel", "52"}},
                                QJsonObject{{"ID", "3"}, {"Title", "<b>活动</b>"}, {"type", "1"}, {"Url", "https://example.org/a"}}}}});
    });
    home->refresh();
    Dispatch::drain();
    ASSERT_EQ(home->items().size(), 2);
    auto *title = home->table_view()->cellForRow({0, 1})->findChild<QLabel *>(QStringLiteral("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("<b>活动</b>"));
    // Plain-text format means the tags appear as typed instead of turning the title bold.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_TRUE(home->view()->grab().save(testOutputPath(QStringLiteral("photo-home.png"))));
}

TEST_F(PhotographFeedTest, HomeRoutesByType)
{
    const struct {
        const char *type; // nullptr: absent
        const char *screen;
    } cases[] = {{"0", "PhotographListController"}, {"1", "ZaravevViewController"}, {"2", ""}, {nullptr, ""}, {"", ""}, {"0x", "PhotographListController"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type ? c.type : "absent");
        PhotographItem item;
        item.Title = QStringLiteral("街拍");
        item.channel = QStringLiteral("52");
        item.Url = QStringLiteral("https://example.org/a");
        if (c.type)
            item.type = QString::fromLatin1(c.type);
        // The returned screen is owned here and deleted at the end of each pass. A null pointer
        // means the item opens no screen.
        std::unique_ptr<ViewController> screen(PhotographIndexController::screenForItem(item));
        EXPECT_EQ(screen ? QString::fromLatin1(screen->metaObject()->className()) : QString(), QString::fromLatin1(c.screen));
        // A feed opened from the home page takes the item's channel as its id and the item's title
        // as its name.
        if (screen && QString::fromLatin1(c.screen) == u"PhotographListController") {
            EXPECT_EQ(screen->property("classid").toString(), QStringLiteral("52"));
            EXPECT_EQ(screen->property("titleName").toString(), QStringLiteral("街拍"));
        }
    }
}

// The cards' texts are in their sizes as pixels (a phone point is one pixel), in their named
// family: the home's title and summary, the feed's title, view count and like count.
TEST_F(PhotographFeedTest, CardFontsAreTheirSizesInPixels)
{
    // The home shows the one cached channel, because the refresh is refused.
    PhotographDao::savePhotographIndex(QJsonArray{QJsonObject{
        {"ID", "1"}, {"Title", "街拍"}, {"absContent", "城市街头"}, {"type", "0"}, {"channel", "51"}}});
    server().onAction(QStringLiteral("get_cenying_index"),
                      [](const RecordedRequest &) { return StandInReply::refused(QStringLiteral("忙")); });
    home.reset(new PhotographIndexController);
    home->view();
    Dispatch::drain();
    serveFeed({{photoPost("1")}});
    PhotographListController *f = openFeed();
    TableViewCell *channel = home->table_view()->cellForRow({0, 0});
    TableViewCell *post = f->table_view()->cellForRow({0, 0});
    ASSERT_TRUE(channel && post);
    // A missing label yields a default QFont, so the table below can still be built. The failed
    // EXPECT names the label.
    const auto labelFont = [](TableViewCell *cell, const char *name) {
        auto *label = cell->findChild<QLabel *>(QString::fromLatin1(name));
        EXPECT_TRUE(label) << name;
        return label ? label->font() : QFont();
    };
    auto *like = post->findChild<Button *>(QStringLiteral("like"));
    ASSERT_TRUE(like);
    const struct {
        const char *name;
        QFont font;
        int pixels;
        const char *family; // nullptr: the system font
    } cases[] = {
        {"channel title", labelFont(channel, "title"), 16, nullptr},
        {"channel summary", labelFont(channel, "summary"), 11, "Arial"},
        {"post title", labelFont(post, "title"), 13, nullptr},
        {"view count", labelFont(post, "views"), 10, "Arial"},
        {"like count", like->titleFont(), 10, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // QFont::pixelSize is -1 for a font sized in points, so the point size is printed to tell
        // that case apart.
        EXPECT_EQ(c.font.pixelSize(), c.pixels) << "points: " << c.font.pointSizeF();
        // The families are compared with what Fonts builds for the same pixel size, with or
        // without a named family.
        const QFont expected = c.family ? Fonts::named(QString::fromLatin1(c.family), c.pixels) : Fonts::system(c.pixels);
        EXPECT_EQ(c.font.families(), expected.families());
    }
}

// The publish strip opens the publishing form, for this channel, as soon as it is touched.
TEST_F(PhotographFeedTest, PublishStripOpensTheFormOnTouchDown)
{
    serveFeed({{photoPost("1")}});
    const QString form = QStringLiteral("PublishPhotographController");
    // A plain ViewController is registered under the form's name only when no class is registered
    // for it yet, and the instance it makes is remembered in `made`.
    const bool registered = ClassRegistry::contains(form);
    ViewController *made = nullptr;
    if (!registered)
        ClassRegistry::add(form, [&made] { return made = new ViewController; });
    auto *f = new PhotographListController;
    f->classid = QStringLiteral("51");
    f->titleName = QStringLiteral("街拍");
    auto *nav = new NavigationController(f);
    // The navigation view is sized to the current screen and shown, so the publish strip has real
    // geometry to press.
    nav->view()->resize(Screen::size());
    nav->view()->show();
    Dispatch::drain();
    // Only a press is sent. The form has to be on top before the release below.
    QTest::mousePress(f->publishButton(), Qt::LeftButton, {}, f->publishButton()->rect().center());
    // The push animation is finished at once, so topViewController already reports the pushed
    // form.
    Animator::finishAll();
    ViewController *top = nav->topViewController();
    EXPECT_NE(top, f);
    if (top != f) {
        // The top screen is either the registered form class or the instance made by this test's
        // registration.
        EXPECT_EQ(ClassRegistry::classNameOf(top) == form || top == made, true);
        // The form receives the feed's titleName as its column name.
        EXPECT_EQ(top->property("columnName").toString(), QStringLiteral("街拍"));
    }
    QTest::mouseRelease(f->publishButton(), Qt::LeftButton, {}, f->publishButton()->rect().center());
    // The navigation is disposed before it is deleted.
    nav->dispose();
    delete nav;
    // Only a registration this test added is removed, so a class registered elsewhere stays.
    if (!registered)
        ClassRegistry::remove(form);
}

namespace {

// WCAG's relative luminance of an sRGB colour.
double luminance(QColor c)
{
    // Turns one sRGB component in 0 to 1 into linear light before weighting.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1, for equal colours, to 21: white against black gives (1 + 0.05) / (0 +
    // 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The white captions over a channel's picture stay readable on the lightest pictures: the
// ground behind the title and the summary is dark enough for white text, and the text stays
// white.
TEST_F(PhotographFeedTest, HomeCaptionsStayReadableOnLightPictures)
{
    PhotographDao::savePhotographIndex(QJsonArray{QJsonObject{
        {"ID", "1"}, {"Title", "街拍"}, {"absContent", "城市街头"}, {"type", "0"}, {"channel", "51"}}});
    // The refresh is refused, so the cached channel's card is the one measured.
    server().onAction(QStringLiteral("get_cenying_index"),
                      [](const RecordedRequest &) { return StandInReply::refused(QStringLiteral("忙")); });
    const struct {
        const char *name;
        QColor picture;
    } pictures[] = {{"white", Qt::white}, {"pale yellow", QColor(255, 248, 200)}, {"light grey", QColor(225, 225, 225)}};
    for (const QSize screen : {QSize(320, 568), QSize(414, 736)}) {
        Screen::setSize(screen);
        home.reset(new PhotographIndexController);
        // Each width builds a fresh home page sized to that screen, so the card is laid out for
        // the width under test.
        home->view()->resize(screen.width(), screen.height() - 108);
        Dispatch::drain();
        TableViewCell *card = home->table_view()->cellForRow({0, 0});
        ASSERT_TRUE(card);
        auto *picture = card->findChild<ImageView *>(QStringLiteral("picture"));
        auto *title = card->findChild<QLabel *>(QStringLiteral("title"));
        auto *summary = card->findChild<QLabel *>(QStringLiteral("summary"));
        ASSERT_TRUE(picture && title && summary);
        for (const auto &p : pictures) {
            SCOPED_TRACE(testing::Message() << p.name << " at " << screen.width());
            // The picture is replaced by a flat colour of the card picture's size. The grab then
            // shows only what the card draws over it.
            picture->setImage(Images::filled(p.picture, QSize(screen.width(), PhotographIndexController::PictureHeight)));
            const QImage shot = card->grab().toImage();
            for (QLabel *caption : {title, summary}) {
                SCOPED_TRACE(caption->objectName().toStdString());
                const QRect box(caption->mapTo(card, QPoint(0, 0)), caption->size());
                // The right end of the box holds no text of these short captions: the bare ground.
                const QColor ground = shot.pixelColor(box.right() - 4, box.top() + box.height() / 2);
                // On a white picture with no darker ground, the ratio would be 1, so this fails
                // unless the card darkens the area behind the captions.
                EXPECT_GE(contrast(Qt::white, ground), 4.5) << ground.name().toStdString();
                EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
                // The brightest grey in the caption's first 60 columns shows that white text was
                // actually drawn over the ground, not just set in the palette.
                int brightest = 0;
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x < box.left() + 60; ++x)
                        brightest = std::max(brightest, qGray(shot.pixel(x, y)));
                EXPECT_GE(brightest, 240); // the caption is drawn in white over the ground
            }
            // A screenshot is saved only for the white picture. The view is shown for the grab and
            // hidden again for the next pass.
            if (p.picture == QColor(Qt::white)) {
                home->view()->show();
                EXPECT_TRUE(home->view()->grab().save(
                    testOutputPath(QStringLiteral("photo-home-light-%1.png").arg(screen.width()))));
                home->view()->hide();
            }
        }
    }
}
