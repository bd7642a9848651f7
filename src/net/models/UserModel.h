/*
 * A record for the sign-in reply, filled by name through the table that fields() builds.
 */
#pragma once

#include "net/ModelMapper.h"

// The sign-in reply.
struct UserModel
{
    static constexpr const char *kClassName = "UserModel";

    std::optional<QString> username;
    std::optional<QString> auth;      // the token
    std::optional<QString> uid;
    std::optional<QString> mobile;
    std::optional<QString> photo;
    std::optional<QString> userAgent;

    bool operator==(const UserModel &) const = default;

    static const ModelFields<UserModel> &fields()
    {
        using M = UserModel;
        // "user_agent" fills userAgent; it is the only entry whose reply key differs from its
        // member name.
        static const ModelFields<M> table{
            {"username", &M::username}, {"auth", &M::auth}, {"uid", &M::uid}, {"mobile", &M::mobile},
            {"photo", &M::photo}, {"user_agent", &M::userAgent},
        };
        return table;
    }
};
