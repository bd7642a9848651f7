#include "net/DictionaryToModelParse.h"

#include "platform/core/JsonView.h"

// Maps a write reply without any success test, so a refused reply still yields its statecode and
// message.
CommenReturnData DictionaryToModelParse::dictToModel_CommenReturnData(const std::optional<QJsonValue> &reply)
{
    CommenReturnData data;
    // An absent reply gives empty fields, which succeeded() then reads as failure.
    if (!reply)
        return data;
    const JsonView v(*reply);
    data.statecode = v.text(QStringLiteral("statecode"));
    data.message = v.text(QStringLiteral("message"));
    return data;
}
