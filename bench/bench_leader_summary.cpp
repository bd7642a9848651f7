// How long a leader with a huge summary holds the main thread: from the leaders' reply reaching
// the main thread to the column's cards painted, and from opening the leader page to the page
// painted. Two summaries: one web address of 300,000 characters in an ordinary sentence, and a
// summary of 1 MB (UTF-8) of ordinary sentences with addresses. Target: 50 ms each.
#include "affairs/XZDetailViewController.h"
#include "affairs/XZViewController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr double BudgetMs = 50.0;

QString longAddressSummary()
{
    return QStringLiteral("汐城市市长，主持市政府全面工作。政务网站 https://example.org/") + QString(300000 - 20, QLatin1Char('a'))
           + QStringLiteral(" 。联系电话 0592-1234567。");
}

QString megabyteSummary()
{
    const QString sentence = QStringLiteral("栖屿省汐城市市长，主持市政府全面工作。分管审计、港口和口岸工作。"
                                            "联系电话 0592-1234567，政务网站 https://example.org/xc 。");
    return sentence.repeated((1 << 20) / sentence.toUtf8().size() + 1);
}

QString summaryFor(benchmark::State &state) { return state.range(0) == 0 ? longAddressSummary() : megabyteSummary(); }

LeaderModel leader(const QString &id, const QString &summary)
{
    LeaderModel l;
    l.ID = id;
    l.KeyWords = QStringLiteral("林望舒");
    l.absContent = summary;
    l.PicUrl = QString();
    for (int i = 0; i < 3; ++i) {
        IndexNewsItemModel item;
        item.ID = id + QString::number(i);
        item.title = QStringLiteral("林望舒主持召开市政府常务会议，研究部署冬季安全生产工作");
        l.related.append(item);
    }
    return l;
}

void paint(QWidget *view)
{
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&frame);
    view->render(&p);
}

// The leaders' reply on the main thread: the table takes the leaders and the cards are painted.
void BM_LeaderCards(benchmark::State &state)
{
    const QString summary = summaryFor(state);
    const QList<LeaderModel> leaders{leader(QStringLiteral("801"), summary),
                                     leader(QStringLiteral("802"), QStringLiteral("枫渡县委书记。"))};
    double totalMs = 0;
    for (auto _ : state) {
        auto *column = qobject_cast<XZViewController *>(ClassRegistry::create(QStringLiteral("XZViewController")));
        column->setProperty("classid", QStringLiteral("2637"));
        QWidget *view = column->view();
        // The first load (refused) ends before the reply stands in.
        Dispatch::drain();
        QElapsedTimer t;
        t.start();
        column->showLeaders(leaders);
        paint(view);
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        delete column;
    }
    state.counters["ms_main_thread"] = totalMs / double(state.iterations());
    state.counters["share_of_50ms"] = totalMs / double(state.iterations()) / BudgetMs;
}
BENCHMARK(BM_LeaderCards)->ArgName("megabyte")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the leader page: the page is built and painted.
void BM_LeaderPage(benchmark::State &state)
{
    const LeaderModel shown = leader(QStringLiteral("801"), summaryFor(state));
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *page = new XZDetailViewController;
        page->leaderModel = shown;
        paint(page->view());
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        Dispatch::drain();
        delete page;
    }
    state.counters["ms_main_thread"] = totalMs / double(state.iterations());
    state.counters["share_of_50ms"] = totalMs / double(state.iterations()) / BudgetMs;
}
BENCHMARK(BM_LeaderPage)->ArgName("megabyte")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nothing leaves the machine: the app's requests are refused at once, and nothing is stored
    // outside a folder of this run.
    QTemporaryDir data;
    DataFolders::setRoot(data.path());
    AppConfig::instance().setValue(QStringLiteral("SERVER_BASE"), QStringLiteral("http://127.0.0.1:9"));
    WebView::setFactory([](QWidget *parent) { return new FakeWebView(parent); });
    Screen::setSize(QSize(375, 667));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
