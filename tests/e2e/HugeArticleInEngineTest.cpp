// Articles of megabytes, opened as a list opens them and drawn by the real page engine on the
// small and the large phone: the whole text is in the page, its top is on screen, and the window
// keeps answering while the page is built and loaded. Screenshots go to build/test-output.
#include "ArticleInEngine.h"
#include "detail/GeneralNewsDetailsController.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/Screen.h"
#include "support/PageScripts.h"
#include "support/PhoneSized.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace {

const QString kSentence = QStringLiteral("港区新泊位投入运营后，进出港船舶排队时间明显缩短，码头作业效率稳步提高。");

// Chinese text of about `bytes` bytes of UTF-8 in long paragraphs (the sanitiser keeps an
// article's first 10,000 tags, whatever their size).
QString paragraphs(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("<p>") + kSentence.repeated(30) + QStringLiteral("</p>");
    const qsizetype count = std::max<qsizetype>(1, bytes / paragraph.toUtf8().size());
    return paragraph.repeated(count);
}

struct Case
{
    const char *name;
    const char *id;
    qsizetype bodyBytes;
    qsizetype titleBytes;
    const char *shot; // screenshot name, or null
};

// 0.3 MB showed before, 0.95 MB did not: past 2 MB once percent-encoded, a Chinese character
// taking nine bytes there.
const Case kCases[] = {
    {"0.3 MB body", "8801", 300'000, 0, nullptr},
    {"0.95 MB body", "8802", 950'000, 0, nullptr},
    {"5 MB body", "8803", 5'000'000, 0, "huge-article-body"},
    {"4 MB title", "8804", 0, 4'000'000, "huge-article-title"},
};

QString endMark(const Case &c) { return QStringLiteral("全文完%1").arg(QLatin1StringView(c.id)); }

QString titleOf(const Case &c)
{
    if (!c.titleBytes)
        return QStringLiteral("港区一年间");
    const qsizetype sentenceBytes = kSentence.toUtf8().size();
    return kSentence.repeated(c.titleBytes / sentenceBytes) + endMark(c);
}

QJsonObject articleReply(const Case &c)
{
    const QString body = paragraphs(c.bodyBytes) + QStringLiteral("<p>") + endMark(c) + QStringLiteral("</p>");
    const QJsonObject data{
        {"ID", QLatin1StringView(c.id)}, {"ClassID", "2361"}, {"title", titleOf(c)}, {"Source", "鹭洲晨刊"},
        {"PublishTime", "1717000000"}, {"ClassCn", "要闻"}, {"IMG", QJsonArray()},
        {"Content", QString::fromLatin1(body.toUtf8().toBase64())},
    };
    return QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}};
}

class HugeArticleInEngine : public PhoneSized<ArticleInEngineTest>
{
protected:
    void showsWhole(const Case &c);

    void SetUp() override
    {
        PhoneSized::SetUp();
        useStandInAndRealEngine();
        server->onAction(QStringLiteral("get_news_content"), [](const RecordedRequest &r) {
            for (const Case &c : kCases)
                if (r.form.value(QStringLiteral("id")) == QLatin1StringView(c.id))
                    return StandInReply::json(articleReply(c));
            return StandInReply::refused(QStringLiteral("稿件不存在"));
        });
    }
};

// The longest the main thread went without turning its event loop while `work` ran until `done`,
// on the thread's own clock: time it waited for a processor that other work held is not its stall.
qint64 longestStallMs(const std::function<void()> &work, const std::function<bool()> &done)
{
    qint64 longest = 0;
    qint64 lastTick = threadOwnTimeMs();
    const auto ticked = [&] {
        const qint64 now = threadOwnTimeMs();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, ticked);
    tick.start(10);
    work();
    ticked();
    EXPECT_TRUE(waitForEngine(done)) << "not done within the suite's patience";
    return longest;
}

}

// Each article opened on a screen of its own, a test of its own: the largest take a busy machine
// long to lay out, each within the suite's patience.
void HugeArticleInEngine::showsWhole(const Case &c)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launchToMainScreen();
    delegate->getWindow()->show();
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));

    auto *screen = qobject_cast<GeneralNewsDetailsController *>(
        ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
    ASSERT_TRUE(screen) << c.name;
    screen->setProperty("newsid", QString::fromLatin1(c.id));
    screen->setProperty("classid", QStringLiteral("2361"));
    const auto shown = [&] { return screen->details() && screen->javascriptBridge()->pageReady(); };
    const qint64 stallMs = longestStallMs([&] { rootNav()->pushViewController(screen, false); }, shown);
    ASSERT_TRUE(shown()) << "the page did not show";
    // Building and loading the page never holds the window for long.
    EXPECT_LT(stallMs, 1500);
    WebView &web = *screen->web();

    // Everything reached the page: the body's last paragraph, the whole title.
    EXPECT_EQ(evaluateNow(web, QStringLiteral("document.querySelector('.content_text').lastElementChild.textContent"))
                  .toString(),
              endMark(c));
    const QString title = titleOf(c);
    EXPECT_EQ(evaluateNow(web, QStringLiteral("document.querySelector('.title').textContent.length")).toInt(),
              title.size());
    EXPECT_EQ(evaluateNow(web, QStringLiteral("document.querySelector('.title').textContent.slice(-20)")).toString(),
              title.right(20));
    // The page shows from its top: the title's first line is in the view.
    const double top = evaluateNow(web, QStringLiteral(
        "(function () { var r = document.createRange(); r.selectNodeContents(document.querySelector('.title'));"
        " return r.getClientRects()[0].top * window.devicePixelRatio; })()")).toDouble();
    EXPECT_GT(top, 0.0);
    EXPECT_LT(top, web.height() / 2.0);

    if (c.shot) {
        waitForPagesDrawn(delegate->getWindow());
        delegate->getWindow()->grab().toImage().save(
            testOutputPath(QStringLiteral("%1-%2.png").arg(QLatin1StringView(c.shot)).arg(GetParam().width())));
    }
    rootNav()->popViewControllerAnimated(false);
    flushDeletes();
}

TEST_P(HugeArticleInEngine, AThirdOfAMegabyteShowsWhole) { showsWhole(kCases[0]); }
TEST_P(HugeArticleInEngine, AMegabyteShowsWhole) { showsWhole(kCases[1]); }
TEST_P(HugeArticleInEngine, FiveMegabytesOfBodyShowWhole) { showsWhole(kCases[2]); }
TEST_P(HugeArticleInEngine, FourMegabytesOfTitleShowWhole) { showsWhole(kCases[3]); }

INSTANTIATE_TEST_SUITE_P(Phones, HugeArticleInEngine, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return "w" + std::to_string(info.param.width());
                         });
