// What playing a clip costs, side by side in one run: the processor time of the whole clip through
// the app's player (the player's screen presented over a screen that holds a page view, as an
// article's video is, with the real qiyu-video; the app and its video process counted apart) and
// through FFmpeg's own player (`ffplay -autoexit -x W -y H`, as a child of this program), both
// with sound to the sound server there is, on the display there is. Where there is no display,
// FFmpeg's decode and scale to the same size stands in for its player. Also the floor, FFmpeg's
// decode and scale alone (`ffmpeg -threads 2 … scale=W:H -f null`), and the first picture of the
// news video through the app's player, fetched at full speed and at 100 KB/s.
//
//   bench_video_cost --clip NAME=PATH [--clip …] [--runs N] [--pictures N] [--program PATH]
//
// --program plays with another build's video process (the one built beside it by default).
// --pictures says how many pictures each clip holds: a run of ours that showed fewer than 95 % of
// them is a failed run, not a figure (a player that leaves pictures out costs less), and makes the
// program end with 1.
//
// Run it through bench/video_cost.sh, which draws the clips, starts a sound server with a null
// device and a display where there is none, and pins everything to two processors. It prints what
// it measured on this machine; nothing here passes or fails.
#include "detail/VideoPlayerViewController.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DataFolders.h"
#include "platform/core/MediaBackend.h"
#include "platform/pageengine/WebView.h"
#include "platform/player/MoviePlayer.h"
#include "platform/widgets/Screen.h"
#include "server/StandInServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const QString kNews = QStringLiteral("/video/night-ferry.mp4");
constexpr int kSlowBytesPerSecond = 100 * 1000;
constexpr int kPatienceMs = 60000;

double seconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
double cpuSeconds(const rusage &r) { return seconds(r.ru_utime) + seconds(r.ru_stime); }
double cpuOf(int who)
{
    rusage r{};
    ::getrusage(who, &r);
    return cpuSeconds(r);
}

// The processor time of the live processes below this one (the page engine's), leaving out `except`.
double descendantsCpu(pid_t except)
{
    const long tick = ::sysconf(_SC_CLK_TCK);
    struct Entry
    {
        pid_t pid, parent;
        double cpu;
    };
    std::vector<Entry> all;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (close < 0 || fields.size() < 13)
            continue;
        // After the name: state, ppid, …, utime (14th of the line), stime (15th).
        all.push_back({pid, pid_t(fields[1].toInt()), double(fields[11].toLongLong() + fields[12].toLongLong()) / double(tick)});
    }
    double total = 0;
    for (const Entry &e : all) {
        if (e.pid == except)
            continue;
        for (pid_t up = e.parent; up > 1;) {
            if (up == ::getpid()) {
                total += e.cpu;
                break;
            }
            const auto parent = std::find_if(all.begin(), all.end(), [up](const Entry &p) { return p.pid == up; });
            up = parent == all.end() ? 0 : parent->parent;
        }
    }
    return total;
}

// A screen holding a page view, as an article is: the window has page-engine views in it.
class PageScreen : public ViewController, public WebViewDelegate
{
public:
    bool loaded = false;
    void didFinishLoad(WebView &) override { loaded = true; }

protected:
    void loadView() override
    {
        auto *root = new QWidget;
        auto *page = WebView::create(root);
        page->setDelegate(this);
        page->setGeometry(QRect(QPoint(0, 0), Screen::size()));
        QString html = QStringLiteral("<html><body style='font-size:17px'><h1>夜渡</h1>");
        for (int i = 0; i < 40; ++i)
            html += QStringLiteral("<p>江上的夜渡，一船灯火，载着晚归的人们穿过雾气，驶向对岸的码头。</p>");
        page->loadHtml(html + QStringLiteral("</body></html>"));
        setView(root);
    }
};

struct Played
{
    double appS = 0;     // the app, its threads and the page engine's processes
    double processS = 0; // the video process
    double firstPictureMs = -1;
    int pictures = 0;
    bool ended = false;
};

// The reader taps an article's video: the player's screen fetches it and its process plays it to
// its end (or, with `firstOnly`, to its first picture).
Played playThroughTheApp(const QUrl &address, bool firstOnly)
{
    auto *page = new PageScreen;
    auto *nav = new NavigationController(page);
    AppWindow::instance()->setRootViewController(nav);
    (void)QTest::qWaitFor([&] { return page->loaded; }, kPatienceMs);
    QTest::qWait(300); // the page drawn and settled

    Played played;
    QElapsedTimer clock;
    const double app0 = cpuOf(RUSAGE_SELF);
    const double children0 = cpuOf(RUSAGE_CHILDREN);
    const double engine0 = descendantsCpu(0);
    clock.start();
    QPointer<VideoPlayerViewController> player = new VideoPlayerViewController(address);
    page->presentViewController(player, false);
    pid_t pid = 0;
    const auto look = [&] {
        if (!player || !player->player())
            return;
        if (!pid)
            pid = pid_t(player->player()->processId());
        played.pictures = std::max(played.pictures, player->player()->picturesShown());
        if (played.pictures > 0 && played.firstPictureMs < 0)
            played.firstPictureMs = double(clock.elapsed());
    };
    QObject watcher;
    QTimer::singleShot(0, &watcher, look);
    (void)QTest::qWaitFor([&] {
        look();
        return !player || player->playbackEnded() || (firstOnly && played.pictures > 0);
    }, firstOnly ? kPatienceMs : kPatienceMs * 3);
    played.ended = !player || player->playbackEnded();
    if (player && !player->playbackEnded())
        player->done();
    // The process's time is the app's once it has been reaped.
    (void)QTest::qWaitFor([&] { return MoviePlayer::processesRunning() == 0 && (!pid || !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))); },
                    kPatienceMs);
    played.processS = cpuOf(RUSAGE_CHILDREN) - children0;
    played.appS = cpuOf(RUSAGE_SELF) - app0 + std::max(0.0, descendantsCpu(pid) - engine0);
    AppWindow::instance()->setRootViewController(new NavigationController(new ViewController));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return played;
}

// Runs a program to its end; its processor time, or nothing when it did not run to a clean end.
std::optional<double> runProgram(const QStringList &arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return cpuSeconds(usage);
}

QString size(const QSize &box) { return QStringLiteral("%1x%2").arg(box.width()).arg(box.height()); }

std::optional<double> ffplay(const QString &path, const QSize &box)
{
    return runProgram({QStringLiteral("ffplay"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                       QStringLiteral("-autoexit"), QStringLiteral("-x"), QString::number(box.width()), QStringLiteral("-y"),
                       QString::number(box.height()), path});
}

std::optional<double> decodeAndScale(const QString &path, const QSize &box)
{
    return runProgram({QStringLiteral("ffmpeg"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                       QStringLiteral("-threads"), QStringLiteral("2"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
                       QStringLiteral("scale=%1:%2").arg(box.width()).arg(box.height()), QStringLiteral("-f"),
                       QStringLiteral("null"), QStringLiteral("-")});
}

double mean(const std::vector<double> &v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The clips and the news video, served from a process of their own, so that serving them counts
// in neither player's time: at full speed by the stand-in server, and the news video at 100 KB/s.
struct Servers
{
    pid_t pid = 0;
    int keep = -1; // the servers run while this stays open
    QString fast;
    QString slow;
};

Servers startServers(const QList<std::pair<QString, QString>> &clips)
{
    Servers servers;
    int ready[2], keep[2];
    if (::pipe(ready) != 0 || ::pipe(keep) != 0)
        return servers;
    servers.pid = ::fork();
    if (servers.pid == 0) {
        ::close(ready[0]);
        ::close(keep[1]);
        StandInServer server;
        for (const auto &[name, path] : clips) {
            QFile file(path);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            server.onPath(QStringLiteral("/bench/%1").arg(name),
                          [bytes](const RecordedRequest &) { return StandInReply::raw(bytes, "video/mp4"); });
        }
        QFile news(QStringLiteral(QIYU_DEMO_CONTENT_DIR "/video/night-ferry.mp4"));
        const QByteArray video = news.open(QIODevice::ReadOnly) ? news.readAll() : QByteArray();
        // The news video at 100 KB/s: a tenth of a second's worth every tenth of a second, one
        // connection at a time.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t atSize = sizeof at;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(listener, 8) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &atSize) != 0)
            ::_exit(1);
        std::thread([listener, video] {
            for (;;) {
                const int c = ::accept(listener, nullptr, nullptr);
                if (c < 0)
                    return;
                char head[4096];
                QByteArray request;
                for (ssize_t n; !request.contains("\r\n\r\n") && (n = ::recv(c, head, sizeof head, 0)) > 0;)
                    request.append(head, n);
                const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                                         + QByteArray::number(video.size()) + "\r\nConnection: close\r\n\r\n";
                bool open = ::send(c, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) == reply.size();
                const int piece = kSlowBytesPerSecond / 10;
                for (qsizetype from = 0; open && from < video.size(); from += piece) {
                    const QByteArray part = video.mid(from, piece);
                    open = ::send(c, part.constData(), size_t(part.size()), MSG_NOSIGNAL) == part.size();
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                ::close(c);
            }
        }).detach();
        const QString slowBase = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(at.sin_port));
        if (server.start(0) <= 0)
            ::_exit(1);
        const QByteArray said = (server.baseUrl() + u'\n' + slowBase + u'\n').toUtf8();
        if (::write(ready[1], said.constData(), size_t(said.size())) != said.size())
            ::_exit(1);
        char byte;
        while (::read(keep[0], &byte, 1) > 0) {
        }
        server.stop();
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(keep[0]);
    servers.keep = keep[1];
    QByteArray said;
    char buffer[512];
    for (ssize_t n; said.count('\n') < 2 && (n = ::read(ready[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(ready[0]);
    const QList<QByteArray> lines = said.split('\n');
    if (lines.size() >= 2) {
        servers.fast = QString::fromUtf8(lines[0]);
        servers.slow = QString::fromUtf8(lines[1]);
    }
    return servers;
}

void stopServers(Servers &servers)
{
    if (servers.keep >= 0)
        ::close(servers.keep);
    if (servers.pid > 0)
        ::waitpid(servers.pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    QList<std::pair<QString, QString>> clips;
    int runs = 3;
    int pictures = 0;
    QString program = QStringLiteral(QIYU_VIDEO_PROGRAM);
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == QLatin1String("--clip") && value.contains(u'='))
            clips.append({value.section(u'=', 0, 0), QFileInfo(value.section(u'=', 1)).absoluteFilePath()});
        else if (name == QLatin1String("--runs"))
            runs = std::max(1, value.toInt());
        else if (name == QLatin1String("--program"))
            program = value;
        else if (name == QLatin1String("--pictures"))
            pictures = std::max(0, value.toInt());
    }
    if (clips.isEmpty()) {
        std::fprintf(stderr, "usage: bench_video_cost --clip NAME=PATH [--clip …] [--runs N]\n");
        return 2;
    }
    // Before any thread: the servers' process is a copy of this one as it starts.
    Servers servers = startServers(clips);
    if (servers.fast.isEmpty())
        return 2;

    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MediaBackend::choose();
    MoviePlayer::setProgram(program);
    QApplication app(argc, argv);
    QTemporaryDir data;
    DataFolders::setRoot(data.path());
    Screen::setSize(Screen::Small);
    AppWindow::instance()->show();
    // The box the pictures are fitted to: the window turned to landscape.
    const QSize box = Screen::size().transposed() * AppWindow::instance()->devicePixelRatioF();

    std::printf("video cost on %s, pictures fitted to %s, %d runs each; processor seconds of the whole clip\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(size(box)), runs);
    const QString reference = display ? QStringLiteral("FFmpeg's player") : QStringLiteral("FFmpeg's decode+scale (no display)");
    std::printf("| clip | run | ours (app + process) | %s | ours / its | floor: ffmpeg -threads 2 … -f null | first picture |\n",
                qPrintable(reference));
    std::printf("|---|---|---|---|---|---|---|\n");
    struct Summary
    {
        QString clip;
        std::vector<double> ours, app, process, theirs, floor, first;
    };
    std::vector<Summary> summaries;
    bool anyFailed = false;
    for (const auto &[name, path] : clips) {
        Summary s{name, {}, {}, {}, {}, {}, {}};
        for (int run = 1; run <= runs; ++run) {
            const Played played = playThroughTheApp(QUrl(servers.fast + QStringLiteral("/bench/") + name), false);
            const std::optional<double> theirs = display ? ffplay(path, box) : decodeAndScale(path, box);
            const std::optional<double> floor = decodeAndScale(path, box);
            const double ours = played.appS + played.processS;
            const bool tooFew = pictures > 0 && played.pictures * 100 < pictures * 95;
            QString outcome = played.ended ? QStringLiteral(", %1 pictures").arg(played.pictures) : QStringLiteral(", DID NOT END");
            if (tooFew)
                outcome = QStringLiteral(", FAILED: %1 of %2 pictures").arg(played.pictures).arg(pictures);
            std::printf("| %s | %d | %.2f s (app %.2f, process %.2f)%s | %s | %s | %s | %.0f ms |\n", qPrintable(name), run, ours,
                        played.appS, played.processS, qPrintable(outcome),
                        theirs ? qPrintable(QStringLiteral("%1 s").arg(*theirs, 0, 'f', 2)) : "failed",
                        theirs ? qPrintable(QString::number(ours / *theirs, 'f', 2)) : "-",
                        floor ? qPrintable(QStringLiteral("%1 s").arg(*floor, 0, 'f', 2)) : "failed", played.firstPictureMs);
            std::fflush(stdout);
            if (!played.ended || tooFew) {
                anyFailed = true;
                continue;
            }
            s.ours.push_back(ours);
            s.app.push_back(played.appS);
            s.process.push_back(played.processS);
            if (theirs)
                s.theirs.push_back(*theirs);
            if (floor)
                s.floor.push_back(*floor);
            s.first.push_back(played.firstPictureMs);
        }
        summaries.push_back(s);
    }
    std::printf("\n| clip (mean of %d) | ours | %s | ours / its | floor |\n|---|---|---|---|---|\n", runs, qPrintable(reference));
    for (const Summary &s : summaries)
        std::printf("| %s | %.2f s (app %.2f, process %.2f) | %.2f s | %.2f | %.2f s |\n", qPrintable(s.clip), mean(s.ours),
                    mean(s.app), mean(s.process), mean(s.theirs), s.theirs.empty() ? 0.0 : mean(s.ours) / mean(s.theirs),
                    mean(s.floor));

    // The news video's first picture, from the tap, median of the runs.
    std::vector<double> fast, slow;
    for (int run = 1; run <= runs; ++run) {
        fast.push_back(playThroughTheApp(QUrl(servers.fast + kNews), true).firstPictureMs);
        slow.push_back(playThroughTheApp(QUrl(servers.slow + kNews), true).firstPictureMs);
    }
    std::printf("\nthe news video's first picture (median of %d): %.0f ms at full speed, %.0f ms at 100 KB/s\n", runs,
                median(fast), median(slow));
    stopServers(servers);
    return anyFailed ? 1 : 0;
}
