// What a page view does when the renderer of its page ends, beyond the first and second end of a
// shown page (EngineDocumentTest plays those in the real engine): a page loaded again that does
// not show, a new page, a view that never showed one, the notice's reload button.
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/Button.h"
#include "support/UiTest.h"

#include <functional>

namespace {

struct Failures : WebViewDelegate
{
    QStringList errors;
    void didFailLoad(WebView &, const QString &error) override { errors << error; }
};

const QUrl kPage(QStringLiteral("https://www.luzhouchenkan.com/zorv/about.html"));

void showDocument(FakeWebView &view)
{
    view.loadHtml(QStringLiteral("<p>本报讯</p>"), QUrl(QStringLiteral("qrc:/pages/")));
    view.startLoad();
    view.finishLoad();
}

void showOutsidePage(FakeWebView &view) { view.visit(kPage); }

// The view loads its page again, which shows.
void shownAgain(FakeWebView &view)
{
    view.endRenderer();
    view.startLoad();
    view.finishLoad();
}

}

TEST(WebViewRendererEnd, WhatTheViewDoes)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeWebView &)> play;
        int loadsAgain;
        bool documentFailed;
        bool notice;
        QStringList failures;
    };
    const QString failed = QStringLiteral("net::ERR_CONNECTION_REFUSED");
    const Case cases[] = {
        {"a view that never showed a page", [](FakeWebView &v) { v.endRenderer(); v.endRenderer(); }, 0, false, false, {}},
        {"the app's document loaded again, which does not show",
         [&](FakeWebView &v) { showDocument(v); v.endRenderer(); v.startLoad(); v.failLoad(failed); }, 1, true, false, {failed}},
        {"an outside page loaded again, which does not show",
         [&](FakeWebView &v) { showOutsidePage(v); v.endRenderer(); v.startLoad(); v.failLoad(failed); }, 1, false, true, {failed}},
        {"the renderer ends while the page loads again",
         [](FakeWebView &v) { showOutsidePage(v); v.endRenderer(); v.startLoad(); v.endRenderer(); }, 1, false, true,
         {WebView::RendererEndedError}},
        // Each page the app asks for may be loaded again once.
        {"the next document",
         [](FakeWebView &v) { showDocument(v); shownAgain(v); v.endRenderer(); showDocument(v); shownAgain(v); }, 2, false,
         false, {WebView::RendererEndedError}},
        {"an outside page after the notice",
         [](FakeWebView &v) { showOutsidePage(v); shownAgain(v); v.endRenderer(); showOutsidePage(v); shownAgain(v); }, 2,
         false, false, {WebView::RendererEndedError}},
        // The load under way when the renderer ended the second time goes on, and its page shows in a
        // new renderer: it takes the place of what said it could not be shown.
        {"an outside page that loads after its notice",
         [](FakeWebView &v) { showOutsidePage(v); v.endRenderer(); v.startLoad(); v.endRenderer(); v.finishLoad(); }, 1,
         false, false, {WebView::RendererEndedError}},
        {"an outside page whose first load waits, and loads after its notice",
         [](FakeWebView &v) { v.load(kPage); v.startLoad(); v.endRenderer(); v.endRenderer(); v.finishLoad(); }, 1, false,
         false, {WebView::RendererEndedError}},
        {"the app's document that loads after it was said not shown",
         [](FakeWebView &v) { showDocument(v); v.endRenderer(); v.startLoad(); v.endRenderer(); v.finishLoad(); }, 1, false,
         false, {WebView::RendererEndedError}},
        // ... and is still the page that was loaded again once.
        {"a page that loads after its notice, whose renderer ends again",
         [](FakeWebView &v) {
             showOutsidePage(v); v.endRenderer(); v.startLoad(); v.endRenderer(); v.finishLoad(); v.endRenderer();
         }, 1, false, true, {WebView::RendererEndedError, WebView::RendererEndedError}},
        // The reader asks for the page again, as the app does.
        {"the notice's reload button, the page shows",
         [](FakeWebView &v) {
             showOutsidePage(v); shownAgain(v); v.endRenderer();
             ASSERT_TRUE(v.notice());
             v.noticeReloadButton()->click(); v.startLoad(); v.finishLoad();
         }, 2, false, false, {WebView::RendererEndedError}},
        {"the notice's reload button, the renderer ends twice more",
         [](FakeWebView &v) {
             showOutsidePage(v); shownAgain(v); v.endRenderer();
             ASSERT_TRUE(v.notice());
             v.noticeReloadButton()->click(); v.startLoad(); v.finishLoad(); shownAgain(v); v.endRenderer();
         }, 3, false, true, {WebView::RendererEndedError, WebView::RendererEndedError}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(320, 568);
        auto *view = new FakeWebView(&window);
        view->setGeometry(0, 64, 320, 454);
        window.show();
        Failures failures;
        view->setDelegate(&failures);
        c.play(*view);
        EXPECT_EQ(view->loadsAgain(), c.loadsAgain);
        EXPECT_EQ(view->documentFailed(), c.documentFailed);
        EXPECT_EQ(bool(view->notice()), c.notice);
        EXPECT_EQ(failures.errors, c.failures);
        if (view->notice()) {
            // The notice covers the view, and follows it when it changes size.
            EXPECT_EQ(view->notice()->geometry(), view->rect());
            view->resize(320, 504);
            EXPECT_EQ(view->notice()->geometry(), view->rect());
            EXPECT_LE(view->noticeReloadButton()->geometry().bottom(), view->height());
        }
        view->setDelegate(nullptr);
    }
}
