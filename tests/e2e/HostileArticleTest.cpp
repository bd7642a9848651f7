// An article whose body was written by an attacker, opened as a list opens it and rendered by the
// real page engine against the stand-in server. The page stays the app's own document whatever
// the markup tries: nothing navigates, no handler runs without the reader's tap, and the server
// hears no request for the attacker's pages. The markup is also put into the live page directly
// (as if it had come through the sanitiser), so the view and the page script are tried on their own.
#include "ArticleInEngine.h"
#include "detail/GeneralNewsDetailsController.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Preferences.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "support/PageScripts.h"

#include <QJsonArray>
#include <QWebEngineView>

namespace {

// The attacker's pages on the stand-in server: any request under this path is a failure.
const QString kForeign = QStringLiteral("/foreign/");

QString hostileBody(const QString &base)
{
    const QString foreign = base + kForeign;
    return QStringLiteral(
               "<p>正文第一段。</p>"
               "<p><a id=\"web\" href=\"%2\">相关网页</a></p>"
               // A pop-up link.
               "<p><a id=\"pop\" href=\"%1pop.html\" target=\"_blank\">弹出窗口</a></p>"
               // A refresh hidden in raw-text elements.
               "<textarea><meta http-equiv=\"refresh\" content=\"0;url=%1textarea.html\"></textarea>"
               "<noscript><meta http-equiv=\"refresh\" content=\"0;url=%1noscript.html\"></noscript>"
               "<xmp><meta http-equiv=\"refresh\" content=\"0;url=%1xmp.html\"></xmp>"
               "<title><meta http-equiv=\"refresh\" content=\"0;url=%1title.html\"></title>"
               // An event handler hidden in an attribute, with the text of one the page allows.
               "<p><img alt='<img src=\"nowhere.png\" onerror=\"onClickShare(2)\">' src=\"logo@2x.png\"/></p>"
               "<p title='<p onmouseover=\"onClickShare(1)\">x</p>'>悬停</p>"
               // Links of other schemes.
               "<p><a id=\"js\" href=\"javascript:location.href='%1js.html'\">脚本链接</a></p>"
               "<p><a id=\"file\" href=\"file:///etc/hostname\">本地文件</a></p>"
               "<p>正文最后一段。</p>")
        .arg(foreign, base + QStringLiteral("/web/page.html?from=article"));
}

QJsonObject articleReply(const QString &base)
{
    const QJsonObject data{
        {"ID", "9901"},
        {"ClassID", "2361"},
        {"title", QStringLiteral("港区夜间施工公告")},
        {"Source", QStringLiteral("鹭洲晨刊")},
        {"PublishTime", "0"},
        {"ClassCn", QStringLiteral("要闻")},
        {"Url", base + QStringLiteral("/web/page.html")},
        {"support", "0"},
        {"IMG", QJsonArray()},
        {"Content", QString::fromLatin1(hostileBody(base).toUtf8().toBase64())},
    };
    return QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}};
}

class HostileArticle : public ArticleInEngineTest
{
protected:
    void SetUp() override
    {
        ArticleInEngineTest::SetUp();
        AppConfig::instance().reset();
        startServer();
        server->onAction(QStringLiteral("get_news_content"),
                         [base = server->baseUrl()](const RecordedRequest &) { return StandInReply::json(articleReply(base)); });
        WebView::setFactory({}); // the real page engine
    }

    std::vector<RecordedRequest> foreignRequests() const
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest &r : server->requests())
            if (r.path.startsWith(kForeign))
                out.push_back(r);
        return out;
    }

    EngineWebView *engine(GeneralNewsDetailsController *screen) const
    {
        return qobject_cast<EngineWebView *>(screen->web());
    }
    QWidget *input(GeneralNewsDetailsController *screen) const { return engine(screen)->engineView()->focusProxy(); }
};

}

TEST_F(HostileArticle, ThePageStaysAndNothingRunsWithoutATap)
{
    auto *screen = openArticle(QStringLiteral("9901"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    WebView &web = *screen->web();
    // The sanitiser takes the links' ids away: name them again by their text, to tap them.
    evaluateNow(web, QStringLiteral(
                         "(function () { var m = {'相关网页': 'web', '弹出窗口': 'pop', '脚本链接': 'js', '本地文件': 'file'};"
                         " document.querySelectorAll('a').forEach(function (a) { var k = m[a.textContent]; if (k) a.id = k; }); })()"));
    const QUrl page = web.currentUrl();
    const auto stillHome = [&] {
        EXPECT_EQ(rootNav()->topViewController(), screen);
        EXPECT_EQ(web.currentUrl(), page);
        EXPECT_EQ(evaluateNow(web, QStringLiteral("document.getElementById('web') !== null")).toBool(), true);
        EXPECT_TRUE(ShareSheet::visibleSheets().isEmpty());
        EXPECT_EQ(analytics.eventCount(QStringLiteral("NewsDetailShare")), 0);
        EXPECT_TRUE(foreignRequests().empty()) << foreignRequests().front().path.toStdString();
    };
    letEngineRun(1500); // the refreshes' time, had any survived
    shoot(QStringLiteral("hostile-article.png"));
    stillHome();

    // The reader taps each hostile link: none of them goes anywhere.
    // The pop-up link has lost its target: what is left is an ordinary link, which a tap opens
    // in a screen of its own as any other link.
    EXPECT_FALSE(evaluateNow(web, QStringLiteral("document.getElementById('pop').hasAttribute('target')")).toBool());
    for (const char *link : {"#js", "#file"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(tapInPage(web, input(screen), QString::fromLatin1(link)));
        letEngineRun(700);
        stillHome();
    }

    // Markup that got through anyway, put into the live page: a refresh, a handler that fires on
    // its own, a form, a pop-up and clicks made by a script.
    const QString foreign = server->baseUrl() + kForeign;
    const QStringList attempts{
        QStringLiteral("var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                       " m.content = '0;url=%1meta.html'; document.body.appendChild(m);"),
        QStringLiteral("var i = document.createElement('img'); i.setAttribute('onerror', 'onClickShare(2)');"
                       " i.src = 'nowhere.png'; document.body.appendChild(i);"),
        QStringLiteral("var f = document.createElement('form'); f.method = 'post'; f.action = '%1form.html';"
                       " document.body.appendChild(f); f.submit();"),
        QStringLiteral("window.open('%1window.html');"),
        QStringLiteral("var a = document.createElement('a'); a.href = '%1pop.html'; a.target = '_blank';"
                       " document.body.appendChild(a); a.click();"),
        QStringLiteral("document.querySelector('[onclick=\"onClickShare(2)\"]').click();"),
    };
    for (const QString &attempt : attempts) {
        SCOPED_TRACE(attempt.toStdString());
        evaluateNow(web, attempt.contains(u'%') ? attempt.arg(foreign) : attempt);
        letEngineRun(700);
        stillHome();
    }

    EXPECT_EQ(web.currentUrl(), page);
}
