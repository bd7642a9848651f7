#pragma once

#include <QString>
#include <QStringList>

// The signed-in user on this device, the one place that reads and writes it. It is kept twice,
// as the platform keeps it: the record UserInfo.plist in the documents folder (its UserName makes
// a user signed in) and the preference keys of the same names, which every other reader uses.
// Both files are owner-only in an owner-only folder; every change is written through at once.
namespace SignInState {

struct User
{
    QString userId;    // UID
    QString userName;  // UserName, and Nick
    QString token;     // token, sent as oauth_token
    QString photo;     // photo: the avatar's address
    QString telephone; // telephone
    QString userAgent; // user_agent
};

// UID, UserName, token, photo, Nick, telephone, user_agent.
const QStringList &keys();
QString recordPath();

// Writes the record, then the preference keys. False, with nothing changed, when the record
// cannot be written: a half-written sign-in would leave a token without a user or the reverse.
bool write(const User &user);
// A user name in the record.
bool isSignedIn();
// Removes the record and the keys that make a user: UID, UserName, Nick, token, photo.
void clear();

// After a password change: the names are written again from the preference keys; the other
// values of the record stay. False when nobody is signed in or the record cannot be written.
bool rewriteNames();
// The avatar's new address, in the record and the preference key.
void setPhoto(const QString &photo);

QString userId();
QString userName();
QString token();
QString photo();
QString nick();
// From the record, which the uploads have always named their files by.
QString telephone();
QString userAgent();

}
