#pragma once

#include "platform/core/PushService.h"
#include "platform/core/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The desktop's push service: registration succeeds with a token made once per installation,
// and payloads arrive as JSON files in a folder (the push inbox). Each `*.json` file that holds
// one JSON object is taken once, oldest name first, deleted, and delivered as a received
// payload; files that are not a JSON object are deleted without delivery. Writers write under
// another name and rename to `.json`, so a half-written file is never read. A link, or a file
// larger than MaxPayloadBytes (also one that grows past it while being read), is deleted unread;
// what a link points at is never read nor touched.
//
// The folder is `push-inbox` in the data folder, or QIYU_PUSH_INBOX when set.
class PushInbox : public PushService
{
public:
    static constexpr int PollMs = 500;
    // Payloads are a few hundred bytes; anything far larger is not one.
    static constexpr qint64 MaxPayloadBytes = 64 * 1024;

    explicit PushInbox(const QString &folder = QString());
    ~PushInbox() override;

    static QString defaultFolder();
    QString folder() const { return m_folder; }

    void registerForRemoteNotifications() override;
    // Known once registered.
    QString registrationID() const override;

    // Delivers what lies in the folder now; the poll calls it.
    void takeWaiting();

    // Tests: runs between a file's size check and its read, where a writer might still add to it.
    static void setSizeCheckedHook(std::function<void(const QString &path)> hook);

private:
    QString m_folder;
    QString m_registrationId;
    std::unique_ptr<QObject> m_context; // guards the poll and the token delivery
    Scheduler *m_pollScheduler = nullptr;
    Scheduler::TaskId m_poll = 0;
};
