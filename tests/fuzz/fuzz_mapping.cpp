// Arbitrary reply bodies through parsing and every reply mapping, including the ones that write
// zorv.db (kept in a private temporary data folder, on a memory file system when there is one).
#include "DBHelper/Stores.h"
#include "net/DictionaryToModelParse.h"
#include "net/ReplyDecoder.h"
#include "platform/core/DataFolders.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_data;

void freshDataFolder()
{
    Stores::closeAll();
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_data = std::make_unique<QTemporaryDir>(base + QStringLiteral("/qiyu-fuzz-XXXXXX"));
    DataFolders::setRoot(g_data->path());
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    freshDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static unsigned runs = 0;
    // Keep the tables small so every run stays fast.
    if (++runs % 2000 == 0)
        freshDataFolder();
    if (size < 1)
        return 0;
    // First byte: bit 0 forces a successful statecode so the mappings go past the success
    // test; bit 1 picks the first page; bit 2 the board column.
    const uint8_t flags = data[0];
    auto reply = ReplyDecoder::decode(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)),
                                      "application/json; charset=utf-8");
    if (reply && reply->isObject() && (flags & 1)) {
        QJsonObject o = reply->toObject();
        o.insert(QStringLiteral("statecode"), 1);
        o.insert(QStringLiteral("message"), QStringLiteral("success"));
        reply = QJsonValue(o);
    }
    const qint64 page = (flags & 2) ? 0 : 1;
    const QString classid = (flags & 4) ? QStringLiteral("2408") : QStringLiteral("2361");

    using P = DictionaryToModelParse;
    (void)P::dictToModel_CommenReturnData(reply);
    (void)P::DictToModel_ComplainDetailsData(reply);
    (void)P::DictToModel_CommentListData(reply);
    (void)P::DictToModel_NewDiscoverData(reply);
    (void)P::DictToModel_NewDiscoverMoreData(reply);
    (void)P::DictToModel_DiscoverMoreData(reply);
    (void)P::DictToModel_DiscoverData(reply);
    (void)P::DictToModel_NewListFoucusImage(reply);
    (void)P::DictToModel_ZtNewListData(reply);
    (void)P::DictToModel_UserLoginRetData(reply);
    (void)P::checkNumber(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)P::DictToModel_AllColumnsData(reply);
    (void)P::DictToModel_NewsDetailsData(reply);
    (void)P::DictToModel_ComplainCategoryData(reply);
    (void)P::DictToModel_ComplainAreaData(reply);
    (void)P::DictToModel_NewListData(classid, reply, page);
    (void)P::DictToModel_ComplainListData(reply, page);
    return 0;
}
