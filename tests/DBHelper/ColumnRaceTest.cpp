#include "DBHelper/DBUtils.h"
#include "net/DictionaryToModelParse.h"
#include "platform/core/Preferences.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QJsonValue reply(int extraColumns)
{
    QJsonArray lanmu;
    for (const char *id : {"2", "2361", "2388", "2365"})
        lanmu.append(QJsonObject{{"classid", id}, {"title", QString::fromUtf8(id)}, {"defult", "1"}, {"flag", "0"}});
    for (int i = 0; i < extraColumns; ++i)
        lanmu.append(QJsonObject{{"classid", QString::number(5000 + i)}, {"title", "x"}, {"defult", "0"}});
    return QJsonObject{{"statecode", 1}, {"lanmu", lanmu}};
}

// The column synchronisation runs on a background thread while the main thread keeps reading
// the column table and writing the subscription tree through the shared connection. Every
// write of both sides lands, and no read sees a half-written bar or fails on a busy file.
// (Plain threads rather than the app's pool, so ThreadSanitizer sees every synchronisation.)
TEST(ColumnRace, BackgroundSyncAgainstMainThreadReadsLosesNothing)
{
    FreshDataFolder data;
    DictionaryToModelParse::DictToModel_NewsColumnsData(reply(0));
    Preferences::instance().setString("isAppupdate", "1");
    DBUtils &db = *DBUtils::sharedManager();
    db.clearAllColumnItems();

    constexpr int kSyncs = 30;
    std::atomic<bool> done{false};
    std::thread sync([&] {
        for (int i = 1; i <= kSyncs; ++i)
            DictionaryToModelParse::DictToModel_NewsColumnsData(reply(i));
        done = true;
    });

    const QStringList base{"2", "2361", "2388", "2365"};
    int reads = 0, added = 0, tornReads = 0;
    while (!done || reads == 0) {
        const QList<NewsColumn> columns = DBUtils::getNewsColumnLists();
        QStringList head;
        for (int i = 0; i < qMin<qsizetype>(4, columns.size()); ++i)
            head << columns[i].classid.value_or("");
        if (head != base)
            ++tornReads;
        ColumnItem item;
        item.classid = QString::number(added);
        item.parentId = "1";
        db.addSingleColumnItem(item);
        ++added;
        ++reads;
    }
    sync.join();

    EXPECT_EQ(tornReads, 0);
    EXPECT_GT(reads, 1) << "the reads did not overlap the synchronisation";
    const QList<NewsColumn> columns = DBUtils::getNewsColumnLists();
    QStringList ids;
    for (const auto &c : columns)
        ids << c.classid.value_or("?");
    ASSERT_EQ(columns.size(), 4 + kSyncs) << ids.join(' ').toStdString();
    for (int i = 0; i < kSyncs; ++i)
        EXPECT_EQ(columns[4 + i].classid, QString::number(5000 + i));
    EXPECT_EQ(db.getAllColumnItemFromDB().size(), added + 1);
}

}
