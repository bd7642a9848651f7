// The notice over an article screen's page: it stands over a page that has no text, and over one
// that did not show until that page shows after all.
#include "detail/BuiltPage.h"
#include "platform/pageengine/FakeWebView.h"
#include "support/UiTest.h"
#include "ui/EaseBlankPageView.h"
#include "ui/ViewCommon.h"

#include <functional>

namespace {

// What the article screens do with their page's loads.
struct ArticleScreenLoads : WebViewDelegate
{
    void didFinishLoad(WebView &web) override { BuiltPage::loadFinished(web); }
    void didFailLoad(WebView &web, const QString &) override { BuiltPage::loadFailed(web); }
};

bool builtPageNotice(WebView &web)
{
    const EaseBlankPageView *page = ViewCommon::blankPageView(&web);
    return page && page->parentWidget() == &web && !page->isHidden();
}

const QString kBuiltArticle = QStringLiteral("<p>本报讯</p>");

}

class BuiltPageNotice : public UiTest
{
};

TEST_F(BuiltPageNotice, StandsUntilThePageShows)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeWebView &)> play;
        bool notice;
    };
    const Case cases[] = {
        {"a page that shows",
         [](FakeWebView &v) { BuiltPage::load(v, kBuiltArticle); v.startLoad(); v.finishLoad(); }, false},
        // The blank document under the notice loads, and the notice stays over it.
        {"a page with no text", [](FakeWebView &v) { BuiltPage::load(v, QString()); v.startLoad(); v.finishLoad(); }, true},
        {"a page whose load failed",
         [](FakeWebView &v) { BuiltPage::load(v, kBuiltArticle); v.startLoad(); v.failLoad(); }, true},
        {"a page whose renderer ended twice as it loaded",
         [](FakeWebView &v) {
             BuiltPage::load(v, kBuiltArticle); v.startLoad(); v.endRenderer(); v.startLoad(); v.endRenderer();
         }, true},
        {"a page whose renderer ended twice as it loaded, which then shows",
         [](FakeWebView &v) {
             BuiltPage::load(v, kBuiltArticle); v.startLoad(); v.endRenderer(); v.startLoad(); v.endRenderer(); v.finishLoad();
         }, false},
        {"a page that failed, then the next one with no text",
         [](FakeWebView &v) {
             BuiltPage::load(v, kBuiltArticle); v.startLoad(); v.failLoad();
             BuiltPage::load(v, QString()); v.startLoad(); v.finishLoad();
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(320, 568);
        FakeWebView web(&window);
        web.setGeometry(window.rect());
        ArticleScreenLoads screen;
        web.setDelegate(&screen);
        c.play(web);
        EXPECT_EQ(builtPageNotice(web), c.notice);
        web.setDelegate(nullptr);
    }
}
