#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Drops a push into an inbox folder as a sender must: written under another name, then renamed,
// so that the inbox never reads half of it.
inline void dropPayload(const QString &folder, const QByteArray &json)
{
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/payload.tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    f.close();
    ASSERT_TRUE(QFile::rename(f.fileName(), folder + QStringLiteral("/payload.json")));
}
