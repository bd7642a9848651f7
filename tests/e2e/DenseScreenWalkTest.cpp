// Every screen of the walk on a screen of more pixels a point (the suite runs this program at 1,
// 1.5, 2 and 3 pixels a point): every picture the app ships or draws comes with the screen's
// pixels, and every view that shows a picture stands where it stands at 1 pixel a point (a denser
// run asks the same walk run at 1 where).
#include "e2e/EveryScreenWalk.h"
#include "platform/core/Preferences.h"
#include "support/DensePictures.h"

#include <QGuiApplication>

namespace {

class DenseScreenWalk : public EveryScreenWalk
{
protected:
    void beforeLaunch() override { DensePictures::sideMenuFooterAsTheServerSays(); }
    void check(const QString &name, QWidget *judged) override
    {
        QWidget *window = delegate->getWindow();
        m_thin += DensePictures::thinPictures(name, window, judged);
        m_places += DensePictures::placesOfPictures(name, window, judged);
    }
    void judge(const char *walk)
    {
        EXPECT_TRUE(m_thin.isEmpty()) << m_thin.join(QLatin1Char('\n')).toStdString();
        DensePictures::keepOrCompare(QStringLiteral("walk-%1").arg(QLatin1String(walk)), m_places);
    }
    void SetUp() override
    {
        EveryScreenWalk::SetUp();
        ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), DensePictures::wantedRatio()) << "the run is not at the ratio it was started for";
    }

private:
    QStringList m_thin, m_places;
};

TEST_P(DenseScreenWalk, RegisteredScreens)
{
    walkRegisteredScreens();
    judge("registered");
}

TEST_P(DenseScreenWalk, MainTabsSideMenuAndPushedScreens)
{
    walkMainTabsSideMenuAndPushedScreens();
    judge("main");
}

TEST_P(DenseScreenWalk, ScreensInLaterStates)
{
    walkScreensInLaterStates();
    judge("later");
}

INSTANTIATE_TEST_SUITE_P(Large, DenseScreenWalk, ::testing::Values(WindowSize{414, 736}),
                         [](const ::testing::TestParamInfo<WindowSize> &) { return std::string("W414"); });

} // namespace
