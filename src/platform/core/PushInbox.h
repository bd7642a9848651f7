#pragma once

#include "platform/core/PushService.h"
#include "platform/core/Scheduler.h"

#include <QObject>
#include <QString>

#include <memory>

// The desktop's push service: registration succeeds with a token made once per installation,
// and payloads arrive as JSON files in a folder (the push inbox). Each `*.json` file that holds
// one JSON object is taken once, oldest name first, deleted, and delivered as a received
// payload; files that are not a JSON object are deleted without delivery. Writers write under
// another name and rename to `.json`, so a half-written file is never read.
//
// The folder is `push-inbox` in the data folder, or QIYU_PUSH_INBOX when set.
class PushInbox : public PushService
{
public:
    static constexpr int PollMs = 500;

    explicit PushInbox(const QString &folder = QString());
    ~PushInbox() override;

    static QString defaultFolder();
    QString folder() const { return m_folder; }

    void registerForRemoteNotifications() override;
    // Known once registered.
    QString registrationID() const override;

    // Delivers what lies in the folder now; the poll calls it.
    void takeWaiting();

private:
    QString m_folder;
    QString m_registrationId;
    std::unique_ptr<QObject> m_context; // guards the poll and the token delivery
    Scheduler *m_pollScheduler = nullptr;
    Scheduler::TaskId m_poll = 0;
};
