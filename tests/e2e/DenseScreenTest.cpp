// The app on a screen of more pixels a point (the suite runs this program at 1.5, 2 and 3 too):
// every picture the app ships or draws itself comes in the screen's density on the main screens
// (the news home, each tab, the side menu, an article's bar), so its edges stay as sharp as at
// 1 pixel a point, and everything showing a picture stands where it stands at 1 pixel a point
// (a denser run asks the same test run at 1 where). Pictures from the server come as they are and
// are not judged here.
#include "detail/GeneralNewsDetailsController.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/MainTabViewController.h"
#include "shell/QHSliderViewController.h"
#include "support/AppTest.h"
#include "support/DensePictures.h"
#include "support/PhoneSized.h"

#include <QGuiApplication>

namespace {

class DenseScreen : public PhoneSized<AppTest>
{
protected:
    void SetUp() override
    {
        PhoneSized::SetUp();
        startServer();
        for (const char *key : {"isNewsFirstLogin", "ismapFirstLogin"})
            Preferences::instance().setString(QLatin1String(key), QStringLiteral("1"));
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        DensePictures::sideMenuFooterAsTheServerSays();
    }
    QStringList thinPictures(const QString &screen) const
    {
        return DensePictures::thinPictures(screen, delegate->getWindow());
    }
    QStringList placesOfPictures(const QString &screen) const
    {
        return DensePictures::placesOfPictures(screen, delegate->getWindow());
    }
};

TEST_P(DenseScreen, EveryAppPictureOnTheMainScreensHasTheScreensPixels)
{
    ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), DensePictures::wantedRatio()) << "the run is not at the ratio it was started for";
    launchToMainScreen();
    settleScreens();
    shownWindow();
    QStringList thin, places;
    MainTabViewController *tabBar = tabs();
    ASSERT_TRUE(tabBar);
    const char *tabNames[] = {"news home", "digital paper", "services", "discover"};
    for (int tab = 0; tab < 4; ++tab) {
        tabBar->setSelectedIndex(tab);
        settleScreens();
        thin += thinPictures(QLatin1String(tabNames[tab]));
        places += placesOfPictures(QLatin1String(tabNames[tab]));
        if (tab == 0)
            shoot(QStringLiteral("dense-%1-home.png").arg(DensePictures::wantedRatio()));
    }
    tabBar->setSelectedIndex(0);
    settleScreens();
    slider()->showLeftViewController();
    settleScreens();
    thin += thinPictures(QStringLiteral("side menu"));
    places += placesOfPictures(QStringLiteral("side menu"));
    shoot(QStringLiteral("dense-%1-menu.png").arg(DensePictures::wantedRatio()));
    slider()->closeSideBar();
    settleScreens();

    auto *article = pushRegistered<GeneralNewsDetailsController>(
        QStringLiteral("GeneralNewsDetailsController"), {{"newsid", QStringLiteral("2361001")}, {"classid", QStringLiteral("2361")}});
    ASSERT_TRUE(article);
    thin += thinPictures(QStringLiteral("article"));
    places += placesOfPictures(QStringLiteral("article"));
    shoot(QStringLiteral("dense-%1-article.png").arg(DensePictures::wantedRatio()));
    EXPECT_TRUE(thin.isEmpty()) << thin.join(QLatin1Char('\n')).toStdString();

    DensePictures::keepOrCompare(QStringLiteral("main-screens"), places);
}

// The menu icon's bars: at any density each reaches the full dark it is drawn in (#333333), as
// at 1 pixel a point; a picture scaled up smears a bar over more pixels than it is wide and
// never reaches it.
TEST_P(DenseScreen, TheMenuIconsBarsAreFullDarkAndNoWiderThanDrawn)
{
    const qreal ratio = qGuiApp->devicePixelRatio();
    const QPixmap icon = Images::named(QStringLiteral("icon_a1"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(Images::pointSize(icon), QSize(24, 24));
    const QImage pixels = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    // Down the icon's middle column: the rows where a bar is at least half there.
    const int x = pixels.width() / 2;
    int darkest = 255, covered = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb p = pixels.pixel(x, y);
        if (qAlpha(p) >= 128)
            ++covered;
        if (qAlpha(p) == 255)
            darkest = qMin(darkest, qGray(p));
    }
    EXPECT_LE(darkest, 0x33 + 2) << "no bar reaches its full dark";
    // Three bars of 2 points each, in as many rows as the screen has for them.
    EXPECT_LE(covered, qCeil(3 * 2 * ratio) + 3);
    EXPECT_GE(covered, qFloor(3 * 2 * ratio));
}

INSTANTIATE_TEST_SUITE_P(Large, DenseScreen, ::testing::Values(Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

} // namespace
