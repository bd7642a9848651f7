// Every screen of the walk (EveryScreenWalk.h), at the small and the large phone's size against
// the stand-in server: a label or button whose text has at most four characters (badges, tags,
// counts, button and tab names) shows it whole, never ending in "…" nor cut at an edge, and every
// shown text is in a font of the toolkit's (Fonts: pixel sizes, the CJK fallback). The pages of
// the news home's banner and its photo community column are shot to build/test-output for a look.
#include "e2e/EveryScreenWalk.h"
#include "support/ShortTexts.h"

namespace {

class ShortTextsWhole : public EveryScreenWalk
{
protected:
    void check(const QString &name, QWidget *judged) override
    {
        if (name.startsWith(QLatin1String("news-banner-page-")) || name == QLatin1String("news-photo-column"))
            shoot(QStringLiteral("short-texts-%1-%2.png").arg(name).arg(GetParam().first));
        const QStringList found = shownTextFaults(judged ? judged : delegate->getWindow());
        EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ":\n" << found.join(QStringLiteral("\n")).toStdString();
    }
};

TEST_P(ShortTextsWhole, RegisteredScreens)
{
    walkRegisteredScreens();
}

TEST_P(ShortTextsWhole, MainTabsSideMenuAndPushedScreens)
{
    walkMainTabsSideMenuAndPushedScreens();
}

TEST_P(ShortTextsWhole, ScreensInLaterStates)
{
    walkScreensInLaterStates();
}

INSTANTIATE_TEST_SUITE_P(Windows, ShortTextsWhole, everyScreenWalkSizes(), everyScreenWalkSizeName);

} // namespace
