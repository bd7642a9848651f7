// Test runner for every test executable: a QApplication on the offscreen platform, a private
// data folder for this process, and libcurl initialised before any thread starts. A picture
// named in the code that the app does not have fails the test that asked for it.
#include "net/HttpTransport.h"
#include "platform/core/DataFolders.h"
#include "platform/core/MediaBackend.h"
#include "platform/core/PageEngineSandbox.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/MissingPicture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QtMessageHandler g_previousHandler = nullptr;

void failOnMissingPicture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String(kMissingPictureWarning)))
        ADD_FAILURE() << message.toStdString();
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The page engine's sandbox stays on but for root (CI), as the scripts keep it.
    PageEngineSandbox::turnOffForRootOnly();
    // Screens that load by themselves must not reach the group's real servers from a test: every
    // address goes to a closed loopback port unless a test points it at its stand-in server.
    if (qgetenv("QIYU_SERVER_BASE").isEmpty())
        qputenv("QIYU_SERVER_BASE", "http://127.0.0.1:9");
    // The page engine reads this once, as its first page in the process starts: as the app's own
    // start sets it (Accessible::preparePageEngine), so that a test that reads a page's tree gets
    // it whichever test started the engine first.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    HttpTransport::globalInit();
    MediaBackend::choose(); // as the app does
    QTemporaryDir dataDir;
    qputenv("QIYU_DATA_DIR", dataDir.path().toLocal8Bit());
    DataFolders::setRoot(dataDir.path());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qiyu-tests"));
    g_previousHandler = qInstallMessageHandler(failOnMissingPicture);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
