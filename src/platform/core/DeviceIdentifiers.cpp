/*
 * Gives each identifier name one upper-case UUID text per installation, stored in Identifiers.json
 * in the data root. vendorId() and advertisingId() are two such names.
 */
#include "platform/core/DeviceIdentifiers.h"

#include "platform/core/DataFolders.h"
#include "platform/core/OwnerOnly.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QUuid>

namespace DeviceIdentifiers {

QString persistentId(const QString &name)
{
    // Holding the mutex across read, create and write means two threads asking for a new name get
    // the same id.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QString path = DataFolders::root() + QStringLiteral("/Identifiers.json");
    QJsonObject ids;
    QFile in(path);
    // A missing or unparsable file reads as an empty object, so a fresh id is made.
    if (in.open(QIODevice::ReadOnly))
        ids = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    QString id = ids.value(name).toString();
    if (!id.isEmpty())
        return id;
    id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    ids.insert(name, id);
    QSaveFile out(path);
    // If the write fails the new id is still returned, but the next call makes another.
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QJsonDocument(ids).toJson(QJsonDocument::Compact));
        OwnerOnly::restrictOpenFile(out);
        out.commit();
    }
    return id;
}

QString vendorId() { return persistentId(QStringLiteral("vendor")); }
QString advertisingId() { return persistentId(QStringLiteral("advertising")); }
QString deviceModel() { return QStringLiteral("iPhone"); }
QString systemVersion() { return QStringLiteral("9.3"); }

}
