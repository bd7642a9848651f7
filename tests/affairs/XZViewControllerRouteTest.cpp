// The leaders' column's own router: votes and articles open their screens with the item's ids;
// partner-channel articles open the red-star screen.
#include "affairs/XZViewController.h"
#include "shell/ClassRegistry.h"
#include "viewers/InteractionViewController.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(XZViewControllerRoute, KindAndParentIdPickTheScreen)
{
    const QVariantMap ids{{"newsid", "71"}, {"classid", "2637"}};
    struct Case {
        const char *isAtlas;
        const char *parentId;
        const char *screen;
        QVariantMap properties;
    } const table[]{
        {"0", "0", "GeneralNewsDetailsController", ids},
        {"0", nullptr, "GeneralNewsDetailsController", ids},
        {"0", "", "GeneralNewsDetailsController", ids},
        {"0", "2847", "VadOvovNewsDetailsController", ids},
        {"", "2847", "VadOvovNewsDetailsController", ids},
        {"9", "2847", "InteractionViewController",
         {{"newsid", "71"}, {"classid", "2637"}, {"shareurl", "http://web.example/vote.html"}}},
        {"2", "0", "", {}},
        {"10", "0", "", {}},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(std::string(c.isAtlas) + "/" + (c.parentId ? c.parentId : "unset"));
        IndexNewsItemModel item;
        item.ID = QStringLiteral("71");
        item.ClassID = QStringLiteral("2637");
        item.Url = QStringLiteral("http://web.example/vote.html");
        item.IsAtlas = QString::fromLatin1(c.isAtlas);
        if (c.parentId)
            item.ParentID = QString::fromLatin1(c.parentId);
        const SkipRoute route = XZViewController::skipRoute(item);
        EXPECT_EQ(route.className, QString::fromLatin1(c.screen));
        EXPECT_EQ(route.properties, c.properties);
        EXPECT_TRUE(route.analyticsEvent.isEmpty());
        EXPECT_TRUE(route.clickTracker.isEmpty());
    }
}

TEST(XZViewControllerRoute, VoteScreenGetsTheItem)
{
    IndexNewsItemModel item;
    item.ID = QStringLiteral("71");
    item.ClassID = QStringLiteral("2637");
    item.Url = QStringLiteral("http://web.example/vote.html");
    item.IsAtlas = QStringLiteral("9");
    std::unique_ptr<ViewController> screen(XZViewController::getSkipClass(item));
    auto *vote = qobject_cast<InteractionViewController *>(screen.get());
    ASSERT_TRUE(vote);
    EXPECT_EQ(vote->newsID(), "71");
    EXPECT_EQ(vote->classID(), "2637");
    EXPECT_EQ(vote->url(), "http://web.example/vote.html");
}

} // namespace
