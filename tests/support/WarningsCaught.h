#pragma once
// The warnings the app logs while a test looks (header only).

#include <QStringList>
#include <QtGlobal>

// Collects the warnings given while it lives, instead of the runner's handler seeing them, or
// (`passOn`) as well.
class WarningsCaught
{
public:
    explicit WarningsCaught(bool passOn = false) : m_previous(qInstallMessageHandler(keep))
    {
        caught().clear();
        passedOn() = passOn ? m_previous : nullptr;
    }
    ~WarningsCaught()
    {
        qInstallMessageHandler(m_previous);
        passedOn() = nullptr;
    }
    WarningsCaught(const WarningsCaught &) = delete;
    WarningsCaught &operator=(const WarningsCaught &) = delete;

    const QStringList &warnings() const { return caught(); }

private:
    static QStringList &caught()
    {
        static QStringList warnings;
        return warnings;
    }
    static QtMessageHandler &passedOn()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg)
            caught() << message;
        if (passedOn())
            passedOn()(type, context, message);
    }

    QtMessageHandler m_previous;
};
