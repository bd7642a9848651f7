// The app's own documents in the real page engine: served from memory at any size, resolving
// their relative addresses against the base address they were written for, reachable by no
// page, reading no local files, and a document that cannot be shown is known to be so; a page
// whose renderer ends is shown again, or said not to be shown.
#include "platform/pageengine/DocumentScheme.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/widgets/Button.h"
#include "support/PageScripts.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QUrl kBase(QStringLiteral("qrc:/pages/"));

struct Loads : WebViewDelegate
{
    qsizetype started = 0;
    qsizetype finished = 0;
    QStringList failures;
    void didStartLoad(WebView &) override { ++started; }
    void didFinishLoad(WebView &) override { ++finished; }
    void didFailLoad(WebView &, const QString &error) override { failures << error; }
};

class EngineDocument : public ServerTest
{
protected:
    // A view in a phone-sized window, its loads counted; the fixture keeps both.
    EngineWebView *newView()
    {
        auto *window = new QWidget;
        window->resize(320, 568);
        windows.emplace_back(window);
        auto *view = new EngineWebView(window);
        view->setGeometry(window->rect());
        view->setDelegate(loads.emplace_back(std::make_unique<Loads>()).get());
        window->show();
        return view;
    }
    // A new view showing `html` at the pages' base; null when the page engine never finished it.
    EngineWebView *viewShowing(const QString &html)
    {
        EngineWebView *view = newView();
        return loadAndWait(*view, html) ? view : nullptr;
    }
    static Loads &loadsOf(EngineWebView &view) { return *static_cast<Loads *>(view.delegate()); }
    // Loads `html` at `base` and waits for its end; false when it never ended.
    static bool loadAndWait(EngineWebView &view, const QString &html, const QUrl &base = kBase)
    {
        const Loads &loads = loadsOf(view);
        const qsizetype before = loads.finished + loads.failures.size();
        view.loadHtml(html, base);
        return waitForEngine([&] { return loads.finished + loads.failures.size() > before; });
    }
    // The address the engine loads the view's document from.
    static QUrl engineUrl(EngineWebView &view) { return view.engineView()->page()->requestedUrl(); }

    std::vector<std::unique_ptr<Loads>> loads;    // outlive the views,
    std::vector<std::unique_ptr<QWidget>> windows; // which go with their windows first
};

// Chinese text of about `bytes` bytes of UTF-8, in paragraphs.
QString chineseParagraphs(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("<p>%1</p>").arg(QStringLiteral("汐城港区新泊位投入运营，码头作业效率稳步提高。").repeated(4));
    return paragraph.repeated(std::max<qsizetype>(1, bytes / paragraph.toUtf8().size()));
}

}

// The base element goes ahead of everything the document holds, after its document type, so the
// page keeps its mode; without a base the document is served as it is.
TEST(DocumentSchemeText, TheBaseComesFirstAndTheDocumentTypeStays)
{
    const QString base = QStringLiteral("<base href=\"qrc:/pages/\">");
    struct Case { const char *name; QString html; QString served; QUrl at; };
    const Case cases[] = {
        {"document type", "<!DOCTYPE html><html><head></head><body>x</body></html>",
         "<!DOCTYPE html>" + base + "<html><head></head><body>x</body></html>", kBase},
        {"XHTML document type",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x.dtd\">\n<html>",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x.dtd\">\n" + base + "<html>", kBase},
        {"blanks, a comment and a declaration first", "\n <!-- 栖屿 --><?xml version=\"1.0\"?><!doctype html><p>x",
         "\n <!-- 栖屿 --><?xml version=\"1.0\"?><!doctype html>" + base + "<p>x", kBase},
        {"no document type", "<p>正文</p>", base + "<p>正文</p>", kBase},
        {"an unclosed comment", "<!-- x", base + "<!-- x", kBase},
        {"a base that needs escaping", "<p>x", "<base href=\"http://h.cn/?a=1&amp;b=%22\"><p>x",
         QUrl(QStringLiteral("http://h.cn/?a=1&b=\""))},
        {"no base", "<!DOCTYPE html><p>x", "<!DOCTYPE html><p>x", QUrl()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QString::fromUtf8(DocumentScheme::document(c.html, c.at)), c.served) << c.name;
}

// Documents past the 2 MB the engine takes as text show whole, at the base address they were
// written for: their relative pictures and style pictures come from the app's resources, and to
// the app the page stands at that base address.
TEST_F(EngineDocument, DocumentsOfAnySizeShowAtTheirBaseAddress)
{
    EngineWebView *view = newView();
    const Loads &loads = loadsOf(*view);
    for (const qsizetype bytes : {qsizetype(300'000), qsizetype(950'000), qsizetype(5'000'000)}) {
        SCOPED_TRACE(bytes);
        const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"/></head><body>"
                                            "<img id=\"own\" src=\"logo@2x.png\"/>"
                                            "<div id=\"styled\" style=\"width:36px;height:36px;background-image:url(praise.png)\"></div>")
                             + chineseParagraphs(bytes) + QStringLiteral("<p id=\"end\">全文完</p></body></html>");
        ASSERT_TRUE(loadAndWait(*view, html)) << "the page engine did not start";
        EXPECT_TRUE(loads.failures.isEmpty()) << loads.failures.join(u',').toStdString();
        EXPECT_FALSE(view->documentFailed());
        EXPECT_EQ(evaluateNow(*view, QStringLiteral("document.getElementById('end').textContent")).toString(),
                  QStringLiteral("全文完"));
        EXPECT_EQ(evaluateNow(*view, QStringLiteral("document.compatMode")).toString(), QStringLiteral("CSS1Compat"));
        EXPECT_TRUE(waitForScript(*view, QStringLiteral("document.getElementById('own').naturalWidth > 0"), true));
        EXPECT_EQ(evaluateNow(*view, QStringLiteral("getComputedStyle(document.getElementById('styled')).backgroundImage"))
                      .toString(),
                  QStringLiteral("url(\"qrc:/pages/praise.png\")"));
        EXPECT_EQ(view->currentUrl(), kBase);
        EXPECT_EQ(view->title(), kBase.toString());
    }
    // A document written without a base address stands at no address of its own.
    ASSERT_TRUE(loadAndWait(*view, QStringLiteral("<p>空白</p>"), QUrl()));
    EXPECT_EQ(view->currentUrl(), QUrl(QStringLiteral("about:blank")));
}

// The renderer of a shown page ends (killed here; on a phone a crash or the out-of-memory killer):
// the view loads the page again, and it shows. When it ends again, the page cannot be shown, and
// the view says so once: the app's document counts as failed, an outside page gives way to the
// view's notice. Nothing loads again by itself after that; the next document the app writes, or
// the notice's reload button, shows a page again.
TEST_F(EngineDocument, APageWhoseRendererEndsIsLoadedAgainOnceThenSaidNotShown)
{
    server().onPath(QStringLiteral("/outside.html"), [](const RecordedRequest &) {
        return StandInReply::raw("<html><body><p id=\"mark\">外部网页</p></body></html>", "text/html; charset=utf-8");
    });
    const QString markText = QStringLiteral("document.getElementById('mark') ? document.getElementById('mark').textContent : ''");
    // A page still loading when its renderer ends: its picture's server holds the picture back,
    // and with it the page's load; asked again (the page loading again), it refuses it.
    std::atomic<int> pictureAsked{0};
    ScriptedHttpServer pictures([&](ScriptedHttpServer::Connection &con) {
        if (++pictureAsked == 1)
            con.hold();
        else
            con.send(ScriptedHttpServer::head(404, {"Content-Length: 0", "Connection: close"}));
    });
    const QString slowDocument = QStringLiteral("<p id=\"mark\">快讯</p><img src=\"%1/held.png\"/>").arg(pictures.baseUrl());
    struct Case { const char *name; bool document; bool whileLoading; QString mark; };
    const Case cases[] = {
        {"the app's document", true, false, QStringLiteral("本报讯")},
        {"the app's document, while it loads", true, true, QStringLiteral("快讯")},
        {"an outside page", false, false, QStringLiteral("外部网页")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineWebView *view = newView();
        Loads &loads = loadsOf(*view);
        if (c.whileLoading) {
            view->loadHtml(slowDocument, kBase);
            ASSERT_TRUE(waitForEngine([&] { return loads.started > 0 && pictureAsked > 0; })) << "the page engine did not start";
            ASSERT_EQ(loads.finished, 0);
        } else {
            if (c.document)
                view->loadHtml(QStringLiteral("<p id=\"mark\">本报讯</p>"), kBase);
            else
                view->load(QUrl(server().baseUrl() + QStringLiteral("/outside.html")));
            ASSERT_TRUE(waitForScript(*view, markText, c.mark)) << "the page engine did not start";
            ASSERT_TRUE(waitForEngine([&] { return loads.finished > 0; }));
        }

        // Once: the page loads again by itself, and shows.
        const qsizetype finished = loads.finished;
        ASSERT_TRUE(endRendererOf(*view));
        ASSERT_TRUE(waitForEngine([&] { return loads.finished > finished || !loads.failures.isEmpty(); }));
        EXPECT_TRUE(waitForScript(*view, markText, c.mark));
        EXPECT_EQ(loads.failures, QStringList());
        EXPECT_FALSE(view->documentFailed());
        EXPECT_FALSE(view->notice());

        // Twice: the page is not shown, and the view says so.
        ASSERT_TRUE(endRendererOf(*view));
        ASSERT_TRUE(waitForEngine([&] { return !loads.failures.isEmpty(); }));
        EXPECT_EQ(loads.failures, QStringList{WebView::RendererEndedError});
        EXPECT_EQ(view->documentFailed(), c.document);
        ASSERT_EQ(bool(view->notice()), !c.document);
        // ... and leaves it at that.
        const qsizetype started = loads.started;
        letEngineRun(500);
        EXPECT_EQ(loads.started, started);
        EXPECT_EQ(loads.failures.size(), 1);

        if (c.document) {
            // The next document the app writes shows.
            ASSERT_TRUE(loadAndWait(*view, QStringLiteral("<p id=\"mark\">下一篇</p>")));
            EXPECT_EQ(evaluateNow(*view, markText).toString(), QStringLiteral("下一篇"));
            EXPECT_FALSE(view->documentFailed());
        } else {
            EXPECT_EQ(view->notice()->geometry(), view->rect());
            EXPECT_EQ(view->notice()->findChild<QLabel *>()->text(), WebView::NoticeText);
            view->noticeReloadButton()->click();
            EXPECT_FALSE(view->notice());
            EXPECT_TRUE(waitForScript(*view, markText, c.mark));
            EXPECT_FALSE(view->notice());
        }
    }
}

// An outside page whose server answers late (seconds, on a phone), while the view loads it again
// after its renderer ended. When the renderer ends again before the answer comes, the view's
// notice stands in for the page; the page that loads all the same, in a new renderer, takes the
// notice's place. When the late answer is none, the notice says so. Either way the view asks the
// server for the page once more by itself, and no more.
TEST_F(EngineDocument, AnOutsidePageLoadedAgainShowsWhatItsLateServerAnswers)
{
    const QString markText = QStringLiteral("document.getElementById('mark') ? document.getElementById('mark').textContent : ''");
    struct Case
    {
        const char *name;
        bool showsFirst; // the server answers the first request at once
        int ends;        // renderer ends before the late answer
        bool answers;    // the late answer is the page (else the connection closes with none)
    };
    const Case cases[] = {
        {"its renderer ends twice while its first load waits", false, 2, true},
        {"it showed, and its renderer ends twice as it loads again", true, 2, true},
        // The engine reports no new start for that load: its end is still heard.
        {"its renderer ends while its first load waits, and loading it again fails", false, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> asked{0};
        std::atomic<bool> answer{false};
        ScriptedHttpServer late([&](ScriptedHttpServer::Connection &con) {
            if (!con.request().startsWith("GET /page.html ")) {
                con.send(ScriptedHttpServer::head(404, {"Content-Length: 0", "Connection: close"}));
                return;
            }
            // The first answer comes at once when the page is to show first; the others once the
            // test has played what happens while the server takes its time.
            if (++asked > 1 || !c.showsFirst) {
                while (!answer.load())
                    if (!con.pause(20))
                        return;
                if (!c.answers)
                    return;
            }
            const QByteArray body = "<html><body><p id=\"mark\">外部网页</p></body></html>";
            con.send(ScriptedHttpServer::head(200, {"Content-Type: text/html; charset=utf-8",
                                                    "Content-Length: " + QByteArray::number(body.size()),
                                                    "Connection: close"})
                     + body);
        });
        EngineWebView *view = newView();
        Loads &loads = loadsOf(*view);
        view->load(QUrl(late.baseUrl() + QStringLiteral("/page.html")));
        if (c.showsFirst)
            ASSERT_TRUE(waitForScript(*view, markText, QStringLiteral("外部网页"))) << "the page engine did not start";
        else
            ASSERT_TRUE(waitForEngine([&] { return asked == 1; })) << "the page engine did not start";

        ASSERT_TRUE(endRendererOf(*view));
        ASSERT_TRUE(waitForEngine([&] { return asked == 2; })) << "the page was not loaded again";
        QStringList failures;
        if (c.ends == 2) {
            ASSERT_TRUE(endRendererOf(*view));
            ASSERT_TRUE(waitForEngine([&] { return view->notice() != nullptr; }));
            failures << WebView::RendererEndedError;
        }
        EXPECT_EQ(loads.failures, failures);

        const qsizetype finished = loads.finished;
        answer = true;
        if (c.answers) {
            EXPECT_TRUE(waitForEngine([&] { return loads.finished > finished; })) << "the load's end was not heard";
            EXPECT_FALSE(view->notice());
            EXPECT_TRUE(waitForScript(*view, markText, QStringLiteral("外部网页")));
        } else {
            EXPECT_TRUE(waitForEngine([&] { return loads.failures.size() > failures.size(); }))
                << "the load's failure was not heard";
            EXPECT_TRUE(view->notice());
            EXPECT_EQ(loads.finished, finished);
        }
        EXPECT_EQ(loads.failures.size(), failures.size() + (c.answers ? 0 : 1));
        EXPECT_EQ(asked, 2);
    }
}

// A document the engine cannot get is known to have failed, and the delegate hears of it; one
// that gave way to a newer document before it showed is no failure, and a new load clears it.
TEST_F(EngineDocument, ADocumentThatCannotBeShownIsKnownToHaveFailed)
{
    EngineWebView *view = newView();
    Loads &loads = loadsOf(*view);
    view->loadHtml(QStringLiteral("<p>取不到的一页</p>"), kBase);
    const QUrl served = engineUrl(*view);
    ASSERT_EQ(served.scheme(), QLatin1String(DocumentScheme::kName));
    EngineWebView::documents().withdraw(served);
    ASSERT_TRUE(waitForEngine([&] { return !loads.failures.isEmpty(); })) << "the page engine did not start";
    EXPECT_TRUE(view->documentFailed());

    // Two documents one after the other: the first never shows, the second does.
    loads.failures.clear();
    view->loadHtml(QStringLiteral("<p>第一页</p>"), kBase);
    EXPECT_FALSE(view->documentFailed());
    ASSERT_TRUE(loadAndWait(*view, QStringLiteral("<p id=\"second\">第二页</p>")));
    EXPECT_FALSE(view->documentFailed());
    EXPECT_EQ(evaluateNow(*view, QStringLiteral("document.getElementById('second').textContent")).toString(),
              QStringLiteral("第二页"));
}

// A document is served only while its view shows it or is about to: once another has shown in
// its place, or its view has gone, its address answers nothing and its text is not kept.
TEST_F(EngineDocument, ADocumentIsServedOnlyWhileItsViewNeedsIt)
{
    EngineWebView *view = viewShowing(QStringLiteral("<p>第一篇</p>"));
    ASSERT_TRUE(view) << "the page engine did not start";
    const QUrl first = engineUrl(*view);
    EXPECT_TRUE(EngineWebView::documents().serves(first));

    // The next document is asked for: the one on screen stays until the next has taken its place.
    view->loadHtml(QStringLiteral("<p>空白</p>"), QUrl());
    const QUrl second = engineUrl(*view);
    EXPECT_TRUE(EngineWebView::documents().serves(first));
    EXPECT_TRUE(EngineWebView::documents().serves(second));
    ASSERT_TRUE(waitForEngine([&] { return loadsOf(*view).finished == 2; }));
    EXPECT_FALSE(EngineWebView::documents().serves(first));
    EXPECT_TRUE(EngineWebView::documents().serves(second));

    windows.clear();
    EXPECT_FALSE(EngineWebView::documents().serves(second));
}

// No page reaches a document of the app: not an outside page (a picture, a fetch, a frame, a
// window or a move to its address), and not another of the app's documents. The document stays
// where it is, unread.
TEST_F(EngineDocument, NoPageReachesTheAppsDocuments)
{
    EngineWebView *own = viewShowing(QStringLiteral("<p id=\"secret\">内部稿件</p>"));
    ASSERT_TRUE(own) << "the page engine did not start";
    const QUrl served = engineUrl(*own);
    ASSERT_EQ(served.scheme(), QLatin1String(DocumentScheme::kName));
    const QString address = served.toString(QUrl::FullyEncoded);

    // What a page tries; `page.tried` collects the outcome of each try.
    const QString attempts = QStringLiteral(
        "window.tried = {}; var u = '%1';"
        "var i = new Image(); i.onload = function () { tried.picture = 'loaded'; };"
        " i.onerror = function () { tried.picture = 'refused'; }; i.src = u;"
        "var s = document.createElement('script'); s.onload = function () { tried.script = 'loaded'; };"
        " s.onerror = function () { tried.script = 'refused'; }; s.src = u; document.body.appendChild(s);"
        "fetch(u).then(function (r) { return r.text(); }).then(function (t) { tried.fetch = t; },"
        " function () { tried.fetch = 'refused'; });"
        "var f = document.createElement('iframe'); f.id = 'frame'; f.src = u; document.body.appendChild(f);"
        "window.open(u);")
                                 .arg(address);
    const QString outcome = QStringLiteral("JSON.stringify([tried.picture, tried.script, tried.fetch])");
    const QString refused = QStringLiteral("[\"refused\",\"refused\",\"refused\"]");
    // The frame stays an empty frame of the page's own (a document of the app would be closed to it).
    const QString frameUnmoved = QStringLiteral(
        "(function () { var d = document.getElementById('frame').contentDocument;"
        " return d !== null && d.body.textContent.indexOf('内部稿件') < 0; })()");

    EngineWebView *outside = newView();
    server().onPath(QStringLiteral("/outside.html"), [](const RecordedRequest &) {
        return StandInReply::raw("<html><body><p>外部网页</p></body></html>", "text/html; charset=utf-8");
    });
    const QUrl outsidePage(server().baseUrl() + QStringLiteral("/outside.html"));
    outside->load(outsidePage);
    ASSERT_TRUE(waitForEngine([&] { return loadsOf(*outside).finished > 0; }));
    evaluateNow(*outside, attempts);
    EXPECT_TRUE(waitForScript(*outside, outcome, refused));
    EXPECT_TRUE(waitForScript(*outside, frameUnmoved, true));
    evaluateNow(*outside, QStringLiteral("location.href = '%1';").arg(address));
    outside->load(served); // the app itself opens only web pages in an outside page's view
    letEngineRun(500);
    EXPECT_EQ(outside->currentUrl(), outsidePage);

    // Another document of the app, in a view of its own.
    EngineWebView *other = viewShowing(QStringLiteral("<p>另一页</p>"));
    ASSERT_TRUE(other);
    evaluateNow(*other, attempts);
    EXPECT_TRUE(waitForScript(*other, outcome, refused));

    EXPECT_EQ(evaluateNow(*own, QStringLiteral("document.getElementById('secret').textContent")).toString(),
              QStringLiteral("内部稿件"));
}

// A document of the app reads no local file, though its own relative pictures load.
TEST_F(EngineDocument, DocumentsReadNoLocalFiles)
{
    QTemporaryDir folder;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString local = folder.filePath(QStringLiteral("local.png"));
    ASSERT_TRUE(picture.save(local));

    EngineWebView *view = viewShowing(QStringLiteral("<img id=\"own\" src=\"logo@2x.png\"/><img id=\"local\" src=\"%1\"/>")
                                          .arg(QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded)));
    ASSERT_TRUE(view) << "the page engine did not start";
    EXPECT_TRUE(waitForScript(*view, QStringLiteral("document.getElementById('own').naturalWidth > 0"), true));
    EXPECT_TRUE(waitForScript(*view, QStringLiteral("document.getElementById('local').complete"), true));
    EXPECT_EQ(evaluateNow(*view, QStringLiteral("document.getElementById('local').naturalWidth")).toInt(), 0);
}

// What reads or moves a page's layout runs once the page stands at the scale the view shows it
// at: at once when it does; when the engine brings the page to that scale only after its load
// has ended (as on a busy machine; the test holds the page at another zoom), then, and once.
TEST_F(EngineDocument, AScriptAboutTheLayoutRunsOnceThePageStandsAtItsScale)
{
    EngineWebView *view = newView();
    QWebEnginePage *page = view->engineView()->page();
    const QString scaled = QStringLiteral("<html><head><meta name=\"viewport\" content=\"width=device-width, initial-scale=1.6\"/>"
                                          "</head><body><p>正文</p></body></html>");
    const QString ranAt = QStringLiteral("JSON.stringify(window.ranAt || [])");
    const QString run = QStringLiteral("window.ranAt = (window.ranAt || []).concat([window.innerWidth])");
    const int width = qRound(view->width() / 1.6);

    ASSERT_TRUE(loadAndWait(*view, scaled)) << "the page engine did not start";
    ASSERT_TRUE(waitForScript(*view, QStringLiteral("window.innerWidth"), width));
    view->evaluateWhenLaidOut(run);
    EXPECT_EQ(evaluateNow(*view, ranAt).toString(), QStringLiteral("[%1]").arg(width));

    view->loadHtml(scaled, kBase);
    page->setZoomFactor(1.0);
    const qsizetype finished = loadsOf(*view).finished;
    ASSERT_TRUE(waitForEngine([&] { return loadsOf(*view).finished > finished; }));
    ASSERT_EQ(evaluateNow(*view, QStringLiteral("window.innerWidth")).toInt(), view->width());
    view->evaluateWhenLaidOut(run);
    // The page runs scripts in their order: the one asked before this has had its turn.
    EXPECT_EQ(evaluateNow(*view, ranAt).toString(), QStringLiteral("[]"));
    page->setZoomFactor(1.6);
    EXPECT_TRUE(waitForScript(*view, ranAt, QStringLiteral("[%1]").arg(width)));
    // Later sizes of the page run nothing more: the test hears each resize after the view's wait
    // would have.
    evaluateNow(*view, QStringLiteral("window.heard = 0; window.addEventListener('resize', function () { heard = innerWidth; }); 0"));
    for (const double zoom : {1.0, 1.6}) {
        page->setZoomFactor(zoom);
        ASSERT_TRUE(waitForScript(*view, QStringLiteral("window.heard"), qRound(view->width() / zoom)));
    }
    EXPECT_EQ(evaluateNow(*view, ranAt).toString(), QStringLiteral("[%1]").arg(width));
}
