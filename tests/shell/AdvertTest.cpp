// The launch advert: what each stored advert shows and how it leaves, on the manual clock; the
// fetch of the next advert and the start-up switches against the stand-in server.
#include "platform/controllers/Application.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/PanoramaView.h"
#include "platform/widgets/Screen.h"
#include "shell/AdWebRequest.h"
#include "shell/ShellPictures.h"
#include "shell/ZaravevViewController.h"
#include "ShellTestSupport.h"
#include "support/AppTest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Encodes a solid-colour image as PNG bytes in memory. Each source gets its own colour, so reading
// back one stored pixel tells which picture was kept.
QByteArray pngOf(QColor colour, QSize size = {30, 20})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Keys are Latin-1 and values UTF-8, and every value is a string, as the stored advert keeps even
// adtype, banner and adId.
QVariantMap record(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    QVariantMap out;
    for (const auto &[k, v] : fields)
        out.insert(QString::fromLatin1(k), QString::fromUtf8(v));
    return out;
}

// A full stored picture advert with a web link. Other cases derive from it by overriding one or
// two keys with with().
const QVariantMap kPictureWithLink = record({{"imgUrl", "download.png"}, {"adtype", "0"}, {"movedirect", "0"},
                                             {"pubtime", "2026-12-10"}, {"webUrl", "http://luzhouchenkan.com/ad.html"},
                                             {"adId", "7"}, {"banner", "1"}, {"title", "iphone6"}});

class AdvertTest : public AppTest
{
protected:
    // Writes the record under AdImage and a full-screen 375x667 dark cyan PNG at the stored
    // picture path, so a launch finds both. A failed ASSERT here returns only from this helper,
    // not from the test.
    void store(const QVariantMap &advert)
    {
        Preferences::instance().setValue(QStringLiteral("AdImage"), advert);
        QFile file(AdWebRequest::storedPicturePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(Qt::darkCyan, {375, 667}));
    }
    // Returns null when the root controller is not an ADViewController, so callers assert before
    // use.
    ADViewController *launchAdvert()
    {
        launch();
        return qobject_cast<ADViewController *>(delegate->getWindow()->rootViewController());
    }
};

struct DisplayCase
{
    const char *name;
    QVariantMap advert; // empty: none stored
    int mainScreenAtMs; // -1: not by time
    // Whether a full-view button exists. The corner button is expected visible when this or
    // panorama holds.
    bool viewButton;
    bool panorama;
    bool slogan;
};

class AdvertDisplay : public AdvertTest, public ::testing::WithParamInterface<DisplayCase>
{
};

TEST_P(AdvertDisplay, ShowsTheStoredAdvertAndLeavesOnTime)
{
    const DisplayCase &c = GetParam();
    if (!c.advert.isEmpty())
        store(c.advert);
    ADViewController *advert = launchAdvert();
    ASSERT_TRUE(advert);
    // The corner button shows for a linked picture and for a panorama, which uses it to skip.
    // Other kinds keep it hidden or absent.
    EXPECT_EQ(advert->button() && advert->button()->isVisibleTo(advert->view()), c.viewButton || c.panorama);
    EXPECT_EQ(advert->fullViewButton() != nullptr, c.viewButton);
    EXPECT_EQ(advert->panoramaView() != nullptr, c.panorama);
    EXPECT_EQ(advert->sloganView() != nullptr, c.slogan);

    // A panorama never leaves by time: a whole minute passes with no main screen and no pending
    // timer.
    if (c.mainScreenAtMs < 0) {
        clock.advance(60000);
        EXPECT_FALSE(delegate->isMainScreenBuilt());
        EXPECT_FALSE(advert->isTimerPending());
        return;
    }
    // The boundary is checked exactly. With no record, 3099 ms builds nothing and 3100 ms builds
    // the main screen.
    clock.advance(c.mainScreenAtMs - 1);
    EXPECT_FALSE(delegate->isMainScreenBuilt());
    clock.advance(1);
    EXPECT_TRUE(rootNav());
    // A picture view fades out, with the controller's FadeMs duration and an ease-in-out curve.
    if (ImageView *picture = advert->pictureView()) {
        const auto fade = lastAnimation(picture, "opacity");
        ASSERT_TRUE(fade);
        EXPECT_EQ(fade->durationMs, ADViewController::FadeMs);
        EXPECT_EQ(fade->curve, Animator::Curve::EaseInOut);
    }
}

// base is taken by value, so each call returns a modified copy and kPictureWithLink stays
// unchanged for other cases.
QVariantMap with(QVariantMap base, const char *key, const char *value)
{
    base.insert(QString::fromLatin1(key), QString::fromUtf8(value));
    return base;
}

// With no record, the advert leaves at 3100 ms and shows the strip; a stored picture leaves at
// 4100 ms. A record that stops at pubtime shows neither button nor strip. An empty link shows no
// view button, and the title iphone5 changes nothing. adtype 1 is a panorama. An unknown adtype
// leaves at 3100 ms with no strip. Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, AdvertDisplay,
    ::testing::Values(
        DisplayCase{"NoRecord", {}, 3100, false, false, true},
        DisplayCase{"PictureWithoutLink", record({{"imgUrl", "p"}, {"adtype", "0"}, {"movedirect", "0"}, {"pubtime", "t"}}),
                    4100, false, false, false},
        DisplayCase{"PictureWithLink", kPictureWithLink, 4100, true, false, true},
        DisplayCase{"PictureWithEmptyLink", with(kPictureWithLink, "webUrl", ""), 4100, false, false, true},
        DisplayCase{"StoredIphone5ShowsLikeIphone6", with(with(kPictureWithLink, "title", "iphone5"), "webUrl", ""), 4100,
                    false, false, true},
        DisplayCase{"Panorama", with(kPictureWithLink, "adtype", "1"), -1, false, true, false},
        DisplayCase{"UnknownKindEndsLikeTheStartPicture", with(kPictureWithLink, "adtype", "7"), 3100, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AdvertTest, PictureAndStripFollowTheBanner)
{
    // The slogan picture's own height sets how much of the screen the advert picture may take.
    const int sloganH = ShellPictures::named(QStringLiteral("Slogan")).height();
    store(kPictureWithLink); // banner 1: the picture above the strip
    ADViewController *advert = launchAdvert();
    // With banner 1, the picture fills the screen above the strip, and the strip ends on the last
    // row.
    EXPECT_EQ(advert->pictureView()->geometry(), QRect(0, 0, Screen::width(), Screen::height() - sloganH));
    EXPECT_EQ(advert->sloganView()->geometry().bottom(), Screen::height() - 1);
    EXPECT_EQ(advert->sloganView()->image().toImage(), ShellPictures::named(QStringLiteral("Slogan")).toImage());
    // The corner button sits 88 points from the right edge and 40 down. The full-view button
    // covers the whole view.
    EXPECT_EQ(advert->button()->geometry().topLeft(), QPoint(Screen::width() - 88, 40));
    EXPECT_EQ(advert->fullViewButton()->geometry(), advert->view()->rect());
    EXPECT_EQ(advert->pictureView()->image().toImage().pixelColor(5, 5), QColor(Qt::darkCyan));

    store(with(kPictureWithLink, "banner", "0")); // the whole screen, the other strip over it
    // This controller is built directly, without a launch. view() loads it, so its subviews exist
    // for the checks.
    auto *next = new ADViewController(delegate->getWindow());
    next->view();
    // With banner 0, the picture covers the whole screen and the strip uses the other slogan
    // picture.
    EXPECT_EQ(next->pictureView()->geometry(), Screen::bounds());
    EXPECT_EQ(next->sloganView()->geometry().bottom(), Screen::height() - 1);
    EXPECT_EQ(next->sloganView()->image().toImage(), ShellPictures::named(QStringLiteral("Slogan02")).toImage());
}

TEST_F(AdvertTest, APanoramaPansTheStoredPictureUntilSkipped)
{
    store(with(with(kPictureWithLink, "adtype", "1"), "movedirect", "3"));
    ADViewController *advert = launchAdvert();
    PanoramaView *panorama = advert->panoramaView();
    ASSERT_TRUE(panorama);
    // movedirect 3 is passed straight through as the panorama's direction.
    EXPECT_EQ(panorama->direction(), 3);
    EXPECT_TRUE(panorama->isRunning());
    EXPECT_EQ(panorama->geometry(), advert->view()->rect());
    EXPECT_EQ(panorama->image().toImage().pixelColor(3, 3), QColor(Qt::darkCyan));
    // The skip button stands at x 240 and shows the jump picture.
    EXPECT_EQ(advert->button()->geometry().topLeft(), QPoint(240, 40));
    EXPECT_EQ(advert->button()->image().toImage(), ShellPictures::named(QStringLiteral("jump")).toImage());

    // Skipping builds the main screen without presenting any page.
    advert->button()->click();
    EXPECT_TRUE(rootNav());
    EXPECT_FALSE(rootNav()->presentedViewController()); // no page for a panorama
}

class AdvertLinkTap : public AdvertTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(AdvertLinkTap, EitherButtonOpensTheLinkOverTheMainScreenBuiltOnce)
{
    store(kPictureWithLink);
    ADViewController *advert = launchAdvert();
    // Runs once with the corner button and once with the full-view button, and both must behave
    // alike.
    Button *button = GetParam() ? advert->fullViewButton() : advert->button();
    button->click();
    // A tap cancels the leave timer. It builds the main screen and presents a navigation
    // controller whose top is the link page, with push type 2 and the stored link.
    EXPECT_FALSE(advert->isTimerPending());
    RvNavigationController *nav = rootNav();
    ASSERT_TRUE(nav);
    MainTabViewController *shownTabs = tabs();
    auto *pageNav = qobject_cast<NavigationController *>(nav->presentedViewController());
    ASSERT_TRUE(pageNav);
    auto *page = qobject_cast<ZaravevViewController *>(pageNav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pushtype, QStringLiteral("2"));
    EXPECT_EQ(page->urllink, QStringLiteral("http://luzhouchenkan.com/ad.html"));
    EXPECT_EQ(delegate->navController(), nav); // the main screen's, once it stands
    clock.advance(10000); // the stopped timer does not come back

    // Closing the page leaves the same main screen.
    page->view();
    // The page's view is loaded before its close action is answered. The clock advance lets the
    // dismissal finish, and flushing removes deleted objects. The same root and tabs then remain,
    // and one ClickNewsTab event was counted.
    page->replyToToolBarAction(ZaravevViewController::CloseTag);
    clock.advance(1000);
    flushDeletes();
    EXPECT_EQ(rootNav(), nav);
    EXPECT_EQ(tabs(), shownTabs);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsTab")), 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AdvertLinkTap, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "FullView" : "ViewButton"; });

// The link comes with the advert record from the server: only a web address is a link. Anything
// else shows no view button and a tap opens nothing; the advert ends on its own time.
struct LinkCase
{
    const char *name;
    const char *link;
    // Whether a full-view button exists and onClick presents a page.
    bool opens;
};

class AdvertLinkKind : public AdvertTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(AdvertLinkKind, OnlyAWebAddressIsALink)
{
    const LinkCase &c = GetParam();
    store(with(kPictureWithLink, "webUrl", c.link));
    ADViewController *advert = launchAdvert();
    ASSERT_TRUE(advert);
    EXPECT_EQ(advert->fullViewButton() != nullptr, c.opens);
    // onClick is called directly, so links that show no full-view button are tested too. The timer
    // stays pending only when no page opens.
    advert->onClick();
    EXPECT_EQ(advert->isTimerPending(), !c.opens);
    auto *pageNav = rootNav() ? qobject_cast<NavigationController *>(rootNav()->presentedViewController()) : nullptr;
    EXPECT_EQ(pageNav != nullptr, c.opens);
    if (!c.opens) {
        // Without a usable link, the advert still leaves at its 4100 ms picture time.
        clock.advance(4100);
        EXPECT_TRUE(rootNav()) << "the advert ends as one without a link";
    }
}

// Only the https case opens. File, data, script and relative addresses all show no button and open
// nothing.
INSTANTIATE_TEST_SUITE_P(Table, AdvertLinkKind,
                         ::testing::Values(LinkCase{"Https", "https://web.example/ad.html", true},
                                           LinkCase{"File", "file:///etc/passwd", false},
                                           LinkCase{"Data", "data:text/html,<p>ad</p>", false},
                                           LinkCase{"Script", "javascript:alert(1)", false},
                                           LinkCase{"Relative", "ad.html", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AdvertTest, AfterAReturnTheAdvertNeitherTimesOutNorBuilds)
{
    // The main screen is built first, so the advert stored afterwards appears only as the overlay
    // on return from the background.
    launchToMainScreen();
    RvNavigationController *nav = rootNav();
    store(kPictureWithLink);
    Application::instance().enterBackground();
    Application::instance().enterForeground();
    ADViewController *overlay = delegate->adView();
    ASSERT_TRUE(overlay && overlay->button());
    EXPECT_FALSE(overlay->isTimerPending()); // no 4.1 s timer
    // The click does not rebuild anything: the same root controller stays, and the link page is
    // presented over it.
    overlay->button()->click();
    EXPECT_EQ(rootNav(), nav);
    ASSERT_TRUE(nav->presentedViewController()); // the link still opens
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsTab")), 1);
}

TEST_F(AdvertTest, ALaunchAdvertLeftForTheBackgroundStillLeadsToTheMainScreen)
{
    // A background and foreground return one second in marks backGEnter as 1. The main screen
    // still comes at NoAdvertMs after launch: 1000 + (NoAdvertMs - 1000).
    launch();
    clock.advance(1000);
    Application::instance().enterBackground();
    Application::instance().enterForeground();
    EXPECT_EQ(delegate->backGEnter(), QStringLiteral("1"));
    clock.advance(ADViewController::NoAdvertMs - 1000);
    EXPECT_TRUE(rootNav());
}

// A return while the launch screen still shows or fades lays it over the window again; once that
// cover's time is over the reader sees the main screen alone, nothing of the launch picture or
// its strip left half faded over it.
struct ReturnCase
{
    const char *name;
    QVariantMap advert; // empty: none stored
    // Milliseconds on the clock between the launch and the background and foreground return.
    int returnAtMs;     // after the launch
};

class AdvertReturn : public AdvertTest, public ::testing::WithParamInterface<ReturnCase>
{
};

TEST_P(AdvertReturn, TheCoverLeavesOnlyTheMainScreen)
{
    const ReturnCase &c = GetParam();
    if (!c.advert.isEmpty())
        store(c.advert);
    launch();
    AppWindow *window = delegate->getWindow();
    clock.advance(c.returnAtMs);
    Application::instance().enterBackground();
    Application::instance().enterForeground();
    // After the return, ForegroundAdvertMs passes for the cover to leave, and deferred deletions
    // are flushed before looking at what remains.
    clock.advance(AppDelegate::ForegroundAdvertMs);
    flushDeletes();
    ASSERT_TRUE(rootNav());
    // Class names of every visible direct child of the window other than the main screen's view,
    // so a failure shows what was left over.
    QStringList over;
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(window) && w != rootNav()->view())
            over << QString::fromLatin1(w->metaObject()->className());
    EXPECT_TRUE(over.isEmpty()) << over.join(u' ').toStdString();
    // Where the strip stood, the window shows what the main screen shows.
    const QImage shown = window->grab().toImage();
    const QImage main = rootNav()->view()->grab().toImage();
    // One pixel near the bottom, where the strip stood, and one near the top left must match
    // between the window's grab and the main screen's own grab. Colours are compared by name.
    for (const QPoint p : {QPoint(window->width() / 2, window->height() - 60), QPoint(20, 20)})
        EXPECT_EQ(shown.pixelColor(p).name(), main.pixelColor(p).name()) << p.x() << "," << p.y();
}

// Returns at 1000 ms, 100 ms before the start picture's end, 500 ms into its fade, and one second
// before a picture advert's end.
INSTANTIATE_TEST_SUITE_P(
    Table, AdvertReturn,
    ::testing::Values(ReturnCase{"StartPictureEarly", {}, 1000},
                      ReturnCase{"StartPictureJustBeforeItsEnd", {}, ADViewController::NoAdvertMs - 100},
                      ReturnCase{"StartPictureFading", {}, ADViewController::NoAdvertMs + 500},
                      ReturnCase{"PictureAdvert", kPictureWithLink, ADViewController::PictureAdvertMs - 1000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AdItemTest, TheStoredFormEndsBeforeTheFirstMissingValue)
{
    AdItem item;
    item.imgUrl = QStringLiteral("/d/download.png");
    item.adtype = QStringLiteral("0");
    item.pubtime = QStringLiteral("2026-12-10");
    item.webUrl = QStringLiteral("http://a");
    // The form keeps its fields in a fixed order and stops at the first one not set. movedirect is
    // unset here, so only imgUrl and adtype are kept, though pubtime and webUrl are set.
    EXPECT_EQ(item.encodedItem(), record({{"imgUrl", "/d/download.png"}, {"adtype", "0"}}));
    // Once movedirect is assigned, the form runs on through pubtime and webUrl to five entries.
    item.movedirect = QString(); // empty is a value
    EXPECT_EQ(item.encodedItem().size(), 5);
    // The stored form reads back into an item that encodes identically, and a default item encodes
    // to nothing.
    EXPECT_EQ(AdItem::fromStored(item.encodedItem()).encodedItem(), item.encodedItem());
    EXPECT_TRUE(AdItem().encodedItem().isEmpty());
}

// --- The fetch

class AdvertFetchTest : public ServerTest
{
protected:
    // The screen size is set through a static call, so it is put back to the default after each
    // test.
    void TearDown() override
    {
        Screen::setSize(Screen::Default);
        ServerTest::TearDown();
    }
    void answer(const QJsonObject &reply)
    {
        server().onAction(QStringLiteral("get_index_lbo"), [reply](const RecordedRequest &) { return StandInReply::json(reply); });
    }
    // Serves a solid-colour PNG under /ad/ plus the name and returns its full address. A reply
    // element can point at it, and the stored colour shows which one was kept.
    QString picture(const QString &name, QColor colour)
    {
        const QByteArray png = pngOf(colour);
        server().onPath(QStringLiteral("/ad/") + name, [png](const RecordedRequest &) { return StandInReply::raw(png, "image/png"); });
        return server().baseUrl() + QStringLiteral("/ad/") + name;
    }
    // One reply element: its title is the screen kind it targets. It has type 0, banner 1, direct
    // 2 and the given link.
    QJsonObject element(const char *title, const QString &imageUrl, const char *url = "http://luzhouchenkan.com/a")
    {
        return {{"title", title}, {"ImageUrl", imageUrl}, {"type", "0"}, {"banner", 1}, {"direct", "2"}, {"url", url}};
    }
    QVariantMap stored() const { return Preferences::instance().map(QStringLiteral("AdImage")); }
    QColor storedColour() const { return QImage(AdWebRequest::storedPicturePath()).pixelColor(1, 1); }
    // Tests read the stored record and picture right after this call.
    void fetch() { AdWebRequest::sharedManager().getAdInfoAndImageToLocal(); }
};

TEST_F(AdvertFetchTest, AskesForTheStartUpReplyAndKeepsTheScreensAdvert)
{
    // The default screen is iphone6, so only large.png is downloaded.
    answer({{"statecode", 1}, {"PublishTime", "2026-12-10 08:00"}, {"ID", 301},
            {"data", QJsonArray{element("iphone4", picture("small.png", Qt::red)),
                                element("iphone5", picture("middle.png", Qt::green)),
                                element("iphone6", picture("large.png", Qt::blue))}}});
    fetch();
    const auto requests = server().requestsFor(QStringLiteral("get_index_lbo"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form.value(QStringLiteral("version")), QStringLiteral("3.9"));
    EXPECT_TRUE(server().requestsTo(QStringLiteral("/ad/small.png")).empty());
    EXPECT_TRUE(server().requestsTo(QStringLiteral("/ad/middle.png")).empty()); // never chosen
    // In the stored record, type becomes adtype, direct becomes movedirect, PublishTime becomes
    // pubtime and ID becomes adId. imgUrl is the local file path, and the remote address is kept
    // as imageUrl.
    EXPECT_EQ(stored(), (QVariantMap{{"imgUrl", AdWebRequest::storedPicturePath()}, {"adtype", "0"}, {"movedirect", "2"},
                                     {"pubtime", "2026-12-10 08:00"}, {"webUrl", "http://luzhouchenkan.com/a"},
                                     {"adId", "301"}, {"banner", "1"}, {"title", "iphone6"},
                                     {"imageUrl", server().baseUrl() + "/ad/large.png"}}));
    EXPECT_EQ(storedColour(), QColor(Qt::blue));
}

TEST_F(AdvertFetchTest, AScreen480HighTakesTheSmallPicture)
{
    // A 320x480 screen counts as iphone4, and a 320x568 one as iphone6.
    Screen::setSize({320, 480});
    EXPECT_EQ(AdWebRequest::getPhoneType(), QStringLiteral("iphone4"));
    // The record stops at its first missing value, so the reply carries its time and id.
    answer({{"statecode", 1}, {"PublishTime", "2026-12-10 08:00"}, {"ID", 302},
            {"data", QJsonArray{element("iphone4", picture("small.png", Qt::red)),
                                                  element("iphone6", picture("large.png", Qt::blue))}}});
    fetch();
    EXPECT_TRUE(server().requestsTo(QStringLiteral("/ad/large.png")).empty());
    EXPECT_EQ(stored().value(QStringLiteral("title")).toString(), QStringLiteral("iphone4"));
    EXPECT_EQ(storedColour(), QColor(Qt::red));

    Screen::setSize({320, 568});
    EXPECT_EQ(AdWebRequest::getPhoneType(), QStringLiteral("iphone6"));
}

TEST_F(AdvertFetchTest, EveryMatchIsDownloadedAndTheLastOneWins)
{
    // Two elements for the same screen: both pictures are fetched, and the later element's link
    // and picture are what stays stored.
    answer({{"statecode", 1}, {"PublishTime", "2026-12-10 08:00"}, {"ID", 303},
            {"data", QJsonArray{element("iphone6", picture("one.png", Qt::red), "http://luzhouchenkan.com/1"),
                                                  element("iphone6", picture("two.png", Qt::blue), "http://luzhouchenkan.com/2")}}});
    fetch();
    EXPECT_EQ(server().requestsTo(QStringLiteral("/ad/one.png")).size(), 1u);
    EXPECT_EQ(server().requestsTo(QStringLiteral("/ad/two.png")).size(), 1u);
    EXPECT_EQ(stored().value(QStringLiteral("webUrl")).toString(), QStringLiteral("http://luzhouchenkan.com/2"));
    EXPECT_EQ(storedColour(), QColor(Qt::blue));
}

// The next start shows the stored link over the stored picture: when two elements match, the
// record and the picture both come from the last one, or both stay as they were.
TEST_F(AdvertFetchTest, TheRecordAndItsPictureChangeTogether)
{
    // This path answers 404 with HTML, so any element pointing at it has a failing download.
    server().onPath(QStringLiteral("/ad/gone.png"),
                    [](const RecordedRequest &) { return StandInReply::raw("<html>404</html>", "text/html", 404); });
    const QString gone = server().baseUrl() + QStringLiteral("/ad/gone.png");
    const struct
    {
        const char *name;
        QString firstPicture;
        QString lastPicture;
        bool changes;
    } cases[] = {
        {"LastDownloadFails", picture("red.png", Qt::red), gone, false},
        {"FirstDownloadFails", gone, picture("green.png", Qt::green), true},
    };
    // Each case first stores a blue advert with id 401, then answers with two matching elements.
    // If the last picture fails, record and picture both stay as before. A failing first picture
    // does not stop the last one from replacing both, with id 402 and green.
    for (const auto &c : cases) {
        // The record stops at its first missing value, so the replies carry their time and id.
        answer({{"statecode", 1}, {"PublishTime", "2026-12-10 08:00"}, {"ID", 401},
                {"data", QJsonArray{element("iphone6", picture("old.png", Qt::blue), "http://luzhouchenkan.com/old")}}});
        fetch();
        const QVariantMap before = stored();
        ASSERT_EQ(storedColour(), QColor(Qt::blue));

        answer({{"statecode", 1}, {"PublishTime", "2026-12-11 08:00"}, {"ID", 402},
                {"data", QJsonArray{element("iphone6", c.firstPicture, "http://luzhouchenkan.com/1"),
                                    element("iphone6", c.lastPicture, "http://luzhouchenkan.com/2")}}});
        fetch();
        if (c.changes) {
            EXPECT_EQ(stored().value(QStringLiteral("adId")).toString(), QStringLiteral("402")) << c.name;
            EXPECT_EQ(stored().value(QStringLiteral("webUrl")).toString(), QStringLiteral("http://luzhouchenkan.com/2")) << c.name;
            EXPECT_EQ(stored().value(QStringLiteral("imageUrl")).toString(), c.lastPicture) << c.name;
            EXPECT_EQ(storedColour(), QColor(Qt::green)) << c.name;
        } else {
            EXPECT_EQ(stored(), before) << c.name;
            EXPECT_EQ(storedColour(), QColor(Qt::blue)) << c.name;
        }
        // No half-written picture is left beside the stored one.
        EXPECT_EQ(QDir(QFileInfo(AdWebRequest::storedPicturePath()).absolutePath())
                      .entryList({QStringLiteral("download.png*")}, QDir::Files),
                  QStringList{QStringLiteral("download.png")}) << c.name;
    }
}

TEST_F(AdvertFetchTest, OnlyAWholePictureReplacesTheStoredOne)
{
    // This reply has no time or id, so the stored record is short. It is only compared whole,
    // before and after.
    answer({{"statecode", 1}, {"data", QJsonArray{element("iphone6", picture("good.png", Qt::blue))}}});
    fetch();
    const QVariantMap before = stored();
    ASSERT_EQ(storedColour(), QColor(Qt::blue));

    const struct {
        const char *name;
        StandInReply reply;
    } bad[] = {
        {"NotFound", StandInReply::raw("<html>404</html>", "text/html", 404)},
        {"ServerError", StandInReply::raw(pngOf(Qt::red), "image/png", 500)},
        {"NotAPicture", StandInReply::raw("<html>moved</html>", "text/html", 200)},
    };
    // A 404, a PNG sent with status 500, and HTML sent with status 200 each leave the stored
    // record and the blue picture unchanged.
    for (const auto &b : bad) {
        server().onPath(QStringLiteral("/ad/bad.png"), [reply = b.reply](const RecordedRequest &) { return reply; });
        answer({{"statecode", 1}, {"data", QJsonArray{element("iphone6", server().baseUrl() + "/ad/bad.png", "http://x/")}}});
        fetch();
        EXPECT_EQ(stored(), before) << b.name;
        EXPECT_EQ(storedColour(), QColor(Qt::blue)) << b.name;
    }
}

TEST_F(AdvertFetchTest, SwitchesFollowTheReplyAndSurviveAFailedRequest)
{
    Preferences &prefs = Preferences::instance();
    // No element matches the screen, so no advert is stored. check and share are stored as
    // integers under checkState and shareState, Ishuodong and hdUrl as strings, and the city array
    // as a list.
    answer({{"statecode", 1}, {"check", "1"}, {"share", 1}, {"Ishuodong", "0"}, {"hdUrl", "http://luzhouchenkan.com/hd"},
            {"city", QJsonArray{QJsonObject{{"cityid", "2390"}, {"cityname", "鹭洲"}, {"lbo", "2391"}}}}});
    fetch();
    EXPECT_EQ(prefs.integer(QStringLiteral("checkState")), 1);
    EXPECT_EQ(prefs.integer(QStringLiteral("shareState")), 1);
    EXPECT_EQ(prefs.string(QStringLiteral("ishuodong")), QStringLiteral("0"));
    EXPECT_EQ(prefs.string(QStringLiteral("hdUrl")), QStringLiteral("http://luzhouchenkan.com/hd"));
    EXPECT_EQ(prefs.list(QStringLiteral("citys")).size(), 1);
    EXPECT_FALSE(prefs.contains(QStringLiteral("AdImage"))); // no advert for this screen

    // No reply: everything stays.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::fixed(StandInReply::raw("busy", "text/plain", 503)));
    fetch();
    EXPECT_EQ(prefs.integer(QStringLiteral("shareState")), 1);
    EXPECT_EQ(prefs.list(QStringLiteral("citys")).size(), 1);

    // A reply without a switch removes it.
    server().clearBehaviours();
    // With the failing behaviour cleared, a statecode 0 reply still updates checkState, read back
    // as the string 0, while the switches it lacks are removed.
    answer({{"statecode", 0}, {"check", "0"}});
    fetch();
    EXPECT_EQ(prefs.string(QStringLiteral("checkState")), QStringLiteral("0"));
    for (const char *gone : {"shareState", "citys", "ishuodong", "hdUrl"})
        EXPECT_FALSE(prefs.contains(QString::fromLatin1(gone))) << gone;
}

} // namespace
