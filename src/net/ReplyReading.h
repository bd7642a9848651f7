#pragma once

#include "net/CommenReturnData.h"
#include "net/ModelMapper.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <optional>

// The two readings the request clients give their replies.
namespace ReplyReading {

// The list under `data` mapped into T, or nothing unless the statecode reads 1.
template <MappedModel T>
std::optional<QList<T>> listOf(const std::optional<QJsonValue> &reply);

// A write's statecode (as text) and message, or nothing when no reply came.
std::optional<CommenReturnData> writeResult(const std::optional<QJsonValue> &reply);

// The most entries a list reply gives: rows of a list, and columns of the column bar.
constexpr int kMaxListRows = 1000;
constexpr int kMaxColumns = 200;

// The entries of a reply's list that can become rows: objects whose `idKey` member is a
// non-empty text or a whole number and whose `titleKey` member is a non-empty text; at most
// `cap` of them, in reply order. Everything else in the list (nulls, bare values, entries
// with a missing or mistyped id or title) is skipped.
QJsonArray usableEntries(const QJsonArray &list, const QString &idKey, const QString &titleKey, int cap);

}

#include "platform/core/JsonView.h"

template <MappedModel T>
std::optional<QList<T>> ReplyReading::listOf(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.succeeded())
        return std::nullopt;
    return ModelMapper::listFromJson<T>(v["data"].raw());
}
