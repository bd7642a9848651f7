// A push names the screen it opens; the screens are the real ones of each area, and each one
// opened from a push closes back to where the reader was.
#include "detail/ColumnNewsDetailsController.h"
#include "home/TopicListViewController.h"
#include "participation/PhotoLiveViewController.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "viewers/InteractionViewController.h"
#include "viewers/UqPhotoPagesController.h"

namespace {

// One row of the routing table: the payload's type value and what the root navigation should
// present for it.
struct RouteCase
{
    // Also the case's suffix in the test name, through the naming lambda at the end of the
    // instantiation.
    const char *name;
    // A QVariant so one table can send the type both as a number and as text; "9" must route like
    // 9, while "news" opens nothing.
    QVariant type;
    const char *opens; // class name; nullptr: nothing
    // True when the presented controller is a NavigationController holding the screen; the class
    // and field checks then look at its top controller.
    bool wrapped;
};

// Each table row runs as its own test with a freshly launched app, so one case's presentation
// never lingers into the next.
class PushRouting : public AppTest, public ::testing::WithParamInterface<RouteCase>
{
};

// Shared by every row: the id goes in as the number 88 but the screens are expected to hold the
// text "88", and the same url feeds both the topic picture and the web page address.
const QVariantMap kBase{{QStringLiteral("id"), 88},
                        {QStringLiteral("classid"), QStringLiteral("12")},
                        {QStringLiteral("url"), QStringLiteral("http://luzhouchenkan.com/p")}};

TEST_P(PushRouting, OpensTheScreenTheTypeNames)
{
    // Only the type differs between rows; it is inserted over the shared payload below.
    const RouteCase &c = GetParam();
    launchToMainScreen();
    QVariantMap payload = kBase;
    payload.insert(QStringLiteral("type"), c.type);
    // The push is handed straight to the delegate, and the presented controller is read back with
    // no clock advance, so the presentation has to be recorded at once.
    delegate->PushToDetailPushPage(payload);
    ViewController *presented = rootNav()->presentedViewController();
    // Rows with no class name expect nothing presented, and stop here since there is nothing to
    // close.
    if (!c.opens) {
        EXPECT_FALSE(presented);
        return;
    }
    ASSERT_TRUE(presented);
    ViewController *screen = presented;
    auto *nav = qobject_cast<NavigationController *>(presented);
    // Checked before unwrapping, so a row expecting a bare screen fails if it arrives inside a
    // navigation controller, and the reverse.
    EXPECT_EQ(nav != nullptr, c.wrapped);
    if (nav)
        screen = nav->topViewController();
    ASSERT_TRUE(screen);
    EXPECT_STREQ(screen->metaObject()->className(), c.opens);

    // Each branch checks that the payload's id, class id or url reached that screen's own fields,
    // and that the screen knows it came from a push: classFrom "1", clickFrom "push" or pushtype
    // "1".
    if (auto *s = qobject_cast<ColumnNewsDetailsController *>(screen)) {
        EXPECT_EQ(s->classid, QStringLiteral("12"));
        EXPECT_EQ(s->newsid, QStringLiteral("88"));
        EXPECT_EQ(s->classFrom, QStringLiteral("1"));
    } else if (auto *s = qobject_cast<TopicListViewController *>(screen)) {
        EXPECT_EQ(s->title(), QStringLiteral("专题"));
        EXPECT_EQ(s->imgurl, QStringLiteral("http://luzhouchenkan.com/p"));
        EXPECT_EQ(s->tid, QStringLiteral("88"));
        EXPECT_EQ(s->classid, QStringLiteral("12"));
        EXPECT_EQ(s->classFrom, QStringLiteral("1"));
    } else if (auto *s = qobject_cast<UqPhotoPagesController *>(screen)) {
        EXPECT_EQ(s->newsid, QStringLiteral("88"));
        EXPECT_EQ(s->classid, QStringLiteral("12"));
        EXPECT_EQ(s->newsItemType, QStringLiteral("0"));
        EXPECT_EQ(s->clickFrom, QStringLiteral("push"));
    } else if (auto *s = qobject_cast<ZaravevViewController *>(screen)) {
        EXPECT_EQ(s->urllink, QStringLiteral("http://luzhouchenkan.com/p"));
        EXPECT_EQ(s->pushtype, QStringLiteral("1"));
    } else if (auto *s = qobject_cast<InteractionViewController *>(screen)) {
        EXPECT_EQ(s->news().newsID, QStringLiteral("88"));
        EXPECT_EQ(s->news().classID, QStringLiteral("12"));
        EXPECT_EQ(s->news().url, QStringLiteral("http://luzhouchenkan.com/p"));
        EXPECT_EQ(s->pushtype, QStringLiteral("1"));
    } else if (auto *s = qobject_cast<PhotoLiveViewController *>(screen)) {
        EXPECT_EQ(s->_classid, QStringLiteral("12"));
        EXPECT_EQ(s->_newsid, QStringLiteral("88"));
        EXPECT_EQ(s->pushtype, QStringLiteral("1"));
    }

    // Its back or close action closes the presentation.
    if (auto *article = qobject_cast<GeneralNewsDetailsController *>(screen))
        article->backHome();
    else if (auto *topic = qobject_cast<TopicListViewController *>(screen))
        topic->Back();
    else if (auto *photos = qobject_cast<UqPhotoPagesController *>(screen))
        photos->didSelectDoneButton();
    else if (auto *vote = qobject_cast<InteractionViewController *>(screen))
        vote->bakcAction();
    else if (auto *titled = qobject_cast<JovNavigationController *>(screen))
        titled->leftAction();
    else if (auto *web = qobject_cast<ZaravevViewController *>(screen))
        web->replyToToolBarAction(ZaravevViewController::CloseTag);
    // Closing slides out on the app clock; advancing by the presentation time lets it finish
    // before the check.
    clock.advance(ViewController::PresentMs);
    EXPECT_FALSE(rootNav()->presentedViewController());
}

// Types 0, 1, 2, 6, 9 and 10 open screens; every other number, a negative one and text that is not
// a number open nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, PushRouting,
    ::testing::Values(RouteCase{"ColumnArticle", 0, "ColumnNewsDetailsController", true},
                      RouteCase{"Topic", 1, "TopicListViewController", true},
                      RouteCase{"PhotoSet", 2, "UqPhotoPagesController", false},
                      RouteCase{"WebPage", 6, "ZaravevViewController", false},
                      RouteCase{"Vote", 9, "InteractionViewController", true},
                      RouteCase{"VoteAsText", QStringLiteral("9"), "InteractionViewController", true},
                      RouteCase{"LiveRoom", 10, "PhotoLiveViewController", false},
                      RouteCase{"Type3", 3, nullptr, false}, RouteCase{"Type4", 4, nullptr, false},
                      RouteCase{"Type5", 5, nullptr, false}, RouteCase{"Type7", 7, nullptr, false},
                      RouteCase{"Type8", 8, nullptr, false}, RouteCase{"Type11", 11, nullptr, false},
                      RouteCase{"Negative", -1, nullptr, false},
                      RouteCase{"TextWithoutNumber", QStringLiteral("news"), nullptr, false}),
    [](const auto &info) { return std::string(info.param.name); });

class PushRoutingTest : public AppTest
{
};

TEST_F(PushRoutingTest, APushWithoutAnIdOpensNoArticle)
{
    launchToMainScreen();
    // Without an id, none of these id-based types presents anything; classid here is sent as a
    // number rather than text.
    for (int type : {0, 1, 2, 9, 10}) {
        delegate->PushToDetailPushPage({{QStringLiteral("type"), type}, {QStringLiteral("classid"), 12}});
        EXPECT_FALSE(rootNav()->presentedViewController()) << type;
    }
    // A web page needs no id.
    delegate->PushToDetailPushPage({{QStringLiteral("type"), 6}, {QStringLiteral("url"), QStringLiteral("http://luzhouchenkan.com/")}});
    // A type-6 push carrying only a url is still presented.
    EXPECT_TRUE(rootNav()->presentedViewController());
}

} // namespace
