// 栖屿: the newspaper group's news client in a phone-sized window.
#include "net/HttpTransport.h"
#include "platform/controllers/AppWindow.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/MediaBackend.h"
#include "platform/core/OwnerOnly.h"
#include "platform/core/PageEngineSandbox.h"
#include "platform/core/PushInbox.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/pageengine/DocumentScheme.h"
#include "shell/AppDelegate.h"
#include "shell/DeveloperEntry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {
// QIYU_SCREENSHOT=<file.png>: save a picture of the window after QIYU_SCREENSHOT_AFTER_MS
// (default 5 s) and quit; the headless demo uses it.
void scheduleScreenshot(QWidget *window)
{
    const QString path = qEnvironmentVariable("QIYU_SCREENSHOT");
    if (path.isEmpty())
        return;
    bool ok = false;
    int after = qEnvironmentVariableIntValue("QIYU_SCREENSHOT_AFTER_MS", &ok);
    if (!ok)
        after = 5000;
    QTimer::singleShot(after, window, [window, path] {
        window->grab().save(path);
        QApplication::quit();
    });
}
}

int main(int argc, char **argv)
{
    // Root without being told otherwise: the page engine would refuse to start, leaving no window
    // and a line of its own in the log; the app says why and what to do, and stops.
    if (const QString why = PageEngineSandbox::whyItCannotStart(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // Every other user's pages keep the sandbox, whatever the environment or the arguments say.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const QStringList arguments = PageEngineSandbox::keep(given);
    std::vector<QByteArray> keptBytes;
    std::vector<char *> kept;
    if (arguments != given) {
        for (const QString &a : arguments)
            keptBytes.push_back(a.toLocal8Bit());
        for (QByteArray &a : keptBytes)
            kept.push_back(a.data());
        kept.push_back(nullptr);
        argc = int(arguments.size());
        argv = kept.data();
    }
    // Before anything is written: the data and caches folders hold the reader's token, history
    // and pictures, whichever part of the program or of Qt writes them.
    OwnerOnly::restrictNewFiles();
    HttpTransport::globalInit();
    MediaBackend::choose();
    DocumentScheme::registerScheme();
    QCoreApplication::setApplicationName(QStringLiteral("qiyu"));
    QCoreApplication::setOrganizationName(QStringLiteral("qiyu"));
    // A folder the app cannot read or write would give a window that keeps nothing and shows
    // nothing: the start says so instead.
    const QString data = DataFolders::root();
    if (const QString why = DataFolders::whyUnusable(data); !why.isEmpty()) {
        std::fprintf(stderr, "qiyu: cannot use the data folder %s: %s\n", qPrintable(QDir::toNativeSeparators(data)),
                     qPrintable(why));
        return 2;
    }

    // --push <file.json> starts as from that push; --open <ClassName> opens a screen no built
    // screen opens yet (see README).
    QJsonObject asked;
    const qsizetype at = arguments.indexOf(QStringLiteral("--push"));
    if (at >= 0 && at + 1 < arguments.size()) {
        QFile file(arguments.at(at + 1));
        if (file.open(QIODevice::ReadOnly) && file.size() <= PushInbox::MaxPayloadBytes) {
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
            if (doc.isObject())
                asked.insert(QStringLiteral("push"), doc.object());
        }
    }
    const qsizetype open = arguments.indexOf(QStringLiteral("--open"));
    if (open >= 0 && open + 1 < arguments.size())
        asked.insert(QStringLiteral("open"), arguments.at(open + 1));

    // One instance per data folder: a start on a folder the app already runs on hands what it
    // was asked to that one, which comes to the front, and ends here. Decided before the
    // application object exists: a start that waits (another start deciding, a running one slow
    // to answer) waits here, bounded, with no window and no bus; a running app never waits on
    // it, its own thread answers later starts.
    SingleInstance instance(data);
    const SingleInstance::Outcome outcome = instance.start(asked);
    if (!instance.why().isEmpty())
        std::fprintf(stderr, "qiyu: %s\n", qPrintable(instance.why()));
    switch (outcome) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Busy:
        return 3; // never a second window on the folder: the one there is alive, only slow or stopped
    case SingleInstance::Outcome::Running:
    case SingleInstance::Outcome::RunningAlone:
        break;
    }

    QApplication app(argc, argv);
    // What a screen reader reads of the app's own widgets, and of its pages.
    Accessible::install();
    Accessible::preparePageEngine();
    // Quitting ends every request in flight, so no worker keeps the process waiting on a server.
    HttpTransport::cancelAllOnQuit();
    // The installed desktop entry: the desktop shows its name and icon for the app's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.luzhouchenkan.qiyu"));
    QApplication::setApplicationVersion(AppConfig::instance().value(QStringLiteral("APP_VERSION")));

    // Pushes arrive through a folder here (see README).
    PushInbox push;
    PushService::setCurrent(&push);
    // While the window is minimised or behind another, pushes show through the desktop's
    // notification service.
    DesktopNotifications desktopNotifications;
    DesktopNotifications::setCurrent(&desktopNotifications);
    QVariantMap launchOptions;
    if (asked.contains(QStringLiteral("push")))
        launchOptions.insert(QString::fromLatin1(AppDelegate::RemoteNotificationKey),
                             asked.value(QStringLiteral("push")).toObject().toVariantMap());

    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions(launchOptions);
    if (asked.contains(QStringLiteral("open")))
        DeveloperEntry::openWhenReady(asked.value(QStringLiteral("open")).toString());
    // What a later start on this folder asks: its push opens as one the reader opened, its screen
    // opens, and the window comes to the front either way.
    QObject::connect(&instance, &SingleInstance::received, &delegate, [&delegate](const QJsonObject &message) {
        const QJsonObject push = message.value(QStringLiteral("push")).toObject();
        if (!push.isEmpty())
            delegate.didOpenRemoteNotification(push.toVariantMap());
        else
            delegate.bringWindowForward();
        const QString open = message.value(QStringLiteral("open")).toString();
        if (!open.isEmpty())
            DeveloperEntry::openWhenReady(open);
    });
    instance.takeMessages();
    scheduleScreenshot(delegate.getWindow());
    const int result = app.exec();
    AppWindow::destroy(); // the screens go while the delegate's services are still there
    PushService::setCurrent(nullptr);
    DesktopNotifications::setCurrent(nullptr);
    return result;
}
