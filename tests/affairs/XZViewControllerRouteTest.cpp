// The leaders' column's own router: which screen each kind of item opens, with what, and what
// is sent on the way.
#include "affairs/XZViewController.h"
#include "shell/ClassRegistry.h"
#include "viewers/InteractionViewController.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(XZViewControllerRoute, KindAndParentIdPickTheScreen)
{
    // The expected property sets: article screens get newsid and classid, live screens get
    // underscore-prefixed keys, and web screens get titleName and urllink.
    const QVariantMap ids{{"newsid", "71"}, {"classid", "2637"}};
    const QVariantMap live{{"_classid", "2637"}, {"_newsid", "71"}};
    const QVariantMap web{{"titleName", "港区新闻"}, {"urllink", "http://web.example/vote.html"}};
    // A parent of "0", unset or empty leads to the general article screen; any other parent leads
    // to the Vad screen for kinds 0, empty and 8. Kind 2 opens the topic list with tid from the ID
    // and event ClickSpecial, but with IsDirect "1" it opens photo live and sends no event. Kind
    // 11 opens nothing but still sends ClickPolitics, and kind 4 does neither.
    struct Case {
        const char *isAtlas;
        const char *parentId;
        const char *isDirect;
        const char *screen;
        QVariantMap properties;
        const char *event;
    } const table[]{
        {"0", "0", nullptr, "GeneralNewsDetailsController", ids, ""},
        {"0", nullptr, nullptr, "GeneralNewsDetailsController", ids, ""},
        {"0", "", nullptr, "GeneralNewsDetailsController", ids, ""},
        {"0", "2847", nullptr, "VadOvovNewsDetailsController", ids, ""},
        {"", "2847", nullptr, "VadOvovNewsDetailsController", ids, ""},
        {"5", "0", nullptr, "GeneralNewsDetailsController", ids, ""},
        {"8", "2847", nullptr, "VadOvovNewsDetailsController", ids, ""},
        {"1", "2847", nullptr, "UqPhotoPagesController", ids, ""},
        {"2", "0", nullptr, "TopicListViewController", {{"titlename", "港区新闻"}, {"tid", "71"}}, "ClickSpecial"},
        {"3", "0", nullptr, "ZaravevViewController", web, ""},
        {"6", "0", nullptr, "ZaravevViewController", web, ""},
        {"7", "0", nullptr, "ZaravevViewController", web, ""},
        {"9", "2847", nullptr, "InteractionViewController",
         {{"newsid", "71"}, {"classid", "2637"}, {"shareurl", "http://web.example/vote.html"}}, ""},
        {"10", "0", nullptr, "PhotoLiveViewController", live, "ClickLive"},
        {"11", "0", nullptr, "", {}, "ClickPolitics"},
        {"4", "0", nullptr, "", {}, ""},
        {"2", "0", "1", "PhotoLiveViewController", live, ""},
        {"0", "2847", "0", "VadOvovNewsDetailsController", ids, ""},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(std::string(c.isAtlas) + "/" + (c.parentId ? c.parentId : "unset") + "/" +
                     (c.isDirect ? c.isDirect : "unset"));
        IndexNewsItemModel item;
        item.ID = QStringLiteral("71");
        item.ClassID = QStringLiteral("2637");
        item.title = QStringLiteral("港区新闻");
        item.Url = QStringLiteral("http://web.example/vote.html");
        item.IsAtlas = QString::fromLatin1(c.isAtlas);
        // A null entry leaves the field unset, which the table treats apart from an empty string.
        if (c.parentId)
            item.ParentID = QString::fromLatin1(c.parentId);
        if (c.isDirect)
            item.IsDirect = QString::fromLatin1(c.isDirect);
        const SkipRoute route = XZViewController::skipRoute(item);
        EXPECT_EQ(route.className, QString::fromLatin1(c.screen));
        EXPECT_EQ(route.properties, c.properties);
        EXPECT_EQ(route.analyticsEvent, QString::fromLatin1(c.event));
        // No click tracker is set here, so none may come back.
        EXPECT_TRUE(route.clickTracker.isEmpty());
        // Only the photo pages screen carries the list item along.
        EXPECT_EQ(route.listItem.has_value(), route.className == u"UqPhotoPagesController");
    }
}

// A web kind whose address is no web page opens nothing.
TEST(XZViewControllerRoute, WebKindNeedsAWebAddress)
{
    // Covers an empty address, two non-web schemes, and an http scheme with no host.
    for (const char *url : {"", "javascript:alert(1)", "file:///etc/passwd", "http://"}) {
        SCOPED_TRACE(url);
        IndexNewsItemModel item;
        item.IsAtlas = QStringLiteral("6");
        item.Url = QString::fromLatin1(url);
        EXPECT_FALSE(XZViewController::skipRoute(item).opensScreen());
    }
}

// The click report needs 6 characters; it goes out even when nothing opens.
TEST(XZViewControllerRoute, ClickReportFromSixCharacters)
{
    const struct {
        const char *tracker;
        const char *isAtlas;
        bool sent;
    } cases[] = {{"http:", "0", false}, {"ab/cde", "0", true}, {"ab/cde", "4", true}, {"", "0", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tracker) + "/" + c.isAtlas);
        IndexNewsItemModel item;
        item.IsAtlas = QString::fromLatin1(c.isAtlas);
        item.clktracker = QString::fromLatin1(c.tracker);
        const SkipRoute route = XZViewController::skipRoute(item);
        EXPECT_EQ(route.clickTracker, c.sent ? QString::fromLatin1(c.tracker) : QString());
    }
    // With no item there is no screen: a null pointer comes back.
    EXPECT_EQ(XZViewController::getSkipClass(std::nullopt), nullptr);
}

TEST(XZViewControllerRoute, VoteScreenGetsTheItem)
{
    IndexNewsItemModel item;
    item.ID = QStringLiteral("71");
    item.ClassID = QStringLiteral("2637");
    item.Url = QStringLiteral("http://web.example/vote.html");
    item.IsAtlas = QStringLiteral("9");
    // unique_ptr takes ownership of the created screen, so it is deleted when the test ends.
    std::unique_ptr<ViewController> screen(XZViewController::getSkipClass(item));
    auto *vote = qobject_cast<InteractionViewController *>(screen.get());
    ASSERT_TRUE(vote);
    EXPECT_EQ(vote->newsID(), "71");
    EXPECT_EQ(vote->classID(), "2637");
    EXPECT_EQ(vote->url(), "http://web.example/vote.html");
}

} // namespace
