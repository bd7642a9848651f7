#pragma once
// The videos the tests play (header only): the fixtures (tests/fixtures/video, make_clips.sh) and
// the demo's news video.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace VideoFixtures {

inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray fixture(const char *name) { return read(QStringLiteral(QIYU_TEST_FIXTURES_DIR "/video/") + QLatin1String(name)); }

// 480 × 270, four seconds, H.264 with AAC sound.
inline QByteArray newsVideo() { return read(QStringLiteral(QIYU_DEMO_CONTENT_DIR "/video/night-ferry.mp4")); }

}
