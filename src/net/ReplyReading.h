#pragma once

#include "net/CommenReturnData.h"
#include "net/ModelMapper.h"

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
