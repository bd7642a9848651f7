// Test runner for every test executable: a QApplication on the offscreen platform, a private
// data folder for this process, and libcurl initialised before any thread starts.
#include "net/HttpTransport.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Screens that load by themselves must not reach the group's real servers from a test: every
    // address goes to a closed loopback port unless a test points it at its stand-in server.
    if (qgetenv("QIYU_SERVER_BASE").isEmpty())
        qputenv("QIYU_SERVER_BASE", "http://127.0.0.1:9");
    HttpTransport::globalInit();
    QTemporaryDir dataDir;
    qputenv("QIYU_DATA_DIR", dataDir.path().toLocal8Bit());
    DataFolders::setRoot(dataDir.path());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qiyu-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
