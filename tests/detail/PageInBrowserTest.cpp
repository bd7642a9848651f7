#include "DetailPageSupport.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

class RecordingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList console;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        console << message;
    }
};

bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QVariant run(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool finished = false;
    page.runJavaScript(script, [&](const QVariant &v) {
        result = v;
        finished = true;
    });
    waitUntil([&] { return finished; });
    return result;
}

// Stands in for the app's bridge script, which the app injects once the page has loaded.
const char *const kStubBridge = R"JS(
window.__calls = [];
window.QiyuBridge = {
  init: function () {},
  registerHandler: function () {},
  callHandler: function (name, data) { window.__calls.push(name + ':' + data); }
};
var ready = document.createEvent('Events');
ready.initEvent('QiyuBridgeReady', false, false);
document.dispatchEvent(ready);
)JS";

}

// A built page runs its own script and handlers under its policy in the real engine, finds its
// pictures in the app's resources, and refuses handlers it did not write.
TEST(PageInBrowser, OwnCodeRunsAndNothingElseDoes)
{
    FakeLookups lookups;
    auto d = article(QStringLiteral("<p>正文</p><!--IMG#0--><p onclick=\"window.__calls.push('body')\">段落</p>"),
                     {picture(QStringLiteral("qrc:/pictures/bigplaceholder.png"), 300, QStringLiteral("<!--IMG#0-->"))});
    const QString pages[] = {
        HandleNewsDetail::getHTMLDetail(d, {}, {}, std::nullopt, false, 1.2, pageContext(lookups)),
        HandleNewsDetail::getHTMLDetailForPhotograph(&d, true, 1.2, pageContext(lookups)),
    };
    int index = 0;
    for (const QString &html : pages) {
        QWebEngineView view;
        auto *page = new RecordingPage(&view);
        view.setPage(page);
        view.resize(375, 667);
        bool loaded = false, ok = false;
        QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool success) {
            loaded = true;
            ok = success;
        });
        page->setHtml(html, HandleNewsDetail::pageBaseUrl());
        view.show();
        if (!waitUntil([&] { return loaded; }) || !ok)
            GTEST_SKIP() << "the web engine did not start here";

        run(*page, QString::fromUtf8(kStubBridge));
        const QVariant calls = run(*page, QStringLiteral(
            "document.querySelector('img[onclick]').click();"
            "document.querySelector('[onclick=\"onClickShare(2)\"]').click();"
            "document.querySelector('p[onclick], p').click();"
            "JSON.stringify(window.__calls)"));
        EXPECT_EQ(calls.toString(), QStringLiteral("[\"testObjcCallback:0\",\"ShareCallback:2\"]")) << index;

        // The share icon and the article picture come from the app's resources.
        EXPECT_TRUE(waitUntil([&] {
            return run(*page, QStringLiteral("document.querySelector('img[onclick]').naturalWidth")).toInt() == 300;
        })) << index;
        EXPECT_GT(run(*page, QStringLiteral("document.querySelector('img[src=\"sina_icon.png\"]').naturalWidth")).toInt(), 0)
            << index;
        for (const QString &line : page->console)
            EXPECT_FALSE(line.contains(u"Content Security Policy")) << line.toStdString();

        // A handler the page did not bring is refused.
        run(*page, QStringLiteral("var b = document.createElement('button');"
                                  "b.setAttribute('onclick', \"window.__calls.push('injected')\");"
                                  "document.body.appendChild(b); b.click();"));
        EXPECT_EQ(run(*page, QStringLiteral("window.__calls.length")).toInt(), 2);
        EXPECT_TRUE(waitUntil([&] { return page->console.join(u'\n').contains(u"Content Security Policy"); }, 3000));

        if (index == 0) {
            QImage shot = view.grab().toImage();
            shot.save(testOutputPath(QStringLiteral("article-page.png")));
        }
        ++index;
    }
}
