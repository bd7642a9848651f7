// How long building an article page takes: a news page with 20 pictures and 10 comments, one of
// 5 MB of text, and a board item page from its template, with the stores answered in memory; and
// making a 5 MB page into the document the page engine is served.
#include "detail/DetailLookups.h"
#include "detail/HandleNewsDetail.h"
#include "platform/pageengine/DocumentScheme.h"
#include "utils/CommonFunc.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Answers every lookup from memory so no store is touched: any column id gets a default
// ColumnItem, and every isNewsDetailZan, isPoliticsZan and isPhotographZan check answers false.
class MemoryLookups : public DetailLookups
{
public:
    std::optional<ColumnItem> column(const std::optional<QString> &) const override { return ColumnItem{}; }
    bool isNewsDetailZan(const std::optional<QString> &, const std::optional<QString> &) const override { return false; }
    bool isPoliticsZan(const std::optional<QString> &, const std::optional<QString> &) const override { return false; }
    bool isPhotographZan(const std::optional<QString> &, const std::optional<QString> &) const override { return false; }
};

// One instance for the whole run; context() stores its address, which stays valid because it lives
// at namespace scope.
const MemoryLookups lookups;

HandleNewsDetail::Context context()
{
    // Keeps everything from the app context except the lookups, which are pointed at the in-memory
    // ones.
    HandleNewsDetail::Context c = HandleNewsDetail::Context::app();
    c.lookups = &lookups;
    return c;
}

// Picture i gets width 400 + 20·i (picture 19 is 780) and the ref <!--IMG#i-->, the same marker
// body() writes after paragraph i, so pictures(n) and body(n) line up one to one.
QList<NewsDetailImageModel> pictures(int count)
{
    QList<NewsDetailImageModel> out;
    for (int i = 0; i < count; ++i) {
        NewsDetailImageModel p;
        p.url = QStringLiteral("http://img.example/%1.jpg").arg(i);
        p.width = 400 + 20 * i;
        p.ref = QStringLiteral("<!--IMG#%1-->").arg(i);
        out.append(p);
    }
    return out;
}

QString body(int pictureCount)
{
    QString html;
    // One paragraph with a link per picture, each followed by its marker; a count of 0 gives an
    // empty body.
    for (int i = 0; i < pictureCount; ++i)
        html += QStringLiteral("<p>第%1段：记者从相关部门获悉，这项工作已按计划推进，市民反响良好。据介绍，下一步还将听取群众意见，"
                               "持续完善配套服务。<a href=\"http://example.com/%1\">延伸阅读</a></p><!--IMG#%1-->")
                    .arg(i);
    return html;
}

void BM_NewsPage(benchmark::State &state)
{
    // The Arg given at registration, 20, which sets both the paragraph count and the picture
    // count.
    const int pictureCount = int(state.range(0));
    NewsDetailsModel d;
    d.ID = QStringLiteral("1");
    d.ClassID = QStringLiteral("2361");
    d.title = QStringLiteral("汐城港区新泊位投入运营");
    d.Source = QStringLiteral("鹭洲晨刊");
    d.ClassCn = QStringLiteral("要闻");
    d.PublishTime = QStringLiteral("1716897600");
    // The body is handed over base64-encoded, as base64StringFromText produces it.
    d.Content = CommonFunc::base64StringFromText(body(pictureCount));
    d.IMG = pictures(pictureCount);
    QList<CommentItem> comments;
    for (int i = 0; i < 10; ++i) {
        CommentItem c;
        c.author = QStringLiteral("读者%1").arg(i);
        c.dateline = QStringLiteral("05月28日 20:%1").arg(10 + i);
        c.content = QStringLiteral("新泊位一开，排队的船少多了，给港区点赞！");
        comments.append(c);
    }
    // Three default-constructed related items.
    QList<NewsDetailRelatedModel> related(3);
    const auto ctx = context();
    // Only the last iteration's size survives. QString::size counts UTF-16 units, which is why the
    // counter is named page_chars and not bytes.
    qint64 bytes = 0;
    for (auto _ : state) {
        // All inputs are built once above the loop, so each iteration times only the page build.
        const QString page = HandleNewsDetail::getHTMLDetail(d, related, {}, comments, false, 1.39, ctx);
        bytes = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["page_chars"] = double(bytes);
}
BENCHMARK(BM_NewsPage)->Arg(20)->Unit(benchmark::kMicrosecond);

// 5 MB of Chinese text in paragraphs of a thousand characters.
QString hugeBody()
{
    const QString paragraph = QStringLiteral("<p>%1</p>").arg(QStringLiteral("港区新泊位投入运营后，进出港船舶排队时间明显缩短，码头作业效率稳步提高。").repeated(30));
    // The repeat count rounds down: one sentence is 36 characters, 108 bytes in UTF-8, so a
    // paragraph is 30 × 108 + 7 = 3,247 bytes, and 5,000,000 / 3,247 gives 1,539 copies, 4,997,133
    // bytes.
    return paragraph.repeated(5'000'000 / paragraph.toUtf8().size());
}

void BM_HugeNewsPage(benchmark::State &state)
{
    // Only the title and content are set; related items, comments and the remaining fields are
    // left empty.
    NewsDetailsModel d;
    d.title = QStringLiteral("汐城港区新泊位投入运营");
    d.Content = CommonFunc::base64StringFromText(hugeBody());
    const auto ctx = context();
    for (auto _ : state)
        benchmark::DoNotOptimize(HandleNewsDetail::getHTMLDetail(d, {}, {}, {}, false, 1.39, ctx));
}
BENCHMARK(BM_HugeNewsPage)->Unit(benchmark::kMillisecond);

void BM_HugeServedDocument(benchmark::State &state)
{
    // The document is assembled once outside the loop, so only DocumentScheme::document is timed.
    const QString page = QStringLiteral("<!DOCTYPE html><html><body>") + hugeBody() + QStringLiteral("</body></html>");
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentScheme::document(page, HandleNewsDetail::pageBaseUrl()));
}
BENCHMARK(BM_HugeServedDocument)->Unit(benchmark::kMillisecond);

void BM_BoardPage(benchmark::State &state)
{
    ComplainsDetailModel d;
    d.id = QStringLiteral("501");
    d.title = QStringLiteral("老城区路灯多日不亮");
    // Unlike the news page, this content is passed as plain HTML, not base64.
    d.content = body(5);
    d.imgs = pictures(5);
    for (int i = 0; i < 10; ++i) {
        CmtModel c;
        c.author = QStringLiteral("读者%1").arg(i);
        c.content = QStringLiteral("附近也是，晚上出门很不方便。");
        d.cmts.append(c);
    }
    const auto ctx = context();
    for (auto _ : state)
        benchmark::DoNotOptimize(HandleNewsDetail::getHTMLDetailForComplain(&d, {}, true, 1.39, ctx));
}
BENCHMARK(BM_BoardPage)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    // The application object lives for the whole of main, so it exists while every benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
