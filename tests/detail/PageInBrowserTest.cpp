// Built pages in the real page engine, connected to the app's script bridge.
#include "DetailPageSupport.h"

#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "support/PageScripts.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QWebEngineView>
#include <QTest>

#include <gtest/gtest.h>

// A built page runs its own script and handlers under its policy, reaches the screen through the
// real bridge on the reader's taps (and on nothing else), finds its pictures in the app's
// resources, and refuses handlers it did not write.
TEST(PageInBrowser, PagesTalkToTheScreenAndRunNothingElse)
{
    FakeLookups lookups;
    const auto d = article(QStringLiteral("<p>正文</p><!--IMG#0--><p onclick=\"window.ran = 1\">段落</p>"),
                           {picture(QStringLiteral("qrc:/pictures/bigplaceholder.png"), 300, QStringLiteral("<!--IMG#0-->"))});
    struct Page { const char *name; QString html; };
    const Page pages[] = {
        {"partner", HandleNewsDetail::getHTMLDetailVadOvovt(d, {}, false, 1.2, pageContext(lookups))},
        {"photo", HandleNewsDetail::getHTMLDetailForPhotograph(&d, true, 1.2, pageContext(lookups))},
    };
    QWidget container;
    container.resize(375, 667);
    auto *view = new EngineWebView(&container);
    view->setGeometry(0, 0, 375, 667);
    container.show();
    struct : WebViewDelegate {
        int finished = 0;
        void didFinishLoad(WebView &) override { ++finished; }
    } screen;
    BridgeCore bridge(*view, &screen);
    QList<std::pair<QString, QJsonValue>> calls;
    for (const char *name : {"testObjcCallback", "ShareCallback", "ZanCallback"}) {
        const QString handler = QString::fromLatin1(name);
        bridge.registerHandler(handler, [&calls, handler](const QJsonValue &data, const BridgeCore::Reply &) {
            calls.append({handler, data});
        });
    }
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        calls.clear();
        const int finishedBefore = screen.finished;
        view->loadHtml(page.html, HandleNewsDetail::pageBaseUrl());
        ASSERT_TRUE(waitForEngine([&] { return screen.finished > finishedBefore && bridge.pageReady(); })
                    && waitForLaidOut(*view))
            << "the web engine did not start";

        QWidget *input = view->engineView()->focusProxy();
        // A script's click is no tap.
        evaluateNow(*view, QStringLiteral("document.querySelector('img[onclick]').click()"));
        letEngineRun(300);
        EXPECT_TRUE(calls.isEmpty());
        // The reply's in-app picture address is taken away, which leaves the picture without a box
        // to tap: give it one.
        evaluateNow(*view, QStringLiteral("document.querySelector('img[onclick]').style.cssText ="
                                          " 'display:block;width:120px;height:80px'"));
        ASSERT_TRUE(tapInPage(*view, input, QStringLiteral("img[onclick]")));
        ASSERT_TRUE(waitForEngine([&] { return calls.size() == 1; }));
        EXPECT_EQ(calls[0].first, QStringLiteral("testObjcCallback"));
        EXPECT_EQ(calls[0].second.toInt(-1), 0);
        ASSERT_TRUE(tapInPage(*view, input, QStringLiteral("[onclick=\"onClickShare(2)\"]")));
        ASSERT_TRUE(waitForEngine([&] { return calls.size() == 2; }));
        EXPECT_EQ(calls[1].first, QStringLiteral("ShareCallback"));
        EXPECT_EQ(calls[1].second.toInt(-1), 2);

        // The screen's answer after a like reaches the page's handler.
        ASSERT_TRUE(tapInPage(*view, input, QStringLiteral("[onclick=\"onClickZan();\"]")));
        ASSERT_TRUE(waitForEngine([&] { return calls.size() == 3; }));
        EXPECT_EQ(calls[2].first, QStringLiteral("ZanCallback"));
        bridge.callHandler(QStringLiteral("zanSucess"), QStringLiteral("8"));
        EXPECT_TRUE(waitForScript(*view, QStringLiteral("document.getElementById('sub_word').textContent"),
                                  QStringLiteral("8")));

        // The page's own pictures come from the app's resources; a picture address from the reply
        // that is not http(s), the app's resources among them, is taken out.
        EXPECT_TRUE(waitForScript(*view, QStringLiteral("document.querySelector('img[onclick]').hasAttribute('src')"), false));
        EXPECT_TRUE(waitForScript(*view, QStringLiteral("document.querySelector('img[src=\"sina_icon.png\"]').naturalWidth > 0"),
                                  true));

        // The body's own handler was taken out, and one added later is refused by the policy.
        EXPECT_FALSE(evaluateNow(*view, QStringLiteral("document.querySelector('p[onclick]') !== null")).toBool());
        evaluateNow(*view, QStringLiteral("var b = document.createElement('button');"
                                          "b.setAttribute('onclick', 'window.ran = 1');"
                                          "document.body.appendChild(b); b.click();"));
        EXPECT_EQ(evaluateNow(*view, QStringLiteral("typeof window.ran")).toString(), QStringLiteral("undefined"));

        waitForPagesDrawn(&container);
        container.grab().toImage().save(testOutputPath(QStringLiteral("article-page-%1.png").arg(QLatin1StringView(page.name))));
    }
}
