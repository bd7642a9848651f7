// The crash hunt: starts the whole app offscreen in this process against the in-process
// stand-in server, over a fresh data folder, and walks it at random (see RandomWalk) for a
// bounded time. It fails on a crash or a sanitizer report (both end the process), on a sanitizer
// report of a video process the app started (written to files of the data folder, read at the
// end), on a hang (the main thread silent for longer than 2 s) and on a picture the app names but
// does not have.
//
// Random taps alone never find some screens, so the walk also opens registered screens by class
// name every --open-every steps (as `qiyu --open` does), its own share of them first: the
// registered screens are dealt round-robin into --shares shares (CI's four seeds), the share of
// seed N being number (N - 1) mod shares; then the others. A walk that ends by time fails when
// a screen of its share never came on screen, and names it; every run logs the screens it saw.
//
//   qiyu_hunt [--seed N] [--seconds S] [--steps N] [--step-ms MS] [--engine|--fake-web]
//             [--open-every K] [--shares N] [--article-video]
//             [--block-at-step K]   (blocks the main thread at step K: the watchdog must fail it)
//
// --article-video (with the real engine) first walks a reader's way to an article's video (see
// ArticleVideo): the run fails when a stage of it does not come; the walk's time starts after it.
//
// Environment: QIYU_HUNT_SEED and QIYU_HUNT_SECONDS for long local runs. Every step is logged
// to stderr ("seed N step K: ..."); --seed N --steps K replays a run up to step K. In a
// sanitized build the page views are the test double by default; --engine asks for the real
// engine (CI runs one such walk on a display).
#include "ArticleVideo.h"
#include "RandomWalk.h"
#include "Watchdog.h"

#include "net/HttpTransport.h"
#include "platform/controllers/AppWindow.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/MediaBackend.h"
#include "platform/core/PushInbox.h"
#include "platform/pageengine/DocumentScheme.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/pageengine/WebView.h"
#include "platform/player/MoviePlayer.h"
#include "platform/widgets/MissingPicture.h"
#include "server/StandInServer.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"

#include "platform/core/PageEngineSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HUNT_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HUNT_SANITIZED 1
#endif

namespace {

std::atomic<int> g_missingPictures{0};
QtMessageHandler g_previousHandler = nullptr;

void noteMissingPicture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String(kMissingPictureWarning))) {
        ++g_missingPictures;
        std::fprintf(stderr, "MISSING PICTURE: %s\n", qPrintable(message));
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

struct HuntArgs
{
    quint64 seed = 1;
    int seconds = 40;
    qint64 steps = 0;
    int stepMs = 80;
    qint64 blockAtStep = 0; // checks the watchdog: the main thread sleeps 3 s at that step
    qint64 starveAtStep = 0; // and: it awaits for 3 s a lock whose holder waits for a processor
    int openEvery = 6;
    int shares = 4;
    bool articleVideo = false;
#ifdef HUNT_SANITIZED
    bool engine = false;
#else
    bool engine = true;
#endif
};

HuntArgs parseHuntArgs(int argc, char **argv)
{
    HuntArgs a;
    bool ok = false;
    if (const int seed = qEnvironmentVariableIntValue("QIYU_HUNT_SEED", &ok); ok)
        a.seed = quint64(seed);
    if (const int seconds = qEnvironmentVariableIntValue("QIYU_HUNT_SECONDS", &ok); ok)
        a.seconds = seconds;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const QByteArray value = i + 1 < argc ? QByteArray(argv[i + 1]) : QByteArray();
        if (arg == "--seed")
            a.seed = value.toULongLong(), ++i;
        else if (arg == "--seconds")
            a.seconds = value.toInt(), ++i;
        else if (arg == "--steps")
            a.steps = value.toLongLong(), ++i;
        else if (arg == "--step-ms")
            a.stepMs = value.toInt(), ++i;
        else if (arg == "--block-at-step")
            a.blockAtStep = value.toLongLong(), ++i;
        else if (arg == "--starve-at-step")
            a.starveAtStep = value.toLongLong(), ++i;
        else if (arg == "--open-every")
            a.openEvery = value.toInt(), ++i;
        else if (arg == "--shares")
            a.shares = qMax(1, value.toInt()), ++i;
        else if (arg == "--engine")
            a.engine = true;
        else if (arg == "--fake-web")
            a.engine = false;
        else if (arg == "--article-video")
            a.articleVideo = true;
    }
    return a;
}

// The main thread awaits a lock that another thread holds while that thread waits for a
// processor: it shares one with a thread of the program that spins for 3 s, at the lowest
// priority there is, and needs 20 ms of that processor to let go.
void awaitAStarvedThread()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    std::mutex lock;
    std::atomic<bool> held{false};
    std::atomic<bool> spinning{false};
    std::thread spinner([&] {
        sched_setaffinity(0, sizeof one, &one);
        spinning = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
        }
    });
    std::thread holder([&] {
        std::lock_guard holding(lock);
        held = true;
        sched_setaffinity(0, sizeof one, &one);
        while (!spinning)
            std::this_thread::yield();
        const sched_param lowest{};
        sched_setscheduler(0, SCHED_IDLE, &lowest);
        const auto ranNs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
        };
        const qint64 from = ranNs();
        while (ranNs() - from < 20'000'000) {
        }
    });
    while (!held)
        std::this_thread::yield();
    { std::lock_guard awaited(lock); }
    holder.join();
    spinner.join();
}

// The registered screens of this seed's share, then all the others.
QStringList huntScreenOrder(const QStringList &registered, const HuntArgs &a, QStringList *share)
{
    QStringList rest;
    const int mine = int((a.seed + quint64(a.shares) - 1) % quint64(a.shares));
    for (int i = 0; i < registered.size(); ++i)
        (i % a.shares == mine ? *share : rest) << registered.at(i);
    return *share + rest;
}

}

int main(int argc, char **argv)
{
    const HuntArgs args = parseHuntArgs(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PageEngineSandbox::turnOffForRootOnly();
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    QTemporaryDir data;
    qputenv("QIYU_DATA_DIR", data.path().toLocal8Bit());
    // The video process built here; in a sanitizer build what its sanitizers find goes to files
    // of the data folder that the app hands it (a sealed process opens none itself).
    MoviePlayer::setProgram(QStringLiteral(QIYU_VIDEO_PROGRAM));
    const QString inbox = data.path() + QStringLiteral("/push-inbox");
    qputenv("QIYU_PUSH_INBOX", inbox.toLocal8Bit());

    HttpTransport::globalInit();
    MediaBackend::choose(); // as the app does
    DocumentScheme::registerScheme();
    DataFolders::setRoot(data.path());
    QApplication app(argc, argv);
    HttpTransport::cancelAllOnQuit();
    QApplication::setApplicationName(QStringLiteral("qiyu-hunt"));
    g_previousHandler = qInstallMessageHandler(noteMissingPicture);

    StandInServer server;
    if (server.start(0) <= 0) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 2;
    }
    AppConfig::instance().setValue(QStringLiteral("SERVER_BASE"), server.baseUrl());
    if (!args.engine)
        WebView::setFactory([](QWidget *parent) { return new FakeWebView(parent); });

    std::fprintf(stderr, "hunt: seed %llu, %d s, step %d ms, %s pages, data %s\n",
                 static_cast<unsigned long long>(args.seed), args.seconds, args.stepMs,
                 args.engine ? "engine" : "test-double", qPrintable(data.path()));

    Watchdog watchdog(2000);
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&watchdog] { watchdog.beat(); });
    heartbeat.start(50);

    int result = 0;
    bool journeyFailed = false;
    {
        PushInbox push(inbox);
        PushService::setCurrent(&push);
        auto delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions({});
        delegate->getWindow()->show();

        QElapsedTimer clock;
        clock.start();
        RandomWalk::Options options;
        options.seed = args.seed;
        options.stepMs = args.stepMs;
        options.maxSteps = args.steps;
        options.pushInbox = inbox;
        options.serverBase = server.baseUrl();
        const QStringList registered = ClassRegistry::classNames();
        QStringList share;
        options.screens = huntScreenOrder(registered, args, &share);
        options.openEvery = args.openEvery;
        RandomWalk walk(options, [&](const QString &line) {
            const QString stamped = QStringLiteral("seed %1 %2 (+%3 ms)").arg(args.seed).arg(line).arg(clock.elapsed());
            watchdog.noteStep(stamped);
            std::fprintf(stderr, "%s\n", qPrintable(stamped));
            std::fflush(stderr);
            if (args.blockAtStep > 0 && line.startsWith(QStringLiteral("step %1 ").arg(args.blockAtStep)))
                std::this_thread::sleep_for(std::chrono::seconds(3));
            if (args.starveAtStep > 0 && line.startsWith(QStringLiteral("step %1 ").arg(args.starveAtStep)))
                awaitAStarvedThread();
        });
        // The walk starts once the launch screen has gone (and the article's video has played,
        // when asked); it ends by time or by step count.
        const auto walkFor = [&walk, &app, &args] {
            walk.start();
            QTimer::singleShot(args.seconds * 1000, &app, [&walk] {
                walk.stop();
                // Requests under way and the screens' last timers settle before the app closes.
                QTimer::singleShot(1500, qApp, &QCoreApplication::quit);
            });
        };
        ArticleVideo journey([&](const QString &line) {
            const QString stamped = QStringLiteral("seed %1 %2 (+%3 ms)").arg(args.seed).arg(line).arg(clock.elapsed());
            watchdog.noteStep(stamped);
            std::fprintf(stderr, "%s\n", qPrintable(stamped));
            std::fflush(stderr);
        });
        QObject::connect(&journey, &ArticleVideo::finished, &app, [&](const QString &failed) {
            if (failed.isEmpty())
                return walkFor();
            std::fprintf(stderr, "hunt: seed %llu FAILED: the article's video: no %s\n",
                         static_cast<unsigned long long>(args.seed), qPrintable(failed));
            journeyFailed = true;
            QCoreApplication::exit(1);
        });
        QTimer::singleShot(5200, &walk, [&] {
            watchdog.arm();
            if (args.articleVideo && args.engine)
                journey.start();
            else
                walkFor();
        });
        QObject::connect(&walk, &RandomWalk::finished, &app, [] {
            QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
        });
        result = app.exec();
        if (!journeyFailed)
            std::fprintf(stderr, "hunt: seed %llu walked %lld steps without a fault\n",
                         static_cast<unsigned long long>(args.seed), static_cast<long long>(walk.steps()));

        QStringList shown, missed;
        for (const QString &name : registered)
            (walk.screensShown().contains(name) ? shown : missed) << name;
        std::fprintf(stderr, "hunt: seed %llu screens shown (%lld of %lld registered): %s\n",
                     static_cast<unsigned long long>(args.seed), static_cast<long long>(shown.size()),
                     static_cast<long long>(registered.size()), qPrintable(shown.join(u' ')));
        if (!missed.isEmpty())
            std::fprintf(stderr, "hunt: seed %llu screens not shown: %s\n", static_cast<unsigned long long>(args.seed),
                         qPrintable(missed.join(u' ')));
        QStringList others; // screens their openers make, such as the video player
        for (const QString &name : walk.screensShown())
            if (!registered.contains(name))
                others << name;
        others.sort();
        std::fprintf(stderr, "hunt: seed %llu other screens shown: %s\n", static_cast<unsigned long long>(args.seed),
                     qPrintable(others.join(u' ')));
        QStringList missedOfShare;
        for (const QString &name : share)
            if (!walk.screensShown().contains(name))
                missedOfShare << name;
        // A replay of a few steps is not expected to get round its share.
        if (journeyFailed)
            result = 1;
        else if (args.steps == 0 && args.openEvery > 0 && !missedOfShare.isEmpty()) {
            std::fprintf(stderr, "hunt: seed %llu FAILED: screens of its share never shown: %s\n",
                         static_cast<unsigned long long>(args.seed), qPrintable(missedOfShare.join(u' ')));
            result = 1;
        }

        // Closing goes the program's way, with the watchdog still on.
        AppWindow::destroy();
        Dispatch::drain();
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PushService::setCurrent(nullptr);
    }
    heartbeat.stop();
    {
        // The stand-in server's stop waits for its workers, and a connection the page engine
        // opened ahead of a request it never sent ends only at the server's idle limit: the
        // hunt's own helper, not the app.
        Watchdog::LookAway away(watchdog);
        server.stop();
    }
    QStringList reports;
    for (const QFileInfo &file : QDir(data.path()).entryInfoList({QStringLiteral("video-process-report*")}, QDir::Files)) {
        QFile report(file.filePath());
        if (file.size() > 0 && report.open(QIODevice::ReadOnly)) {
            reports << file.fileName();
            std::fprintf(stderr, "hunt: a video process's sanitizer report:\n%s\n", report.readAll().constData());
        }
    }
    if (!reports.isEmpty())
        return result ? result : 4;
    if (g_missingPictures > 0) {
        std::fprintf(stderr, "hunt: %d lookups of pictures the app does not have\n", g_missingPictures.load());
        return result ? result : 3;
    }
    return result;
}
