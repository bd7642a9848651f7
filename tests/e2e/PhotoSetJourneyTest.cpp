// A reader opens photo sets the two ways the app offers, against the stand-in server: a photo-set
// row of the news home, and a push of type 2. Each shows its pages with captions, opens its
// comment list and closes back to where it came from.
#include "home/AtlasNewsItemFrame.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Label.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/SegmentTableView.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/Zorvzixunpinglun.h"

namespace {

class PhotoSetJourneyTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
    }
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    // Caption fades run on the app's clock.
    void settleViewer()
    {
        settleWithPictures();
        clock.advance(UqCaptionView::FadeOutMs + UqCaptionView::FadeInMs);
    }
};

TEST_F(PhotoSetJourneyTest, APhotoSetRowOfTheNewsHomeOpensTheViewer)
{
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    clock.advance(HomeViewController::HintMs);
    shownWindow();
    Finger(delegate->getWindow())
        .tap(QPoint(SegmentTableView::ItemWidth + SegmentTableView::ItemWidth / 2, 22), home()->segmentTable());
    settleWithPictures();
    auto *list = qobject_cast<NewsVController *>(home()->controllerArray().value(1));
    ASSERT_TRUE(list);
    int row = -1;
    std::shared_ptr<IndexNewsItemModel> set;
    for (int i = 0; i < list->newsItemFrames().size() && row < 0; ++i)
        if (auto *f = dynamic_cast<AtlasNewsItemFrame *>(list->newsItemFrames()[i].get())) {
            row = i;
            set = f->newsItemModel();
        }
    ASSERT_GE(row, 0) << "no photo-set row in the column";

    ViewController *before = rootNav()->topViewController();
    list->didSelectRow(list->table_view(), IndexPath{0, row});
    // Frame by frame, the window drawn at each, as the reader sees the viewer slide in while its
    // first picture fades in.
    QWidget *window = delegate->getWindow();
    for (int t = 0; t < 1000; t += 16) {
        clock.advance(16);
        Dispatch::drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window->grab();
    }
    settleViewer();
    auto *viewer = qobject_cast<UqPhotoPagesController *>(rootNav()->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->pager()->count(), set->tuji.size());
    EXPECT_EQ(viewer->captionView()->titleLabel()->text(), set->title.value_or(QString()));
    EXPECT_EQ(viewer->captionView()->numberLabel()->text(), QStringLiteral("1/%1").arg(set->tuji.size()));
    EXPECT_EQ(viewer->captionView()->textLabel()->text(), set->tuji[0].Content.value_or(QString()));
    EXPECT_TRUE(viewer->photoViewAt(0)->hasPicture());
    EXPECT_TRUE(viewer->lowerToolbar()->isVisible());
    // The first picture stands in the middle of the window from the start, its caption over it:
    // drawn where it is laid out, its left edge at the window's.
    const QImage shot = shoot(QStringLiteral("photo-set-from-home.png"));
    const auto inWindow = [window](QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(inWindow(viewer->photoViewAt(0)), window->rect());
    const QRect picture = inWindow(viewer->photoViewAt(0)->imageView());
    EXPECT_NEAR(picture.center().x(), window->rect().center().x(), 1);
    ASSERT_EQ(picture.left(), 0);
    for (const int x : {2, 40, picture.right() - 2})
        EXPECT_NE(shot.pixelColor(x, picture.center().y()), QColor(Qt::black)) << "nothing drawn at x " << x;
    EXPECT_TRUE(window->rect().contains(inWindow(viewer->captionView()->titleLabel())));

    // The comment list goes onto the app's navigation, over the viewer.
    viewer->barItem(PhotoBarItem::Kind::CommentList)->click();
    clock.advance(1000);
    settleWithPictures();
    auto *comments = qobject_cast<Zorvzixunpinglun *>(rootNav()->topViewController());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->Id(), set->ID.value_or(QString()));
    EXPECT_FALSE(server->requestsFor(QStringLiteral("get_news_reply")).empty());
    rootNav()->popViewControllerAnimated(false);
    settleWithPictures();

    viewer->didSelectDoneButton();
    clock.advance(1000);
    EXPECT_EQ(rootNav()->topViewController(), before);
}

TEST_F(PhotoSetJourneyTest, APushOfAPhotoSetFillsThePresentedViewer)
{
    const QVariantMap payload{{QStringLiteral("type"), 2}, {QStringLiteral("id"), QStringLiteral("2003")},
                              {QStringLiteral("classid"), QStringLiteral("2")}};
    launchToMainScreen({{AppDelegate::RemoteNotificationKey, payload}});
    settleViewer();
    auto *viewer = qobject_cast<UqPhotoPagesController *>(rootNav()->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->clickFrom, QStringLiteral("push"));
    EXPECT_EQ(viewer->pager()->count(), 3);
    EXPECT_EQ(viewer->captionView()->titleLabel()->text(), QStringLiteral("组图：枫渡老街改造后重新开放"));
    EXPECT_EQ(viewer->captionView()->numberLabel()->text(), QStringLiteral("1/3"));
    shownWindow();
    shoot(QStringLiteral("photo-set-from-push.png"));

    viewer->barItem(PhotoBarItem::Kind::CommentList)->click();
    clock.advance(1000);
    settleWithPictures();
    EXPECT_TRUE(qobject_cast<Zorvzixunpinglun *>(viewer->presentedViewController()));
    viewer->dismissViewController(false);
    viewer->didSelectDoneButton();
    clock.advance(1000);
    EXPECT_FALSE(rootNav()->presentedViewController());
}

} // namespace
