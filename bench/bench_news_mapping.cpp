// What mapping a news list reply into list items costs next to parsing the same bytes: bare
// JSON parsing, mapping the parsed list into IndexNewsItemModel, and both together, for pages
// of 10 and 100 items. Prints the mapping / parsing ratio at the end.
#include "net/ModelMapper.h"
#include "net/models/IndexNewsItemModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Items shaped like the server's: every field present, a photo set every tenth item.
QByteArray newsListReply(int items)
{
    // Each item's ID starts at 2361000 and counts up.
    QJsonArray value;
    for (int i = 0; i < items; ++i) {
        const QString id = QString::number(2361000 + i);
        QJsonArray tuji;
        // True for items 2, 12, 22 and so on: a page of 10 has one photo set and a page of 100 has
        // ten, each with 4 pictures.
        if (i % 10 == 2)
            for (int k = 0; k < 4; ++k)
                tuji.append(QJsonObject{{"ID", 10 * i + k}, {"Title", QStringLiteral("组图第%1张").arg(k + 1)},
                                        {"ImageUrl", "http://127.0.0.1:8080/img/harbor.jpg"},
                                        {"Content", QStringLiteral("海堤上的清晨，渔船陆续归港。")}});
        // Values mix strings and numbers. Every fifth item (i % 5 == 0) gets a biaoqian label,
        // every tenth gets IsBigPic 1, and tnum equals the size of tuji, either 4 or 0.
        value.append(QJsonObject{
            {"ID", id}, {"IsDirect", "0"}, {"Statusdirect", "0"}, {"DID", ""}, {"ClassID", "2361"},
            {"ParentID", "0"}, {"flag", 0}, {"hcity", ""}, {"biaoqian", i % 5 ? "" : "头条"},
            {"Url", "http://127.0.0.1:8080/web/page.html?id=" + id}, {"IsPic", "1"},
            {"IsAtlas", i % 10 == 2 ? "1" : "0"}, {"IsBigPic", i % 10 == 0 ? 1 : 0},
            {"BigPic", "http://127.0.0.1:8080/img/tide.jpg"}, {"tnum", tuji.size()}, {"tuji", tuji},
            {"jixing", QJsonArray()}, {"IsTitle", "0"}, {"pic", "http://127.0.0.1:8080/img/bridge.jpg"},
            {"ypic", "http://127.0.0.1:8080/img/thumb.jpg"},
            {"title", QStringLiteral("汐城港区新泊位投入运营 第%1条").arg(i)},
            {"PublishTime", "2024-05-28 08:30:00"}, {"ClassCn", QStringLiteral("要闻")},
            {"absContent", QStringLiteral("记者从相关部门获悉，这项工作已按计划推进，市民反响良好。")},
            {"reply", QString::number(i % 97)}, {"Hits", 100 + i}, {"show", QString::number(100 + i)},
            {"clktracker", ""}, {"imptracker", ""}, {"iswpp", "0"}});
    }
    // Compact output, so no whitespace is added to the bytes that are parsed.
    return QJsonDocument(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", value}, {"totalpages", 3}}}})
        .toJson(QJsonDocument::Compact);
}

// If data or value is missing, the result is an undefined QJsonValue instead of an error.
QJsonValue listOf(const QJsonDocument &doc)
{
    return doc.object().value("data").toObject().value("value");
}

void BM_Parse(benchmark::State &state)
{
    const QByteArray body = newsListReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(listOf(QJsonDocument::fromJson(body)));
    // Throughput is iterations × reply size, so the 10- and 100-item runs can be compared per
    // byte.
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_Parse)->Arg(10)->Arg(100);

void BM_Map(benchmark::State &state)
{
    // Parsing happens once before timing, so the loop measures mapping alone.
    const QJsonValue list = listOf(QJsonDocument::fromJson(newsListReply(int(state.range(0)))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ModelMapper::listFromJson<IndexNewsItemModel>(list));
}
BENCHMARK(BM_Map)->Arg(10)->Arg(100);

void BM_ParseAndMap(benchmark::State &state)
{
    const QByteArray body = newsListReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ModelMapper::listFromJson<IndexNewsItemModel>(listOf(QJsonDocument::fromJson(body))));
}
BENCHMARK(BM_ParseAndMap)->Arg(10)->Arg(100);

// Keeps each run's CPU time (steadier than wall time on a busy machine) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Runs through the console output first, then records the times. Only RT_Iteration runs are
    // kept, so aggregate rows from repetitions are skipped. Keys are names such as "BM_Parse/10",
    // and a later run with the same name replaces an earlier one.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    void printRatios() const
    {
        // The suffixes match the names produced by Arg(10) and Arg(100).
        for (const char *items : {"10", "100"}) {
            const auto parse = m_times.find(std::string("BM_Parse/") + items);
            const auto map = m_times.find(std::string("BM_Map/") + items);
            // Skips a size when either benchmark was filtered out, or when parsing shows no time,
            // which would otherwise divide by zero.
            if (parse == m_times.end() || map == m_times.end() || parse->second <= 0)
                continue;
            // Both times are in the same unit, so the ratio has none: for example, mapping at 30
            // and parsing at 20 prints 1.50.
            std::printf("mapping / parsing (CPU time), %s items: %.2f\n", items, map->second / parse->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The reporter has to outlive the runs, because printRatios reads what ReportRuns recorded.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
