/*
 * Appends each start-up event with the current epoch milliseconds to the file named by
 * QIYU_FIRST_ROWS_FILE, once per event per process.
 */
#include "home/FirstRowsProbe.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

namespace FirstRowsProbe {

bool enabled() { return !qEnvironmentVariableIsEmpty("QIYU_FIRST_ROWS_FILE"); }

void note(const QString &event)
{
    static QSet<QString> noted;
    if (!enabled() || noted.contains(event))
        return;
    // The event counts as noted even when the file cannot be opened, so a failed write is not
    // tried again.
    noted.insert(event);
    QFile file(qEnvironmentVariable("QIYU_FIRST_ROWS_FILE"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QStringLiteral("%1 %2\n").arg(event).arg(QDateTime::currentMSecsSinceEpoch()).toUtf8());
}

}
