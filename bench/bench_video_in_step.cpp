// Heavy videos through the app's player and through FFmpeg's own player (ffplay), one after the
// other in the same run, each pinned to the same processors (beside busy loops there, if asked),
// and what a reader saw and heard of each: the screen is watched (an eye on the X display reads
// each picture's number off the band the clips carry, see video_clips.sh) and the sound device is
// listened to (an ear on a null device of a sound server of the benchmark's own, see
// TestSoundServer). For each play it prints:
//   first picture  from the tap (the app: the player's screen presented in a running app; ffplay:
//                  the program started) to the first picture on the screen;
//   pictures       how many of the clip's pictures showed, and how many in the first 5 s after the
//                  first;
//   flashes        how many of the white pictures (one each whole second from 1 s) showed, and
//                  how far the beep sounding with each was from it (the sound after the picture:
//                  positive), median and range.
// Only the players run on the processors given; the eye, the ear, the display, the sound server
// and the server of the clips run on the others.
//
//   bench_video_in_step --clip NAME=PATH:SECONDS [--clip …] --cpus A,B [--busy N] [--runs N]
//                       [--program PATH]
//
// Run it through bench/video_in_step.sh, which draws the clips and gives it a display. It prints
// what it measured on this machine; nothing here passes or fails.
#include "detail/VideoPlayerViewController.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DataFolders.h"
#include "platform/core/MediaBackend.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/VideoPictureView.h"
#include "platform/player/wire/MonotonicClock.h"
#include "support/TestSoundServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPicturesASecond = 30;
constexpr int kBits = 10;
// How often the eye looks.
constexpr int kLookEveryUs = 2000;
constexpr qint64 kFirstSecondsUs = 5000000;
// A flash this near its beep is in step with it (what the sound tests hold the player to).
constexpr qint64 kInStepMs = 40;

// ---- The app's side: a running app whose reader taps a video (started pinned). ----

// Says `line` to the benchmark, with the monotonic clock's time.
void say(const char *what, const QString &rest = {})
{
    std::printf("%s %lld %s\n", what, static_cast<long long>(MonotonicClock::nowUs()), qPrintable(rest));
    std::fflush(stdout);
}

int playInTheApp(int argc, char **argv, const QUrl &address, const QString &program)
{
    MediaBackend::choose();
    MoviePlayer::setProgram(program);
    QApplication app(argc, argv);
    QTemporaryDir data;
    DataFolders::setRoot(data.path());
    AppWindow::instance()->show();
    auto *nav = new NavigationController(new ViewController);
    AppWindow::instance()->setRootViewController(nav);
    (void)QTest::qWaitForWindowExposed(AppWindow::instance(), 30000);
    QTest::qWait(500); // the window drawn and settled
    say("tap");
    QPointer<VideoPlayerViewController> player = new VideoPlayerViewController(address);
    nav->presentViewController(player, false);
    // Where its pictures will show, once the screen stands (turned to landscape).
    (void)QTest::qWaitFor([&] { return !player || (player->pictureView() && player->pictureView()->width() > player->pictureView()->height()); },
                          30000);
    if (player && player->pictureView()) {
        VideoPictureView *view = player->pictureView();
        const QPoint at = view->mapToGlobal(QPoint(0, 0)) * view->devicePixelRatioF();
        const QSize box = view->pixelBox();
        say("view", QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(box.width()).arg(box.height()));
    }
    int shown = 0;
    bool first = false;
    (void)QTest::qWaitFor([&] {
        if (player && player->player())
            shown = std::max(shown, player->player()->picturesShown());
        if (shown > 0 && !std::exchange(first, true))
            say("first");
        return !player || player->playbackEnded();
    }, 600000);
    say(player && player->failure() != VideoPlayerViewController::Failure::None ? "failed" : "ended", QString::number(shown));
    return 0;
}

// ---- The benchmark's side. ----

// What the eye saw at a moment: the picture's number (-1: none of the clip's) and whether it was
// white but for its band.
struct Seen
{
    qint64 us = 0;
    int number = -1;
    bool white = false;
};

// Watches a picture's place on the X display: reads the band's blocks and a point below it each
// kLookEveryUs on a thread of its own, and keeps every change.
class Eye
{
public:
    ~Eye() { stop(); }
    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        return true;
    }
    void watch(QRect picture)
    {
        stop();
        m_seen.clear();
        m_picture = picture;
        m_stop = false;
        m_thread = std::thread([this] { look(); });
    }
    std::vector<Seen> stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    // The grey of each pixel of a line of `width` at x, y (nothing where the display does not say).
    std::vector<int> greys(int x, int y, int width)
    {
        const auto cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(x), int16_t(y), uint16_t(width), 1, ~0u);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        std::vector<int> out;
        if (!reply)
            return out;
        const uint8_t *data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        for (int i = 0; i + 3 < length && int(out.size()) < width; i += 4)
            out.push_back((data[i] + data[i + 1] + data[i + 2]) / 3);
        std::free(reply);
        return out;
    }
    void look()
    {
        const QRect p = m_picture;
        const int bandY = p.top() + p.height() / 3 + p.height() / 24;
        const int whiteY = p.top() + p.height() * 2 / 3;
        Seen last;
        while (!m_stop) {
            Seen now;
            now.us = MonotonicClock::nowUs();
            const std::vector<int> band = greys(p.left(), bandY, p.width());
            const std::vector<int> below = greys(p.left() + p.width() / 4, whiteY, 1);
            if (int(band.size()) == p.width() && below.size() == 1) {
                const auto block = [&](int k) { return band[size_t(std::min(p.width() - 1, int((k + 0.5) * p.width() / 12)))] > 128; };
                if (!block(0) && block(11)) {
                    now.number = 0;
                    for (int bit = 0; bit < kBits; ++bit)
                        now.number |= block(bit + 1) ? 1 << bit : 0;
                    now.white = below[0] > 200;
                }
            }
            if (now.number != last.number || now.white != last.white)
                m_seen.push_back(now);
            last = now;
            ::usleep(kLookEveryUs);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    QRect m_picture;
    std::atomic<bool> m_stop{true};
    std::thread m_thread;
    std::vector<Seen> m_seen;
};

// Serves the clips over http from a thread of its own, whole (or from where a range asks).
class ClipServer
{
public:
    bool start(const std::map<QString, QString> &clips)
    {
        m_clips = clips;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size) != 0)
            return false;
        m_port = ntohs(at.sin_port);
        std::thread([this] {
            for (int c; (c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                std::thread([this, c] { serve(c); }).detach();
        }).detach();
        return true;
    }
    QString address(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/clip/%2").arg(m_port).arg(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    }

private:
    void serve(int c)
    {
        QByteArray request;
        char bytes[4096];
        for (ssize_t n; !request.contains("\r\n\r\n") && (n = ::recv(c, bytes, sizeof bytes, 0)) > 0;)
            request.append(bytes, n);
        const QByteArray path = request.split(' ').value(1);
        const auto clip = m_clips.find(QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(6))));
        const int file = clip == m_clips.end() ? -1 : ::open(QFile::encodeName(clip->second).constData(), O_RDONLY | O_CLOEXEC);
        struct stat info{};
        if (file < 0 || ::fstat(file, &info) != 0) {
            const QByteArray missing = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(c, missing.constData(), size_t(missing.size()), MSG_NOSIGNAL);
            ::close(c);
            return;
        }
        off_t from = 0;
        const qsizetype range = request.toLower().indexOf("range: bytes=");
        if (range >= 0)
            from = std::clamp<off_t>(off_t(request.mid(range + 13).split('-').value(0).toLongLong()), 0, info.st_size);
        QByteArray head = range >= 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(qint64(from)) + '-'
                                           + QByteArray::number(qint64(info.st_size) - 1) + '/' + QByteArray::number(qint64(info.st_size)) + "\r\n"
                                     : QByteArray("HTTP/1.1 200 OK\r\n");
        head += "Content-Type: video/mp4\r\nContent-Length: " + QByteArray::number(qint64(info.st_size - from)) + "\r\nConnection: close\r\n\r\n";
        bool open = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
        while (open && from < info.st_size)
            open = ::sendfile(c, file, &from, size_t(info.st_size - from)) > 0;
        ::close(file);
        ::close(c);
    }

    std::map<QString, QString> m_clips;
    int m_listener = -1;
    quint16 m_port = 0;
};

struct Clip
{
    QString name;
    QString path;
    int seconds = 0;
};

// One play, as the eye and the ear had it.
struct Play
{
    QString player;
    bool ended = false;
    qint64 tapUs = -1;
    qint64 endUs = -1;
    std::vector<Seen> seen;
    int appShown = -1; // what the app's player says it handed its view
    qint64 appFirstUs = -1; // when the app's player says its first picture came
};

struct Figures
{
    qint64 firstMs = -1;
    int pictures = 0;
    int picturesFirstSeconds = 0;
    int flashes = 0;
    int inStep = 0;                // flashes within kInStepMs of their beeps
    int beeps = 0;                 // heard while it played
    std::vector<qint64> offsetsMs; // of the flashes with a beep within half a second
};

Figures judge(const Play &play, const Clip &clip, const std::vector<TestSoundServer::Beep> &beeps)
{
    Figures f;
    if (qEnvironmentVariableIsSet("QIYU_BENCH_EYE_LOG"))
        for (const Seen &s : play.seen)
            std::fprintf(stderr, "%s %+lld ms: %d%s\n", qPrintable(play.player), (s.us - play.tapUs) / 1000, s.number, s.white ? " white" : "");
    // A number counts where the eye saw it on two looks in a row (never a line drawn half).
    std::map<int, qint64> firstSeen;
    std::map<int, qint64> firstWhite;
    const int total = clip.seconds * kPicturesASecond;
    for (size_t i = 0; i + 1 < play.seen.size(); ++i) {
        const Seen &s = play.seen[i];
        if (s.number < 0 || s.number >= total || play.seen[i + 1].us - s.us < kLookEveryUs)
            continue;
        firstSeen.emplace(s.number, s.us);
        if (s.white && s.number % kPicturesASecond == 0 && s.number > 0)
            firstWhite.emplace(s.number, s.us);
    }
    if (firstSeen.empty())
        return f;
    qint64 first = std::numeric_limits<qint64>::max();
    for (const auto &[number, us] : firstSeen)
        first = std::min(first, us);
    f.firstMs = (first - play.tapUs) / 1000;
    f.pictures = int(firstSeen.size());
    f.picturesFirstSeconds = int(std::count_if(firstSeen.begin(), firstSeen.end(), [&](const auto &s) { return s.second < first + kFirstSecondsUs; }));
    f.flashes = int(firstWhite.size());
    std::vector<qint64> heard;
    for (const TestSoundServer::Beep &b : beeps)
        if (b.us >= play.tapUs && b.us <= play.endUs + 1000000)
            heard.push_back(b.us);
    f.beeps = int(heard.size());
    for (const auto &[number, us] : firstWhite) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (qint64 b : heard)
            if (std::abs(b - us) < std::abs(nearest))
                nearest = b - us;
        if (std::abs(nearest) <= 500000)
            f.offsetsMs.push_back(nearest / 1000);
        if (std::abs(nearest) <= kInStepMs * 1000)
            ++f.inStep;
    }
    std::sort(f.offsetsMs.begin(), f.offsetsMs.end());
    return f;
}

QString offsets(const Figures &f)
{
    if (f.offsetsMs.empty())
        return QStringLiteral("-");
    return QStringLiteral("%1 ms (%2…%3)").arg(f.offsetsMs[f.offsetsMs.size() / 2], 0, 10).arg(f.offsetsMs.front()).arg(f.offsetsMs.back());
}

// Waits (turning the event loop, for the ear) for `done`, `limitMs` at most.
bool waitFor(const std::function<bool()> &done, int limitMs) { return QTest::qWaitFor(done, limitMs); }

class Bench
{
public:
    Bench(QString cpus, QString self, QString program) : m_cpus(std::move(cpus)), m_self(std::move(self)), m_program(std::move(program)) {}

    bool start(const std::vector<Clip> &clips)
    {
        std::map<QString, QString> served;
        for (const Clip &c : clips)
            served[c.name] = c.path;
        if (!m_eye.open()) {
            std::fprintf(stderr, "no X display to watch\n");
            return false;
        }
        m_sound = std::make_unique<TestSoundServer>();
        if (!m_sound->ready()) {
            std::fprintf(stderr, "the sound server did not start: %s\n", qPrintable(m_sound->says()));
            return false;
        }
        return m_server.start(served);
    }

    Play app(const Clip &clip)
    {
        Play play{QStringLiteral("app"), false, -1, -1, {}, -1};
        QProcess process;
        process.setProcessEnvironment(environment());
        QByteArray said;
        bool viewSeen = false;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
            said += process.readAllStandardOutput();
            for (qsizetype end; (end = said.indexOf('\n')) >= 0;) {
                const QList<QByteArray> words = said.left(end).split(' ');
                said.remove(0, end + 1);
                const qint64 us = words.value(1).toLongLong();
                if (words.value(0) == "tap") {
                    play.tapUs = us;
                } else if (words.value(0) == "first") {
                    play.appFirstUs = us;
                } else if (words.value(0) == "view" && words.size() >= 6 && !viewSeen) {
                    viewSeen = true;
                    const QRect view(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
                    // The picture fitted to the box as the decoder fits it, centred.
                    const double scale = std::min(view.width() / 16.0, view.height() / 9.0);
                    const QSize fitted(int(std::lround(16 * scale)), int(std::lround(9 * scale)));
                    m_picture = QRect(view.topLeft() + QPoint((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2), fitted);
                    m_eye.watch(m_picture);
                } else if (words.value(0) == "ended" || words.value(0) == "failed") {
                    play.ended = words.value(0) == "ended";
                    play.endUs = us;
                    play.appShown = words.value(2).toInt();
                }
            }
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("taskset"), {QStringLiteral("-c"), m_cpus, m_self, QStringLiteral("--app"),
                                                  m_server.address(clip.name), QStringLiteral("--program"), m_program});
        (void)waitFor([&] { return process.state() == QProcess::NotRunning; }, (clip.seconds * 6 + 60) * 1000);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        if (play.endUs < 0)
            play.endUs = MonotonicClock::nowUs();
        play.seen = m_eye.stop();
        return play;
    }

    Play ffplay(const Clip &clip)
    {
        Play play{QStringLiteral("ffplay"), false, -1, -1, {}, -1};
        if (m_picture.isEmpty())
            return play;
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_eye.watch(m_picture);
        play.tapUs = MonotonicClock::nowUs();
        process.start(QStringLiteral("taskset"),
                      {QStringLiteral("-c"), m_cpus, QStringLiteral("ffplay"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                       QStringLiteral("error"), QStringLiteral("-autoexit"), QStringLiteral("-noborder"), QStringLiteral("-left"),
                       QString::number(m_picture.left()), QStringLiteral("-top"), QString::number(m_picture.top()), QStringLiteral("-x"),
                       QString::number(m_picture.width()), QStringLiteral("-y"), QString::number(m_picture.height()), clip.path});
        (void)waitFor([&] { return process.state() == QProcess::NotRunning; }, (clip.seconds * 6 + 60) * 1000);
        play.ended = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        play.endUs = MonotonicClock::nowUs();
        play.seen = m_eye.stop();
        return play;
    }

    std::vector<TestSoundServer::Beep> beeps(qint64 untilUs)
    {
        (void)waitFor([&] { return m_sound->heardPast(untilUs); }, 10000);
        return m_sound->beeps();
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(m_sound->address()));
        e.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return e;
    }

    QString m_cpus, m_self, m_program;
    Eye m_eye;
    std::unique_ptr<TestSoundServer> m_sound;
    ClipServer m_server;
    QRect m_picture;
};

// Busy loops, one pinned to each of `cpus`, in sessions of their own (as other programs on the
// machine are): their processes.
std::vector<pid_t> busyLoops(const std::vector<int> &cpus, int count)
{
    std::vector<pid_t> loops;
    for (int i = 0; i < count && !cpus.empty(); ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            // It ends with the benchmark, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() == 1)
                ::_exit(0);
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpus[size_t(i) % cpus.size()], &one);
            ::sched_setaffinity(0, sizeof one, &one);
            for (;;)
                asm volatile("" ::: "memory");
        }
        if (pid > 0)
            loops.push_back(pid);
    }
    return loops;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Clip> clips;
    QString cpus = QStringLiteral("4,5");
    int busy = 0;
    int runs = 2;
    QString program = QStringLiteral(QIYU_VIDEO_PROGRAM);
    QString app;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == QLatin1String("--clip") && value.contains(u'=')) {
            const QString rest = value.section(u'=', 1);
            clips.push_back({value.section(u'=', 0, 0), QFileInfo(rest.section(u':', 0, -2)).absoluteFilePath(), rest.section(u':', -1).toInt()});
        } else if (name == QLatin1String("--cpus")) {
            cpus = value;
        } else if (name == QLatin1String("--busy")) {
            busy = std::max(0, value.toInt());
        } else if (name == QLatin1String("--runs")) {
            runs = std::max(1, value.toInt());
        } else if (name == QLatin1String("--program")) {
            program = value;
        } else if (name == QLatin1String("--app")) {
            app = value;
        }
    }
    if (!app.isEmpty())
        return playInTheApp(argc, argv, QUrl(app), program);
    if (clips.empty()) {
        std::fprintf(stderr, "usage: bench_video_in_step --clip NAME=PATH:SECONDS [--clip …] --cpus A,B [--busy N] [--runs N] [--program PATH]\n");
        return 2;
    }
    std::vector<int> cpuList;
    for (const QString &cpu : cpus.split(u','))
        cpuList.push_back(cpu.toInt());
    // Before any thread: each loop is a copy of this program as it starts.
    const std::vector<pid_t> loops = busyLoops(cpuList, busy);

    QCoreApplication core(argc, argv);
    Bench bench(cpus, QCoreApplication::applicationFilePath(), program);
    int status = 0;
    if (bench.start(clips)) {
        std::printf("heavy videos on processors %s%s, %d runs each way\n", qPrintable(cpus),
                    busy ? qPrintable(QStringLiteral(" beside %1 busy loops there").arg(busy)) : " (no other work there)", runs);
        std::printf("| clip | player | run | first picture | pictures shown | in the first 5 s | flashes shown (in step: within %lld ms "
                    "of their beeps) | beeps heard | sound after picture: median (range) |\n", kInStepMs);
        std::printf("|---|---|---|---|---|---|---|---|---|\n");
        for (const Clip &clip : clips) {
            std::map<QString, std::vector<Figures>> all;
            for (int run = 1; run <= runs; ++run) {
                for (int which = 0; which < 2; ++which) {
                    const Play play = which == 0 ? bench.app(clip) : bench.ffplay(clip);
                    const Figures f = judge(play, clip, bench.beeps(play.endUs + 300000));
                    all[play.player].push_back(f);
                    QString pictures = QStringLiteral("%1 of %2").arg(f.pictures).arg(clip.seconds * kPicturesASecond);
                    if (play.appShown >= 0)
                        pictures += QStringLiteral(" (the player says %1)").arg(play.appShown);
                    QString first = f.firstMs >= 0 ? QStringLiteral("%1 ms").arg(f.firstMs) : QStringLiteral("none");
                    if (play.appFirstUs >= 0)
                        first += QStringLiteral(" (the player's %1 ms)").arg((play.appFirstUs - play.tapUs) / 1000);
                    std::printf("| %s | %s | %d | %s | %s | %d | %d of %d (%d) | %d | %s |%s\n", qPrintable(clip.name), qPrintable(play.player), run,
                                qPrintable(first), qPrintable(pictures),
                                f.picturesFirstSeconds, f.flashes, clip.seconds - 1, f.inStep, f.beeps, qPrintable(offsets(f)),
                                play.ended ? "" : " DID NOT END");
                    std::fflush(stdout);
                    if (!play.ended)
                        status = 1;
                }
            }
            for (const auto &[player, figures] : all) {
                std::vector<qint64> pictures, flashes, inStep, offsetsMs;
                for (const Figures &f : figures) {
                    pictures.push_back(f.pictures);
                    flashes.push_back(f.flashes);
                    inStep.push_back(f.inStep);
                    offsetsMs.insert(offsetsMs.end(), f.offsetsMs.begin(), f.offsetsMs.end());
                }
                for (auto *v : {&pictures, &flashes, &inStep, &offsetsMs})
                    std::sort(v->begin(), v->end());
                std::printf("%s, %s: pictures %lld…%lld, flashes %lld…%lld of %d (in step %lld…%lld), sound after picture %s\n",
                            qPrintable(clip.name), qPrintable(player), pictures.front(), pictures.back(), flashes.front(), flashes.back(),
                            clip.seconds - 1, inStep.front(), inStep.back(),
                            offsetsMs.empty() ? "-"
                                              : qPrintable(QStringLiteral("%1 ms (%2…%3)").arg(offsetsMs[offsetsMs.size() / 2]).arg(offsetsMs.front()).arg(offsetsMs.back())));
            }
        }
    } else {
        status = 2;
    }
    for (pid_t loop : loops)
        ::kill(loop, SIGKILL);
    return status;
}
