#pragma once

#include <QString>

#include <optional>

class DemoContent;

// The readers' accounts the forum scripts keep in memory (sign-in, registration, avatar).
namespace DemoAccounts {

struct Reader
{
    QString name;     // the account name the reader signs in with
    QString uid;
    QString nickname; // the name other readers see in the live rooms' chat
    QString photo;    // the avatar's address, empty without one
};

// The signed-in reader whose sign-in gave `token`; nothing for an empty or unknown token.
std::optional<Reader> withToken(const DemoContent &content, const QString &token);

}
