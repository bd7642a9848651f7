/*
 * Reads request replies in two ways: writeResult hands any reply that came to the model parser for
 * its statecode and message, and usableEntries filters a reply's list down to entries that can
 * become rows.
 */
#include "net/ReplyReading.h"

#include "net/DictionaryToModelParse.h"

#include <QJsonObject>

#include <cmath>

std::optional<CommenReturnData> ReplyReading::writeResult(const std::optional<QJsonValue> &reply)
{
    if (!reply)
        return std::nullopt;
    return DictionaryToModelParse::dictToModel_CommenReturnData(reply);
}

namespace {

bool isId(const QJsonValue &v)
{
    if (v.isString())
        return !v.toString().trimmed().isEmpty();
    // A number counts as an id only when it is finite and whole: 12 passes, while 12.5 and NaN do
    // not.
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) && d == std::floor(d);
    }
    return false;
}

}

QJsonArray ReplyReading::usableEntries(const QJsonArray &list, const QString &idKey, const QString &titleKey, int cap)
{
    QJsonArray out;
    for (const QJsonValue &entry : list) {
        if (out.size() >= cap)
            break;
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        const QJsonValue title = object.value(titleKey);
        if (!isId(object.value(idKey)) || !title.isString() || title.toString().trimmed().isEmpty())
            continue;
        out.append(entry);
    }
    return out;
}
