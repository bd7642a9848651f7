// A screen's page kept at the reader's place across its rebuild at another text size: the place
// taken as the change starts comes back once, when the page built anew has loaded; an answer of
// the page that comes after a later take, or after the place was forgotten, is not the place.
#include "detail/PagePlace.h"
#include "platform/pageengine/FakeWebView.h"
#include "support/UiTest.h"

#include <functional>

namespace {

class PagePlaceKeeper : public UiTest
{
};

TEST_F(PagePlaceKeeper, PutsBackTheLastPlaceTakenOnceWhenTheNextPageLoads)
{
    const QVariant first = QVariantList{3, 0.25}, second = QVariantList{7, 0.5};
    using Play = std::function<void(PagePlace::Keeper &, FakeWebView &)>;
    struct Case
    {
        const char *name;
        Play play;
        QVariant restored; // the place the loaded page is put back at; none when invalid
    };
    const Case cases[] = {
        {"taken, then asked back",
         [](PagePlace::Keeper &k, FakeWebView &page) {
             k.take(&page);
             k.restoreOnNextLoad();
         },
         first},
        {"taken, not asked back", [](PagePlace::Keeper &k, FakeWebView &page) { k.take(&page); }, QVariant()},
        {"taken anew while the first answer is on its way",
         [](PagePlace::Keeper &k, FakeWebView &page) {
             page.setHoldResults(true);
             k.take(&page);
             page.setHoldResults(false);
             k.take(&page);
             page.releaseResults(); // the first answer, after the second
             k.restoreOnNextLoad();
         },
         second},
        {"forgotten while the answer is on its way",
         [](PagePlace::Keeper &k, FakeWebView &page) {
             page.setHoldResults(true);
             k.take(&page);
             k.forget();
             page.releaseResults();
             k.restoreOnNextLoad();
         },
         QVariant()},
        {"taken without a page after a place was taken",
         [](PagePlace::Keeper &k, FakeWebView &page) {
             k.take(&page);
             k.take(nullptr);
             k.restoreOnNextLoad();
         },
         QVariant()},
        {"asked back, then taken anew",
         [](PagePlace::Keeper &k, FakeWebView &page) {
             k.take(&page);
             k.restoreOnNextLoad();
             k.take(&page);
         },
         QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWebView page;
        int captures = 0;
        page.setScriptAnswer([&](const QString &script) {
            if (script != PagePlace::captureScript())
                return QVariant();
            return ++captures == 1 ? first : second;
        });
        PagePlace::Keeper keeper;
        c.play(keeper, page);

        page.clearScripts();
        keeper.loadFinished(page);
        const QStringList expected =
            c.restored.isValid() ? QStringList{PagePlace::restoreScript(c.restored)} : QStringList();
        EXPECT_EQ(page.scripts(), expected);
        // The next load (a page of its own) stays at its top.
        page.clearScripts();
        keeper.loadFinished(page);
        EXPECT_EQ(page.scripts(), QStringList());
    }
}

}
