#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

// An error as the app's helpers report it: a code and, optionally, user information whose keys
// keep the order in which they were given. A nested ordered map travels as
// QVariant::fromValue(AppError::Info).
struct AppError
{
    using Info = QList<QPair<QString, QVariant>>;

    qint64 code = 0;
    std::optional<Info> userInfo;

    std::optional<QVariant> value(const QString &key) const
    {
        if (userInfo)
            for (const auto &[k, v] : *userInfo)
                if (k == key)
                    return v;
        return std::nullopt;
    }
};
