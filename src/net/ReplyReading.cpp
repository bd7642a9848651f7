#include "net/ReplyReading.h"

#include "net/DictionaryToModelParse.h"

std::optional<CommenReturnData> ReplyReading::writeResult(const std::optional<QJsonValue> &reply)
{
    if (!reply)
        return std::nullopt;
    return DictionaryToModelParse::dictToModel_CommenReturnData(reply);
}
