#pragma once
// The warnings the app logs while a test looks (header only).

#include <QStringList>
#include <QtGlobal>

// Collects the warnings given while it lives, instead of the runner's handler seeing them.
class WarningsCaught
{
public:
    WarningsCaught() : m_previous(qInstallMessageHandler(keep)) { caught().clear(); }
    ~WarningsCaught() { qInstallMessageHandler(m_previous); }
    WarningsCaught(const WarningsCaught &) = delete;
    WarningsCaught &operator=(const WarningsCaught &) = delete;

    const QStringList &warnings() const { return caught(); }

private:
    static QStringList &caught()
    {
        static QStringList warnings;
        return warnings;
    }
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            caught() << message;
    }

    QtMessageHandler m_previous;
};
