#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Tells the server of a reader's column subscription ("set_news_dingyue") off the main thread.
// Only a signed-in reader's change is sent; the local change stays whatever the server says.
namespace ColumnSubscribeReport {

struct Answer {
    bool accepted = false;
    QString message; // the server's text when it refused; empty when nothing came back
};

// The request version each screen has always sent: the subscription centre "3.9", the
// single-column page "3.0". Both are protocol constants the server tells apart.
inline const QString CentreVersion = QStringLiteral("3.9");
inline const QString ColumnPageVersion = QStringLiteral("3.0");

// Whether a reader is signed in (the preference `token` is set).
bool canSend();
// Sends the change when a reader is signed in and answers `done` on the main thread, unless
// `context` is gone by then. False (and nothing sent) when nobody is signed in.
bool send(const QString &classid, bool subscribe, const QString &version, QObject *context,
          std::function<void(const Answer &)> done);
// The text a screen shows when the server did not take the change.
QString refusalText(const Answer &answer);

}
