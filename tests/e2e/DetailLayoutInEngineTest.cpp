// The layout of the detail pages as the real page engine draws them on the small and the large
// phone: the headline's room under the bar, the board item's share row, replies' heading and
// info line at every text size, and the reader's place kept when the text size changes.
// Screenshots go to build/test-output.
#include "ArticleInEngine.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/ZihaoChooseView.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/AppWindow.h"
#include "platform/core/Preferences.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "server/DemoContent.h"
#include "shell/ClassRegistry.h"
#include "support/PageScripts.h"
#include "support/PhoneSized.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cmath>
#include <functional>
#include <ostream>

namespace {

class DetailLayoutInEngine : public ArticleInEngineOnPhone
{
protected:
    void shoot(const QString &name)
    {
        waitForPagesDrawn(delegate->getWindow());
        delegate->getWindow()->grab().toImage().save(testOutputPath(name));
    }
    // Window points per CSS pixel of the page (its zoom).
    static double zoom(WebView &web)
    {
        return evaluateNow(web, QStringLiteral("window.devicePixelRatio")).toDouble();
    }
    // An article of numbered paragraphs, long enough to scroll through.
    void serveLongArticle()
    {
        QString body;
        for (int i = 1; i <= 60; ++i)
            body += QStringLiteral("<p>第%1段 港区新泊位投入运营后，进出港船舶排队时间明显缩短，码头作业效率稳步提高。</p>").arg(i);
        const QJsonObject data{{"ID", "7001"}, {"ClassID", "2361"}, {"title", "长文：港区一年间"}, {"Source", "鹭洲晨刊"},
                               {"PublishTime", "1717000000"},
                               {"Content", QString::fromLatin1(body.toUtf8().toBase64())}, {"IMG", QJsonArray()}};
        server->onAction(QStringLiteral("get_news_content"), [data](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", data}});
        });
    }
    // Waits until the page shows its body text at `scale`.
    static bool drawnAt(WebView &web, double scale)
    {
        return waitForScript(web, QStringLiteral("Math.abs(window.devicePixelRatio - %1) < 0.01").arg(scale), true);
    }
    // Where paragraph `n` starts, in window points below the top of the page view.
    static double paragraphTop(WebView &web, int n)
    {
        return evaluateNow(web, QStringLiteral("(function () { var ps = document.querySelectorAll('p');"
                                               " for (var i = 0; i < ps.length; ++i)"
                                               "  if (ps[i].textContent.indexOf('第%1段') === 0)"
                                               "   return ps[i].getBoundingClientRect().top * window.devicePixelRatio;"
                                               " return -1e9; })()")
                                    .arg(n))
            .toDouble();
    }
};

}

// The headline stands clear of the top bar: its letters start well below the bar's edge.
TEST_P(DetailLayoutInEngine, TheHeadlineStandsClearOfTheBar)
{
    auto *screen = openArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    const double top = evaluateNow(*screen->web(), QStringLiteral(
        "(function () { var r = document.createRange(); r.selectNodeContents(document.querySelector('.title'));"
        " return r.getClientRects()[0].top * window.devicePixelRatio; })()")).toDouble();
    EXPECT_GE(top, 10.0);
    EXPECT_LE(top, 30.0);
    shoot(sized("article-headline"));
}

// Changing the text size keeps the reader where they were: the paragraph at the top of the page
// before is at the top after, once the new page stands at the new size. The engine brings the new
// page to its zoom in its own time: before its load ends, or (on a busy machine) after it, which
// the test plays by holding the page at the old zoom until its load has ended.
TEST_P(DetailLayoutInEngine, ChangingTheTextSizeKeepsTheReadersPlace)
{
    struct Case { const char *name; bool laidOutAfterLoad; };
    const Case cases[] = {
        {"in the engine's own time", false},
        {"held back until after the page's load has ended", true},
    };
    serveLongArticle();
    Preferences::instance().setString(ZihaoChooseView::ScaleKey, ZihaoChooseView::storedText(ZihaoChooseView::scaleForPosition(0)));
    auto *screen = openArticle(QStringLiteral("7001"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    WebView &web = *screen->web();
    auto *engine = qobject_cast<EngineWebView *>(&web);
    ASSERT_TRUE(engine);
    QWebEnginePage *page = engine->engineView()->page();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(evaluateNow(web, QStringLiteral("(function () { var ps = document.querySelectorAll('p');"
                                                    " for (var i = 0; i < ps.length; ++i) if (ps[i].textContent.indexOf('第30段') === 0)"
                                                    "  { ps[i].scrollIntoView(true); return true; } return false; })()")).toBool());
        ASSERT_NEAR(paragraphTop(web, 30), 0, 2);

        for (const int position : {2, 1}) {
            const double scale = ZihaoChooseView::scaleForPosition(position);
            SCOPED_TRACE(scale);
            const double before = zoom(web);
            QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
            QTest::mouseClick(screen->scaleButton(), Qt::LeftButton);
            auto *chooser = delegate->getWindow()->findChild<ZihaoChooseView *>();
            ASSERT_TRUE(chooser);
            // The screen takes the reader's place as the chooser opens; the page answers scripts
            // in their order, so the place has come with the answer to this one.
            ASSERT_NEAR(paragraphTop(web, 30), 0, 30);
            chooser->slideTo(position);
            if (c.laidOutAfterLoad)
                page->setZoomFactor(before);
            QTest::mouseClick(chooser->okButton(), Qt::LeftButton);
            flushDeletes();
            ASSERT_TRUE(waitForEngine([&] { return !loaded.isEmpty(); })) << "the new page did not load";
            if (c.laidOutAfterLoad) {
                // The load has ended with the page at the old size; now the engine lays it out anew.
                ASSERT_NEAR(zoom(web), before, 0.01);
                page->setZoomFactor(scale);
            }
            // The new page opens at its top; the screen puts the reader back once it stands at
            // the new size (and not before).
            ASSERT_TRUE(waitForScript(web, QStringLiteral("Math.abs(window.devicePixelRatio - %1) < 0.01 && window.scrollY > 0")
                                                    .arg(scale), true));
            // The same paragraph is back at the top of the view (within a line of text).
            EXPECT_NEAR(paragraphTop(web, 30), 0, 30);
        }
    }
    shoot(sized("article-text-size-kept-place"));
}

// At every text size the board item's share row stays one line inside the page: its shares, the
// report and the like with its count side by side, each control's words whole on one line inside
// it; the replies' heading keeps "（部门回复须知）" whole on its line; and no piece of the info
// line ("浏览" and its count among them) is broken across two lines.
TEST_P(DetailLayoutInEngine, BoardItemKeepsItsShareRowOnOneLineAtEveryTextSize)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launchToMainScreen();
    delegate->getWindow()->show();
    for (const int position : {0, 1, 2}) {
        const double scale = ZihaoChooseView::scaleForPosition(position);
        SCOPED_TRACE(scale);
        Preferences::instance().setString(ZihaoChooseView::ScaleKey, ZihaoChooseView::storedText(scale));
        auto *screen = new ComplainsNewsDetailsController;
        screen->newsid = QStringLiteral("1002");
        screen->isNews = QStringLiteral("0");
        rootNav()->pushViewController(screen, false);
        ASSERT_TRUE(waitForEngine([&] { return screen->details() && screen->javascriptBridge()->pageReady(); }))
            << "the page engine did not start";
        WebView &web = *screen->web();
        ASSERT_TRUE(drawnAt(web, scale));

        const QVariantList row = evaluateNow(web, QStringLiteral(
            "(function () { var out = [], w = document.documentElement.clientWidth, top = -1e9, bottom = 1e9;"
            " function lines(e) { var seen = {}, left = 1e9, right = -1e9, texts = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);"
            "  while (texts.nextNode()) { if (!texts.currentNode.textContent.trim()) continue;"
            "   var range = document.createRange(); range.selectNodeContents(texts.currentNode);"
            "   Array.prototype.forEach.call(range.getClientRects(), function (r) { if (r.width > 0) {"
            "    seen[Math.round(r.top)] = 1; left = Math.min(left, r.left); right = Math.max(right, r.right); } }); }"
            "  return { count: Object.keys(seen).length, left: left, right: right }; }"
            " ['#share_weibo', '#share_friend', '#share_moments', '#report', '.share_praise']"
            "  .forEach(function (s) { var e = document.querySelector(s); if (!e) { out.push(s + ' missing'); return; }"
            "   var r = e.getBoundingClientRect(); top = Math.max(top, r.top); bottom = Math.min(bottom, r.bottom);"
            "   if (r.left < 0 || r.right > w + 0.5) out.push(s + ' outside the page');"
            "   var words = lines(e.id === '' ? document.querySelector('#sub_word') : e);"
            "   if (words.count !== 1) out.push(s + ' words on ' + words.count + ' lines');"
            "   if (words.left < r.left - 0.5 || words.right > r.right + 0.5)"
            "    out.push(s + ' words at ' + words.left + '..' + words.right + ' past its edges ' + r.left + '..' + r.right); });"
            " if (top >= bottom) out.push('the row on more than one line');"
            " return out; })()")).toList();
        EXPECT_TRUE(row.isEmpty()) << QVariant(row).toStringList().join(QStringLiteral(", ")).toStdString();

        const QVariantList heading = evaluateNow(web, QStringLiteral(
            "(function () { var top = document.querySelector('.share_top'), link = document.querySelector('.share_top_link'),"
            "  label = document.querySelector('.share_top_label'), word = document.querySelector('.share_top_word');"
            " if (!top || !link || !label || !word) return ['heading missing'];"
            " var t = top.getBoundingClientRect(), l = link.getBoundingClientRect(), m = label.getBoundingClientRect(), out = [];"
            " if (link.getClientRects().length !== 1) out.push('the link on ' + link.getClientRects().length + ' lines');"
            " if (word.getClientRects().length !== 1) out.push('the heading on ' + word.getClientRects().length + ' lines');"
            " if (l.top >= m.bottom || l.bottom <= m.top) out.push('the link below the label');"
            " if (l.left < word.getBoundingClientRect().right) out.push('the link over the heading');"
            " if (l.right > t.right + 0.5 || l.bottom > t.bottom + 0.5) out.push('the link outside the heading');"
            " return out; })()")).toList();
        EXPECT_TRUE(heading.isEmpty()) << QVariant(heading).toStringList().join(QStringLiteral(", ")).toStdString();

        // Whatever the length of the source before it, no piece of the info line breaks.
        const QVariantList broken = evaluateNow(web, QStringLiteral(
            "(function () { var spans = document.querySelectorAll('.page_info span'), out = [];"
            " var first = spans[0], kept = first.textContent;"
            " for (var k = 0; k <= 24; ++k) { first.textContent = '来源：' + '汐'.repeat(k);"
            "  for (var i = 1; i < spans.length; ++i) if (spans[i].getClientRects().length > 1) out.push(k + ':' + spans[i].textContent); }"
            " first.textContent = kept; return out; })()")).toList();
        EXPECT_TRUE(broken.isEmpty()) << QVariant(broken).toStringList().join(QStringLiteral(", ")).toStdString();

        evaluateNow(web, QStringLiteral("document.querySelector('.tools').scrollIntoView(); 0"));
        shoot(sized(QStringLiteral("board-item-text-size-%1").arg(position).toLatin1().constData()));
        rootNav()->popViewControllerAnimated(false);
        flushDeletes();
    }
}

// A title without a break point (one long run of letters) wraps inside the page, on an article
// and on a board item: no letter stands past the page's right edge and the page does not widen.
TEST_P(DetailLayoutInEngine, ALongTitleWithoutBreakPointsWrapsInsideThePage)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    const struct {
        const char *name;
        const char *title;
        std::function<WebView *()> open;
    } cases[] = {
        {"article", ".title", [this]() -> WebView * {
             auto *screen = openArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
             return screen ? screen->web() : nullptr;
         }},
        {"board-item", ".page_title", [this]() -> WebView * {
             auto *screen = new ComplainsNewsDetailsController;
             screen->newsid = QStringLiteral("1002");
             screen->isNews = QStringLiteral("0");
             rootNav()->pushViewController(screen, false);
             if (!waitForEngine([&] { return screen->details() && screen->javascriptBridge()->pageReady(); })
                 || !waitForLaidOut(*screen->web()))
                 return nullptr;
             return screen->web();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WebView *web = c.open();
        ASSERT_TRUE(web) << "the page engine did not start";
        const QVariantList outside = evaluateNow(*web, QStringLiteral(
            "(function () { var t = document.querySelector('%1'); if (!t) return ['title missing'];"
            " t.textContent = 'Qiyu' + 'ABCDEFGHIJ'.repeat(12);"
            " var w = document.documentElement.clientWidth, range = document.createRange(), out = [];"
            " range.selectNodeContents(t);"
            " Array.prototype.forEach.call(range.getClientRects(), function (r) { if (r.right > w + 0.5) out.push('line to ' + r.right + ' of ' + w); });"
            " if (document.documentElement.scrollWidth > w) out.push('page ' + document.documentElement.scrollWidth + ' wide');"
            " return out; })()").arg(QLatin1StringView(c.title))).toList();
        EXPECT_TRUE(outside.isEmpty()) << QVariant(outside).toStringList().join(QStringLiteral(", ")).toStdString();
        shoot(sized(c.name == std::string("article") ? "article-long-title" : "board-item-long-title"));
    }
}

// An article page that ends with its share box (no column bar, comments or related reports
// after it) keeps room under the box: scrolled to its end, the box stands clear of the bottom bar.
TEST_P(DetailLayoutInEngine, TheShareBoxStandsClearOfTheBottomBarAtThePagesEnd)
{
    serveLongArticle();
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    launchToMainScreen();
    delegate->getWindow()->show();
    auto *screen = qobject_cast<GeneralNewsDetailsController *>(
        ClassRegistry::create(QStringLiteral("ColumnNewsDetailsController")));
    ASSERT_TRUE(screen);
    screen->setProperty("newsid", QStringLiteral("7001"));
    screen->setProperty("classid", QStringLiteral("2361"));
    rootNav()->pushViewController(screen, false);
    ASSERT_TRUE(waitForEngine([&] { return screen->details() && screen->javascriptBridge()->pageReady(); })
                && waitForLaidOut(*screen->web()))
        << "the page engine did not start";
    const QVariantList room = evaluateNow(*screen->web(), QStringLiteral(
        "(function () { var box = document.querySelector('.share_box'); if (!box) return ['no share box'];"
        " window.scrollTo(0, document.documentElement.scrollHeight);"
        " return [window.innerHeight - box.getBoundingClientRect().bottom]; })()")).toList();
    ASSERT_EQ(room.size(), 1) << QVariant(room).toStringList().join(QStringLiteral(", ")).toStdString();
    EXPECT_GE(room.first().toDouble(), 10.0);
    shoot(sized("article-share-box-at-the-end"));
}

// The reader's own complaint, sent moments ago, opens with whom it is about on a line of its own.
TEST_P(DetailLayoutInEngine, OwnComplaintShowsWhomItIsAbout)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    // As the board form sends it: whom it is about leads the content.
    const std::optional<QJsonValue> sent = NetRequestUtils::requestServerByPost(
        AppConfig::instance().boardScriptUrl(),
        {{"act", "qel"}, {"op", "addts"}, {"token", "rudoMintGap"}, {"version", "2"}, {"cid", "1"},
         {"title", QStringLiteral("滨海路路灯不亮")},
         {"content", QStringLiteral("投诉对象：市政管理处\n入夜后整条滨海路一片漆黑，行人很不方便。")}});
    ASSERT_TRUE(sent && sent->toObject().value(QStringLiteral("statecode")).toInt() == 1);
    const QString id = server->content().state(QStringLiteral("board.submissions")).toArray().last().toObject().value("id").toString();
    launchToMainScreen();
    delegate->getWindow()->show();
    auto *screen = new ComplainsNewsDetailsController;
    screen->newsid = id;
    screen->isNews = QStringLiteral("0");
    rootNav()->pushViewController(screen, false);
    ASSERT_TRUE(waitForEngine([&] { return screen->details() && screen->javascriptBridge()->pageReady(); }))
        << "the page engine did not start";
    WebView &web = *screen->web();
    QVariant paragraphs;
    EXPECT_TRUE(waitForAnswer(web, QStringLiteral("Array.prototype.map.call(document.querySelectorAll('p'),"
                                                  " function (p) { return p.textContent.trim(); })"),
                              [](const QVariant &v) { return v.toStringList().contains(QStringLiteral("投诉对象：市政管理处")); },
                              &paragraphs))
        << paragraphs.toStringList().join(u'|').toStdString();
    shoot(sized("board-own-complaint"));
}

// An article opened on a page engine that has not drawn yet (the first after a start) shows the
// screen's own white until its page comes, never a black view: every look at the window between
// the push and the page finds the page's place light, and the window stays the one it was.
TEST_P(DetailLayoutInEngine, TheArticleShowsNoBlackBeforeItsPage)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launchToMainScreen();
    QWidget *window = delegate->getWindow();
    window->show();
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    auto *screen = qobject_cast<GeneralNewsDetailsController *>(ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
    ASSERT_TRUE(screen);
    screen->setProperty("newsid", QStringLiteral("2361001"));
    screen->setProperty("classid", QStringLiteral("2361"));
    const WId before = window->winId();
    rootNav()->pushViewController(screen, false);
    int looks = 0, dark = 0;
    const auto look = [&] {
        if (!screen->web() || !screen->web()->isVisible())
            return;
        const QRect area(screen->web()->mapTo(window, QPoint(0, 0)), screen->web()->size());
        const QImage shot = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        qint64 black = 0;
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                black += qGray(shot.pixel(x, y)) < 40;
        const qint64 all = qint64((shot.height() + 3) / 4) * ((shot.width() + 3) / 4);
        ++looks;
        if (black * 2 > all) {
            if (!dark++)
                shot.save(testOutputPath(sized("article-before-its-page")));
        }
    };
    ASSERT_TRUE(waitForEngine([&] {
        look();
        return screen->details() && screen->javascriptBridge()->pageReady();
    })) << "the page engine did not start";
    look();
    // Qt makes a window anew when its first page view comes unless it was made ready for one: the
    // desktop shows the new window black until its first picture (the offscreen platform never
    // does; the same test runs on a display under Xvfb).
    EXPECT_EQ(window->winId(), before) << "the window was made anew for the page view";
    EXPECT_GT(looks, 0);
    EXPECT_EQ(dark, 0) << dark << " of " << looks << " looks found the page's place black";
}

INSTANTIATE_TEST_SUITE_P(Phones, DetailLayoutInEngine, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return "w" + std::to_string(info.param.width());
                         });
