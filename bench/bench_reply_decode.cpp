// How long decoding a reply body takes: charset detection plus Qt's JSON reader.
#include "net/ReplyDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

// Five fields per item, all present, in the same data/value envelope as the list replies.
static QByteArray newsListReply(int items)
{
    QJsonArray value;
    for (int i = 0; i < items; ++i)
        value.append(QJsonObject{{"ID", QString::number(1000 + i)}, {"Title", QStringLiteral("栖屿新闻标题 %1").arg(i)},
                                 {"IsAtlas", "0"}, {"PicUrl", "http://127.0.0.1/p.jpg"}, {"vhits", 12}});
    return QJsonDocument(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", value}, {"totalpages", 5}}}})
        .toJson(QJsonDocument::Compact);
}

// This and the next benchmark decode the same body and differ only in the content type passed: one
// names the charset, the other does not.
static void BM_DecodeWithCharset(benchmark::State &state)
{
    const QByteArray body = newsListReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplyDecoder::decode(body, "application/json; charset=utf-8"));
}
BENCHMARK(BM_DecodeWithCharset)->Arg(10)->Arg(100);

static void BM_DecodeWithoutCharset(benchmark::State &state)
{
    const QByteArray body = newsListReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplyDecoder::decode(body, "application/json"));
}
BENCHMARK(BM_DecodeWithoutCharset)->Arg(10)->Arg(100);

// Supplies main; no Qt application object is created.
BENCHMARK_MAIN();
