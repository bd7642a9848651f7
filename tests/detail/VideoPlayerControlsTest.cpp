// The video player as the phone's full-screen movie player: it turns the window to landscape
// while it shows and back after, leaving the screen under it as it was; its controls (完成, the
// times, the position bar with what has come, play/pause) show and hide by the player's rules on
// the app's clock and reach the player; at the end of the video it closes itself. A player of the
// test's own stands in for the video process, except for the screenshots, which the real process
// plays.
#include "detail/VideoPlayerViewController.h"
#include "detail/VideoScreenTest.h"
#include "e2e/ArticleInEngine.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MoviePlayerControls.h"
#include "platform/player/MoviePositionBar.h"
#include "platform/player/VideoPictureView.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "support/PageScripts.h"
#include "support/PhoneSized.h"
#include "support/ProcessWatch.h"
#include "support/ScriptedHttpServer.h"

#include <QFile>
#include <QPointer>

#include <csignal>
#include <unistd.h>

namespace {

const char kClip[] = "/video/night-ferry.mp4"; // 480 × 270, four seconds, sound

// What the reader's actions asked of the player, and what the screen gave it.
struct PlayerCalls
{
    QSize box;
    QList<bool> paused;
    QList<qint64> seeks;
    qint64 received = -1;
    qint64 length = -1;
};

// A player that does what the test says, as the video process would tell it.
class ScriptedPlayer : public MoviePlayer
{
public:
    ScriptedPlayer(QObject *parent, PlayerCalls *calls) : MoviePlayer(parent), m_calls(calls) {}
    void play(int video, QSize box) override
    {
        if (video >= 0)
            ::close(video);
        m_calls->box = box;
    }
    void tellCame(qint64 received, qint64 length, bool, bool) override
    {
        m_calls->received = received;
        m_calls->length = length;
    }
    void setPaused(bool paused) override
    {
        m_calls->paused << paused;
        MoviePlayer::setPaused(paused);
    }
    void seek(qint64 ms) override
    {
        m_calls->seeks << ms;
        MoviePlayer::seek(ms);
        tellSeeking(true);
    }

    // A picture of the box's size, grey.
    void showPicture()
    {
        QImage picture(m_calls->box.isValid() ? m_calls->box : QSize(16, 9), QImage::Format_RGB32);
        picture.fill(QColor(0x60, 0x70, 0x80));
        tellPicture(picture);
    }
    // The process has opened the video: its length is known.
    void lengthIs(qint64 ms) { tellOpened(ms); }
    void at(qint64 ms) { tellPosition(ms); }
    void awaiting(bool awaiting) { tellAwaiting(awaiting); }
    void seekAnswered() { tellSeeking(false); }
    void end() { tellEnded(); }
    void cannotPlay() { tellFailure(Failure::Unreadable); }

private:
    PlayerCalls *m_calls;
};

// Counts the resizes a widget goes through.
class ResizeCount : public QObject
{
public:
    explicit ResizeCount(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Resize;
        return false;
    }
};

// The middle of a widget, in the window's coordinates.
QPoint middleOf(const QWidget *w) { return w->mapTo(w->window(), w->rect().center()); }

class VideoPlayerControlsTest : public VideoScreenTest
{
protected:
    // The player presented as the article screens present it, the test's player in it; counts
    // its ends.
    VideoPlayerViewController *present(const QString &path = QLatin1String(kClip))
    {
        VideoPlayerViewController::setPlayerMaker([this](QObject *parent) { return new ScriptedPlayer(parent, &calls); });
        return presentAddress(QUrl(server->baseUrl() + path));
    }
    static ScriptedPlayer *scripted(VideoPlayerViewController *player)
    {
        return static_cast<ScriptedPlayer *>(player->player());
    }
    // The player playing its first picture, `lengthMs` long.
    ScriptedPlayer *playing(VideoPlayerViewController *player, qint64 lengthMs = 4000)
    {
        ScriptedPlayer *p = scripted(player);
        EXPECT_TRUE(p);
        if (!p)
            return nullptr;
        p->lengthIs(lengthMs);
        p->showPicture();
        return p;
    }
    AppWindow *window() const { return AppWindow::instance(); }
    Finger finger() const { return Finger(window()); }
    // A point of the picture that no bar covers.
    static QPoint onThePicture(VideoPlayerViewController *player) { return middleOf(player->view()) + QPoint(60, 0); }
    void tapThePicture(VideoPlayerViewController *player) { finger().tap(onThePicture(player)); }
    static bool shown(VideoPlayerViewController *player)
    {
        MoviePlayerControls *c = player->controls();
        return c->controlsShown() && c->topBar()->isVisible() && c->doneButton()->isVisible();
    }

    PlayerCalls calls;
};

// ---------------------------------------------------------------------------------------------
// Landscape

class VideoPlayerLandscape : public PhoneSized<VideoPlayerControlsTest>
{
};

// While the player shows, the window has the phone's landscape shape and the picture fills it
// (the player is handed the whole window's pixel box); "完成" stands at the top left, the bars run
// the window's width. The screen under it keeps its portrait geometry throughout, never laid out
// for another width; when the player closes the window is portrait again.
TEST_P(VideoPlayerLandscape, TheWindowIsLandscapeWhileThePlayerShows)
{
    const QSize phone = GetParam();
    QWidget *under = nav->view();
    ASSERT_EQ(window()->size(), phone);
    ASSERT_EQ(under->geometry(), QRect(QPoint(0, 0), phone));
    ResizeCount underResized(under);

    VideoPlayerViewController *player = present();
    const QSize landscape = phone.transposed();
    EXPECT_EQ(window()->size(), landscape);
    EXPECT_EQ(window()->orientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(player->view()->geometry(), QRect(QPoint(0, 0), landscape));
    ASSERT_TRUE(player->pictureView());
    EXPECT_EQ(player->pictureView()->geometry(), player->view()->rect());
    EXPECT_EQ(calls.box, (QSizeF(landscape) * window()->devicePixelRatioF()).toSize());
    EXPECT_EQ(under->geometry(), QRect(QPoint(0, 0), phone));
    EXPECT_FALSE(under->isVisible());

    // The picture, fitted to the box, stands in the middle of the window.
    ScriptedPlayer *p = playing(player);
    ASSERT_TRUE(p);
    EXPECT_EQ(player->pictureView()->pictureRect().center(), player->view()->rect().center());

    const QPoint done = middleOf(player->doneButton());
    EXPECT_NEAR(done.x(), 40, 2);
    EXPECT_NEAR(done.y(), 41, 2);
    MoviePlayerControls *controls = player->controls();
    EXPECT_EQ(controls->topBar()->geometry(), QRect(0, 0, landscape.width(), MoviePlayerControls::TopBarHeight));
    EXPECT_EQ(controls->bottomBar()->geometry().bottom(), landscape.height() - 1);
    EXPECT_EQ(controls->bottomBar()->width(), landscape.width());
    EXPECT_NEAR(middleOf(controls->playButton()).x(), landscape.width() / 2, 1);
    // The bar keeps to the room between the times, and the times to the bar's row.
    const QRect bar = controls->positionBar()->geometry();
    EXPECT_GT(bar.left(), controls->playedLabel()->geometry().right());
    EXPECT_LT(bar.right(), controls->leftLabel()->geometry().left());
    EXPECT_GT(controls->playedLabel()->geometry().left(), player->doneButton()->geometry().right());
    EXPECT_LE(controls->leftLabel()->geometry().right(), landscape.width() - 1);

    player->doneButton()->click();
    flushDeletes();
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(window()->size(), phone);
    EXPECT_EQ(window()->orientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(under->geometry(), QRect(QPoint(0, 0), phone));
    EXPECT_TRUE(under->isVisible());
    EXPECT_EQ(underResized.count, 0) << "the screen under the player was laid out again";
    EXPECT_EQ(finished, 1);
}

INSTANTIATE_TEST_SUITE_P(Phones, VideoPlayerLandscape, ::testing::Values(Screen::Small, Screen::Medium, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

// A tap in the window's top band while the player shows is the player's: a landscape screen has no
// status bar to take it. Back in portrait the band is the status bar's again.
TEST_F(VideoPlayerControlsTest, TheTopBandIsThePlayersInLandscape)
{
    VideoPlayerViewController *player = present();
    ScriptedPlayer *p = playing(player);
    ASSERT_TRUE(p);
    clock.advance(MoviePlayerControls::HideAfterMs);
    ASSERT_FALSE(shown(player));
    finger().tap(QPoint(200, 5));
    EXPECT_TRUE(shown(player));
}

// ---------------------------------------------------------------------------------------------
// Showing and hiding

// The controls show at the start and stay until the first picture; while the video plays they
// hide HideAfterMs after the last touch; a tap on the picture shows them, another hides them; a
// touch on a bar starts the time again.
TEST_F(VideoPlayerControlsTest, TheControlsHideFourSecondsAfterTheLastTouchWhileItPlays)
{
    VideoPlayerViewController *player = present();
    MoviePlayerControls *controls = player->controls();
    EXPECT_TRUE(shown(player));
    EXPECT_FALSE(controls->hideScheduled()) << "hiding before the video plays";
    clock.advance(3 * MoviePlayerControls::HideAfterMs);
    EXPECT_TRUE(shown(player));

    ASSERT_TRUE(playing(player));
    EXPECT_TRUE(controls->hideScheduled());
    EXPECT_EQ(clock.scheduledDelays().back(), MoviePlayerControls::HideAfterMs);
    clock.advance(MoviePlayerControls::HideAfterMs - 1);
    EXPECT_TRUE(shown(player));
    clock.advance(1);
    EXPECT_FALSE(shown(player));
    EXPECT_FALSE(controls->bottomBar()->isVisible());
    EXPECT_FALSE(player->doneButton()->isVisible());

    tapThePicture(player);
    EXPECT_TRUE(shown(player));
    EXPECT_TRUE(controls->bottomBar()->isVisible());
    // A touch on the bottom bar, away from its button, halfway: the time starts again.
    clock.advance(MoviePlayerControls::HideAfterMs / 2);
    finger().tap(controls->bottomBar()->mapTo(window(), QPoint(20, controls->bottomBar()->height() / 2)));
    EXPECT_TRUE(shown(player));
    clock.advance(MoviePlayerControls::HideAfterMs - 1);
    EXPECT_TRUE(shown(player));
    clock.advance(1);
    EXPECT_FALSE(shown(player));

    tapThePicture(player);
    EXPECT_TRUE(shown(player));
    tapThePicture(player);
    EXPECT_FALSE(shown(player));
    EXPECT_FALSE(controls->hideScheduled());
}

// Paused, or standing while it waits, the video does not play on: the controls stay, a tap on the
// picture does not hide them; once it plays again they hide HideAfterMs later. While it waits the
// wheel turns over its last picture.
TEST_F(VideoPlayerControlsTest, TheControlsStayWhileTheVideoDoesNotPlayOn)
{
    VideoPlayerViewController *player = present();
    ScriptedPlayer *p = playing(player);
    ASSERT_TRUE(p);
    ActivityIndicator *wheel = player->loadingIndicator();
    EXPECT_FALSE(wheel->isAnimating());
    const struct {
        const char *name;
        std::function<void()> stop;
        std::function<void()> goOn;
        bool waits;
    } cases[] = {
        {"paused", [&] { finger().tap(middleOf(player->controls()->playButton())); },
         [&] { finger().tap(middleOf(player->controls()->playButton())); }, false},
        {"waiting for bytes", [&] { p->awaiting(true); }, [&] { p->awaiting(false); }, true},
        {"waiting for a place", [&] { p->seek(1000); }, [&] { p->seekAnswered(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tapThePicture(player);
        if (!shown(player))
            tapThePicture(player);
        ASSERT_TRUE(shown(player));
        c.stop();
        EXPECT_EQ(wheel->isAnimating(), c.waits);
        EXPECT_EQ(wheel->isVisible(), c.waits);
        EXPECT_TRUE(player->pictureView()->isVisible());
        clock.advance(3 * MoviePlayerControls::HideAfterMs);
        EXPECT_TRUE(shown(player));
        tapThePicture(player);
        EXPECT_TRUE(shown(player));
        c.goOn();
        EXPECT_FALSE(wheel->isAnimating());
        clock.advance(MoviePlayerControls::HideAfterMs - 1);
        EXPECT_TRUE(shown(player));
        clock.advance(1);
        EXPECT_FALSE(shown(player));
    }
}

// ---------------------------------------------------------------------------------------------
// Acting on the player

// Pause and play reach the player; the button shows what a tap does (pause while playing, play
// while paused), with a picture each time, drawn where the resources hold none.
TEST_F(VideoPlayerControlsTest, PauseAndPlayReachThePlayer)
{
    VideoPlayerViewController *player = present();
    ScriptedPlayer *p = playing(player);
    ASSERT_TRUE(p);
    Button *button = player->controls()->playButton();
    const auto pictureOf = [](const QPixmap &pixmap) { return pixmap.toImage(); };
    const QImage pause = pictureOf(MoviePlayerControls::pausePicture(button->devicePixelRatioF()));
    const QImage play = pictureOf(MoviePlayerControls::playPicture(button->devicePixelRatioF()));
    ASSERT_NE(pause, play);
    for (const QImage &picture : {pause, play}) {
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 128;
        EXPECT_GT(drawn, picture.width() * picture.height() / 5) << "a picture with little in it";
    }
    EXPECT_EQ(pictureOf(button->currentImage()), pause);

    finger().tap(middleOf(button));
    EXPECT_EQ(calls.paused, QList<bool>{true});
    EXPECT_TRUE(p->isPaused());
    EXPECT_EQ(pictureOf(button->currentImage()), play);
    finger().tap(middleOf(button));
    EXPECT_EQ(calls.paused, (QList<bool>{true, false}));
    EXPECT_FALSE(p->isPaused());
    EXPECT_EQ(pictureOf(button->currentImage()), pause);
}

// Counts the keys that reach a widget (the article under the player, which kept the focus).
class KeysHeard : public QWidget
{
public:
    explicit KeysHeard(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int heard = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++heard;
        event->accept();
    }
};

// A desktop's keys while the player shows are the player's alone: Space pauses and plays, the
// arrows go back and on by 5 s within the video (nowhere while its length is unknown), and the
// screen under it, which still holds the focus, hears none of them. Escape, or the mouse's back
// button, is 完成.
TEST_F(VideoPlayerControlsTest, TheKeysAreThePlayersAlone)
{
    auto *article = new KeysHeard(nav->topViewController()->view());
    article->setGeometry(nav->topViewController()->view()->rect());
    article->show();
    article->setFocus();
    QWindow *keys = window()->windowHandle();
    QTest::keyClick(keys, Qt::Key_Down);
    ASSERT_EQ(article->heard, 1) << "the article does not hear the keys it is given";

    for (const bool lengthKnown : {false, true}) {
        SCOPED_TRACE(lengthKnown ? "length known" : "length unknown");
        calls = {};
        QPointer<VideoPlayerViewController> player = present();
        ScriptedPlayer *p = scripted(player);
        ASSERT_TRUE(p);
        p->showPicture();
        if (lengthKnown)
            p->lengthIs(60000);
        p->at(20000);
        const struct {
            Qt::Key key;
            QList<bool> paused;
            QList<qint64> seeks;
        } steps[] = {
            {Qt::Key_Space, {true}, {}},
            {Qt::Key_Space, {true, false}, {}},
            {Qt::Key_Right, {true, false}, lengthKnown ? QList<qint64>{25000} : QList<qint64>{}},
            {Qt::Key_Left, {true, false}, lengthKnown ? QList<qint64>{25000, 20000} : QList<qint64>{}},
            {Qt::Key_Down, {true, false}, lengthKnown ? QList<qint64>{25000, 20000} : QList<qint64>{}},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
            QTest::keyClick(keys, step.key);
            EXPECT_EQ(calls.paused, step.paused);
            EXPECT_EQ(calls.seeks, step.seeks);
        }
        if (lengthKnown) {
            const struct { qint64 at; Qt::Key key; qint64 to; } ends[] = {
                {3000, Qt::Key_Left, 0}, {57000, Qt::Key_Right, 60000}};
            for (const auto &end : ends) {
                p->seekAnswered();
                p->at(end.at);
                QTest::keyClick(keys, end.key);
                EXPECT_EQ(calls.seeks.value(calls.seeks.size() - 1), end.to);
            }
        }
        EXPECT_EQ(article->heard, 1) << "a key went to the article under the player";

        if (lengthKnown)
            QTest::mouseClick(keys, Qt::BackButton, {}, middleOf(player->view()));
        else
            QTest::keyClick(keys, Qt::Key_Escape);
        flushDeletes();
        EXPECT_FALSE(player);
        EXPECT_FALSE(nav->presentedViewController());
    }
    EXPECT_EQ(finished, 2);
}

// A tap on the position bar goes to the place tapped; a drag goes to where the finger leaves it
// (the times follow the finger meanwhile, the player's own time does not move the knob), never
// past either end. The wheel turns over the last picture until the player is there.
TEST_F(VideoPlayerControlsTest, ATapOrADragOnThePositionBarGoesToThatPlace)
{
    constexpr qint64 length = 80000;
    VideoPlayerViewController *player = present();
    ScriptedPlayer *p = playing(player, length);
    ASSERT_TRUE(p);
    MoviePlayerControls *controls = player->controls();
    MoviePositionBar *bar = controls->positionBar();
    const QRectF track = bar->trackRect();
    ASSERT_GT(track.width(), 200);
    const int y = bar->height() / 2;
    const auto xAt = [&](double along) { return int(std::lround(track.left() + track.width() * along)); };
    // One point of the bar is this many milliseconds.
    const double slack = double(length) / track.width();

    finger().tap(QPoint(xAt(0.25), y), bar);
    ASSERT_EQ(calls.seeks.size(), 1);
    EXPECT_NEAR(double(calls.seeks.back()), 20000, slack);
    EXPECT_EQ(controls->playedLabel()->text(), QStringLiteral("0:20"));
    EXPECT_EQ(controls->leftLabel()->text(), QStringLiteral("-1:00"));
    EXPECT_TRUE(player->loadingIndicator()->isAnimating());
    EXPECT_TRUE(player->loadingIndicator()->isVisible());
    EXPECT_TRUE(player->pictureView()->isVisible());
    EXPECT_FALSE(player->pictureView()->picture().isNull());
    p->seekAnswered();
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());

    Finger f = finger();
    f.press(QPoint(xAt(0.25), y), bar);
    f.moveTo(QPoint(xAt(0.5), y), bar);
    p->at(21000); // the player plays on meanwhile
    f.moveTo(QPoint(xAt(0.75), y), bar);
    EXPECT_EQ(calls.seeks.size(), 1) << "went somewhere before the finger left";
    EXPECT_NEAR(double(bar->shownPosition()), 60000, slack);
    EXPECT_EQ(controls->playedLabel()->text(), QStringLiteral("1:00"));
    EXPECT_EQ(controls->leftLabel()->text(), QStringLiteral("-0:20"));
    clock.advance(3 * MoviePlayerControls::HideAfterMs);
    EXPECT_TRUE(shown(player)) << "the controls went from under the finger";
    f.release();
    ASSERT_EQ(calls.seeks.size(), 2);
    EXPECT_NEAR(double(calls.seeks.back()), 60000, slack);
    p->seekAnswered();

    const struct {
        const char *name;
        int from, to;
        qint64 place;
    } ends[] = {
        {"past the end", xAt(0.5), bar->width() + 30, length},
        {"before the start", xAt(0.5), -30, 0},
    };
    for (const auto &c : ends) {
        SCOPED_TRACE(c.name);
        f.press(QPoint(c.from, y), bar);
        f.moveTo(QPoint(c.to, y), bar);
        f.release();
        EXPECT_EQ(calls.seeks.back(), c.place);
        p->seekAnswered();
    }
}

// While the video's length is unknown the bar goes nowhere.
TEST_F(VideoPlayerControlsTest, TheBarGoesNowhereWhileTheLengthIsUnknown)
{
    VideoPlayerViewController *player = present();
    ScriptedPlayer *p = playing(player, 0);
    ASSERT_TRUE(p);
    MoviePlayerControls *controls = player->controls();
    finger().tap(QPoint(controls->positionBar()->width() / 2, controls->positionBar()->height() / 2), controls->positionBar());
    EXPECT_TRUE(calls.seeks.isEmpty());
    EXPECT_EQ(controls->leftLabel()->text(), QStringLiteral("--:--"));
}

// The times as a movie player shows them: whole seconds played, the seconds left counted up, hours
// where the video has them; each whole in its label.
TEST_F(VideoPlayerControlsTest, TheTimesPlayedAndLeft)
{
    VideoPlayerViewController *player = present();
    ScriptedPlayer *p = playing(player);
    ASSERT_TRUE(p);
    MoviePlayerControls *controls = player->controls();
    const struct {
        qint64 position, length;
        const char *played, *left;
    } cases[] = {
        {0, 4000, "0:00", "-0:04"},
        {3200, 4000, "0:03", "-0:01"},
        {4000, 4000, "0:04", "-0:00"},
        {59999, 61000, "0:59", "-0:02"},
        {600000, 754000, "10:00", "-2:34"},
        {3723000, 7200000, "1:02:03", "-57:57"},
        {7199000, 36000000, "1:59:59", "-8:00:01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.played);
        p->lengthIs(c.length);
        p->at(c.position);
        EXPECT_EQ(controls->playedLabel()->text(), QLatin1String(c.played));
        EXPECT_EQ(controls->leftLabel()->text(), QLatin1String(c.left));
        for (Label *label : {controls->playedLabel(), controls->leftLabel()})
            EXPECT_EQ(label->shownText(), label->text()) << "cut";
    }
}

// The bar shows how much of the file has come, from the download: half of the clip sent and the
// server silent, the bar holds half.
TEST_F(VideoPlayerControlsTest, TheBarShowsHowMuchOfTheFileHasCome)
{
    QFile file(QStringLiteral(QIYU_DEMO_CONTENT_DIR) + QLatin1String(kClip));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray clip = file.readAll();
    const qsizetype half = clip.size() / 2;
    ScriptedHttpServer halfway([&](ScriptedHttpServer::Connection &c) {
        c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(clip.size())}));
        c.send(clip.left(half));
        c.hold();
    });
    VideoPlayerViewController::setPlayerMaker([this](QObject *parent) { return new ScriptedPlayer(parent, &calls); });
    VideoPlayerViewController *player = presentAddress(QUrl(halfway.baseUrl() + QStringLiteral("/clip.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.received == half; }, 5000)) << calls.received;
    EXPECT_EQ(calls.length, clip.size());
    EXPECT_DOUBLE_EQ(player->controls()->positionBar()->available(), double(half) / double(clip.size()));
    player->doneButton()->click();
    flushDeletes();
}

// ---------------------------------------------------------------------------------------------
// The end, and a video that cannot play

// At the end of the video the player closes itself: the window is portrait and the screen under
// it is back; playback ends once.
TEST_F(VideoPlayerControlsTest, TheEndClosesThePlayer)
{
    QPointer<VideoPlayerViewController> player = present();
    ScriptedPlayer *p = playing(player);
    ASSERT_TRUE(p);
    p->at(4000);
    p->end();
    flushDeletes();
    EXPECT_FALSE(player);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(window()->size(), Screen::size());
    EXPECT_TRUE(nav->view()->isVisible());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(clock.pendingCount(), 0) << "something of the player still waits on the clock";
}

// A video that cannot play keeps its message, with "完成" shown for good and nothing else of the
// controls, in landscape, until the reader taps "完成".
TEST_F(VideoPlayerControlsTest, AVideoThatCannotPlayKeepsItsMessage)
{
    VideoPlayerViewController *player = present();
    ScriptedPlayer *p = playing(player);
    ASSERT_TRUE(p);
    p->cannotPlay();
    EXPECT_EQ(player->failure(), VideoPlayerViewController::Failure::Unreadable);
    EXPECT_EQ(finished, 1);
    clock.advance(3 * MoviePlayerControls::HideAfterMs);
    tapThePicture(player);
    clock.advance(3 * MoviePlayerControls::HideAfterMs);
    flushDeletes();
    EXPECT_EQ(nav->presentedViewController(), player);
    EXPECT_NE(player->message(), QString());
    EXPECT_TRUE(shown(player));
    MoviePlayerControls *controls = player->controls();
    EXPECT_FALSE(controls->bottomBar()->isVisible());
    EXPECT_FALSE(controls->positionBar()->isVisible());
    EXPECT_FALSE(controls->playedLabel()->isVisible());
    EXPECT_FALSE(controls->leftLabel()->isVisible());
    EXPECT_EQ(window()->size(), Screen::size().transposed());
    const QString shot = QStringLiteral("video-player-controls-cannot-play-%1.png").arg(Screen::width());
    EXPECT_TRUE(window()->grab().save(testOutputPath(shot)));

    player->doneButton()->click();
    flushDeletes();
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(window()->size(), Screen::size());
    EXPECT_EQ(finished, 1);
}

// A player paused before its first picture is waiting for the reader, not failing to show one.
TEST_F(VideoPlayerControlsTest, APauseBeforeTheFirstPictureIsNoFailure)
{
    VideoPlayerViewController *player = present();
    ASSERT_TRUE(scripted(player));
    scripted(player)->lengthIs(4000);
    finger().tap(middleOf(player->controls()->playButton()));
    ASSERT_EQ(calls.paused, QList<bool>{true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.received > 0 && calls.received == calls.length; }, 5000));
    clock.advance(3 * VideoPlayerViewController::FirstPictureMs);
    EXPECT_FALSE(player->playbackEnded()) << player->message().toStdString();
    finger().tap(middleOf(player->controls()->playButton()));
    clock.advance(VideoPlayerViewController::FirstPictureMs + VideoPlayerViewController::CheckEveryMs);
    EXPECT_TRUE(player->playbackEnded());
}

// ---------------------------------------------------------------------------------------------
// The real video process, for screenshots

class VideoPlayerScreenshots : public PhoneSized<VideoPlayerControlsTest>
{
protected:
    void shoot(const char *name)
    {
        const QString shot = QStringLiteral("video-player-%1-%2.png").arg(QLatin1String(name)).arg(GetParam().width());
        EXPECT_TRUE(window()->grab().save(testOutputPath(shot)));
    }
};

// The news clip played by the real video process, in landscape with its controls; paused; going
// to a place and there. Screenshots go to the test output folder.
TEST_P(VideoPlayerScreenshots, PlayingPausedAndAfterGoingToAPlace)
{
    VideoPlayerViewController *player = presentAddress(QUrl(server->baseUrl() + QLatin1String(kClip)));
    // The whole clip is here before the seek, so that the wheel after it can only be the seek's:
    // a copy still coming would rightly turn it as the process awaits the bytes ahead.
    ASSERT_TRUE(waitAsTimePasses([&] { return (player->player() && player->player()->picturesShown() >= 3 && player->player()->allCame())
                                              || player->playbackEnded(); },
                                 ProcessWatch::PatienceMs));
    ASSERT_FALSE(player->playbackEnded()) << player->message().toStdString();
    MoviePlayer *movie = player->player();
    EXPECT_EQ(movie->duration() / 1000, 4);
    EXPECT_EQ(window()->size(), GetParam().transposed());
    EXPECT_EQ(player->pictureView()->picture().width(), player->pictureView()->pixelBox().width());
    EXPECT_TRUE(shown(player));
    shoot("landscape-controls");

    finger().tap(middleOf(player->controls()->playButton()));
    EXPECT_TRUE(movie->isPaused());
    shoot("paused");

    // The wheel turns over the last picture until the process stands at the place; its picture
    // shows there, still paused. The process is held while the wheel is looked at, so that its
    // answer (at once, where the copy has come) cannot come first.
    MoviePositionBar *bar = player->controls()->positionBar();
    const int picturesBefore = movie->picturesShown();
    const pid_t pid = pid_t(movie->processId());
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGSTOP);
    finger().tap(QPoint(int(bar->xOf(movie->duration() * 3 / 4)), bar->height() / 2), bar);
    EXPECT_NEAR(double(bar->shownPosition()), double(movie->duration() * 3 / 4), double(movie->duration()) / bar->trackRect().width());
    EXPECT_EQ(player->controls()->playedLabel()->text(), QStringLiteral("0:03"));
    EXPECT_TRUE(movie->isAwaiting());
    EXPECT_TRUE(player->loadingIndicator()->isAnimating());
    shoot("going-to-a-place");
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(waitAsTimePasses([&] { return !movie->isSeeking() && movie->picturesShown() > picturesBefore; }, ProcessWatch::PatienceMs));
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());
    EXPECT_TRUE(movie->isPaused());
    EXPECT_EQ(player->controls()->playedLabel()->text(), QStringLiteral("0:03"));
    shoot("after-going-to-a-place");
    player->doneButton()->click();
    flushDeletes();
    EXPECT_EQ(window()->size(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, VideoPlayerScreenshots, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

// ---------------------------------------------------------------------------------------------
// Over an article in the real page engine

class VideoOverArticle : public ArticleInEngineOnPhone
{
protected:
    void TearDown() override
    {
        VideoPlayerViewController::setPlayerMaker({});
        ArticleInEngineOnPhone::TearDown();
    }
};

// The reader scrolls the video article, plays its video and watches it to the end: the article is
// back in portrait, at the same place and text size, its page never having been laid out for the
// landscape width; the end of playback was told once.
TEST_P(VideoOverArticle, TheArticleIsBackAsItWasAfterTheVideo)
{
    PlayerCalls calls;
    VideoPlayerViewController::setPlayerMaker([&calls](QObject *parent) { return new ScriptedPlayer(parent, &calls); });
    auto *screen = openArticle(QStringLiteral("2361004"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    auto *engine = qobject_cast<EngineWebView *>(screen->web());
    ASSERT_TRUE(engine);
    QWidget *window = delegate->getWindow();
    ASSERT_EQ(window->size(), GetParam());

    const QString place = QStringLiteral(
        "JSON.stringify([window.scrollY, window.innerWidth, getComputedStyle(document.querySelector('p') || document.body).fontSize,"
        " window.qiyuResizes || 0])");
    ASSERT_TRUE(evaluateNow(*engine, QStringLiteral("window.qiyuResizes = 0; addEventListener('resize', function () { ++window.qiyuResizes; });"
                                                    " window.scrollTo(0, 200); true"))
                    .toBool());
    const QString before = evaluateNow(*engine, place).toString();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(before.startsWith(u"[0,")) << "the article does not scroll: " << before.toStdString();
    const QRect webGeometry = engine->geometry();
    // A page view hidden under the player may not pass a resize on to its page at once, nor be
    // resized with its screen: the screen's own resizes count too.
    ResizeCount webResized(engine);
    ResizeCount screenResized(screen->view());

    // The first picture plays the video, as the page's handler says (a tap in the page would
    // scroll the picture into view first).
    int ends = 0;
    screen->showPicture(0);
    VideoPlayerViewController *player = screen->videoPlayer();
    ASSERT_TRUE(player);
    QObject::connect(player, &VideoPlayerViewController::playbackDidFinish, [&ends] { ++ends; });
    EXPECT_EQ(window->size(), GetParam().transposed());
    auto *p = static_cast<ScriptedPlayer *>(player->player());
    ASSERT_TRUE(p);
    p->lengthIs(4000);
    p->showPicture();
    letEngineRun(300); // the engine has its time to react to whatever it was shown
    p->at(4000);
    p->end();
    flushDeletes();
    EXPECT_FALSE(screen->videoPlayer());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(window->size(), GetParam());
    EXPECT_EQ(engine->geometry(), webGeometry);
    EXPECT_EQ(webResized.count, 0) << "the article's page was laid out for another width";
    EXPECT_EQ(screenResized.count, 0) << "the article was laid out for another width";
    letEngineRun(300);
    EXPECT_EQ(evaluateNow(*engine, place).toString(), before);
    const QImage back = window->grab().toImage();
    EXPECT_TRUE(back.save(testOutputPath(sized("video-article-after-the-video"))));
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, VideoOverArticle, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

}
