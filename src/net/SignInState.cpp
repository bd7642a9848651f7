/*
 * Keeps the signed-in user in two places that every write updates together: a property-list record
 * in the documents folder, and preference keys of the same names. Writers save the record first
 * and set the preferences only after it was saved. Readers mostly use the preferences, while
 * isSignedIn and telephone read the record file on every call. The key names below are shared by
 * the record, the preferences and keys().
 */
#include "net/SignInState.h"

#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"

#include <QFile>

namespace SignInState {

namespace {

const QString kUID = QStringLiteral("UID");
const QString kUserName = QStringLiteral("UserName");
const QString kToken = QStringLiteral("token");
const QString kPhoto = QStringLiteral("photo");
const QString kNick = QStringLiteral("Nick");
const QString kTelephone = QStringLiteral("telephone");
const QString kUserAgent = QStringLiteral("user_agent");

QString pref(const QString &key) { return Preferences::instance().string(key); }

// The folders holding the record are the owner's alone by the data folders' own rule
// (DataFolders, OwnerOnly), which never follows a link nor touches a shared folder.
bool writeRecord(const QVariantMap &record) { return PropertyList::write(recordPath(), record); }

}

const QStringList &keys()
{
    static const QStringList all{kUID, kUserName, kToken, kPhoto, kNick, kTelephone, kUserAgent};
    return all;
}

QString recordPath() { return DataFolders::documentsFile(QStringLiteral("UserInfo.plist")); }

bool write(const User &user)
{
    // Nick is always written as the user name, so the two keys agree after a sign-in.
    const QVariantMap record{{kUID, user.userId},     {kUserName, user.userName},   {kToken, user.token},
                             {kPhoto, user.photo},    {kNick, user.userName},       {kTelephone, user.telephone},
                             {kUserAgent, user.userAgent}};
    if (!writeRecord(record))
        return false;
    Preferences &prefs = Preferences::instance();
    for (auto it = record.begin(); it != record.end(); ++it)
        prefs.setValue(it.key(), it.value());
    return true;
}

bool isSignedIn()
{
    // Because the record is read instead of the preferences, a user counts as signed in only while
    // the file exists and holds a user name.
    const auto record = PropertyList::read(recordPath());
    return record && record->contains(kUserName);
}

void clear()
{
    const QString path = recordPath();
    if (QFile::exists(path))
        QFile::remove(path);
    // The telephone number and the user agent stay: the next sign-in form offers the number, and
    // the pages keep presenting the same agent.
    Preferences::instance().removeKeys({kUID, kUserName, kNick, kToken, kPhoto});
}

bool rewriteNames()
{
    auto record = PropertyList::read(recordPath());
    if (!record || !record->contains(kUserName))
        return false;
    // The names and the UID are taken from the preference keys; the token, photo, telephone and
    // user agent already in the record are left as they were.
    const QString name = userName();
    record->insert(kUID, userId());
    record->insert(kUserName, name);
    record->insert(kNick, name);
    if (!writeRecord(*record))
        return false;
    Preferences &prefs = Preferences::instance();
    prefs.setValue(kUserName, name);
    prefs.setValue(kNick, name);
    prefs.setValue(kUID, userId());
    return true;
}

void setPhoto(const QString &photo)
{
    // The preference is set even when there is no record or it cannot be rewritten, so readers of
    // the key still see the new address.
    if (auto record = PropertyList::read(recordPath())) {
        record->insert(kPhoto, photo);
        writeRecord(*record);
    }
    Preferences::instance().setValue(kPhoto, photo);
}

QString userId() { return pref(kUID); }
QString userName() { return pref(kUserName); }
QString token() { return pref(kToken); }
QString photo() { return pref(kPhoto); }
QString nick() { return pref(kNick); }
QString telephone()
{
    const auto record = PropertyList::read(recordPath());
    return record ? record->value(kTelephone).toString() : QString();
}
QString userAgent() { return pref(kUserAgent); }

}
