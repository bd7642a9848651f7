#pragma once

#include <QString>

#include <functional>

class QWidget;

// The text-message composer. The desktop sends no text messages: it answers that it cannot.
class SmsComposer
{
public:
    enum class Result { Cancelled, Sent, Failed };
    using Done = std::function<void(Result result)>;

    virtual ~SmsComposer() = default;
    virtual bool canSendText() const { return false; }
    // Shows the composer with `body` over `host`'s window; `done` follows once it closes.
    virtual void present(QWidget *host, const QString &body, Done done);

    static SmsComposer &current();
    // Installs `composer` (not owned); nullptr restores the desktop one.
    static void setCurrent(SmsComposer *composer);
};

// Records what was asked; the test answers through the kept callback.
class FakeSmsComposer : public SmsComposer
{
public:
    bool available = true;
    int shown = 0;
    QString lastBody;
    Done pending;

    bool canSendText() const override { return available; }
    void present(QWidget *, const QString &body, Done done) override
    {
        ++shown;
        lastBody = body;
        pending = std::move(done);
    }
};
