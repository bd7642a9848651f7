#include "detail/VideoPlayerViewController.h"

#include "net/VideoDownload.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MoviePlayerControls.h"
#include "platform/player/VideoPictureView.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "utils/ToastOverlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

VideoPlayerViewController::Playback &playback()
{
    static VideoPlayerViewController::Playback current;
    return current;
}

VideoPlayerViewController::PlayerMaker &playerMaker()
{
    static VideoPlayerViewController::PlayerMaker current;
    return current;
}

}

const QString VideoPlayerViewController::FailureTitle = QStringLiteral("视频无法播放");
const QString VideoPlayerViewController::SoundUnplayableText = QStringLiteral("视频的声音无法播放");

QString VideoPlayerViewController::reasonText(Failure failure)
{
    switch (failure) {
    case Failure::Address: return QStringLiteral("视频地址无效");
    case Failure::MissingPart: return QStringLiteral("缺少播放组件");
    case Failure::Unreachable: return QStringLiteral("无法获取视频");
    case Failure::Unreadable: return QStringLiteral("视频内容无法读取");
    case Failure::None: break;
    }
    return {};
}

void VideoPlayerViewController::setPlayback(Playback p) { playback() = std::move(p); }

void VideoPlayerViewController::setPlayerMaker(PlayerMaker maker) { playerMaker() = std::move(maker); }

VideoPlayerViewController::VideoPlayerViewController(const QUrl &contentURL, QObject *parent)
    : ViewController(parent), m_url(contentURL)
{
}

VideoPlayerViewController::~VideoPlayerViewController()
{
    // The fetch and the player's reads end with the screen, however the screen went.
    if (m_download)
        m_download->cancel();
}

QString VideoPlayerViewController::message() const
{
    if (m_failure == Failure::None)
        return {};
    return m_title->text() + u'\n' + m_reason->text();
}

Button *VideoPlayerViewController::doneButton() const { return m_controls ? m_controls->doneButton() : nullptr; }

void VideoPlayerViewController::loadView()
{
    // Laid out for whatever size the view is given: the window's, turned to landscape.
    auto *root = new QWidget;
    fillBackground(root, Qt::black);
    root->installEventFilter(this);

    m_title = new Label(FailureTitle, root);
    m_title->setTextColor(Qt::white);
    m_title->setFont(Fonts::system(17));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->hide();
    m_reason = new Label(root);
    m_reason->setTextColor(QColor(0x99, 0x99, 0x99));
    m_reason->setFont(Fonts::system(14));
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->hide();

    m_controls = new MoviePlayerControls(root);
    connect(m_controls->doneButton(), &Button::clicked, this, &VideoPlayerViewController::done);
    // A desktop player's keys: Escape (and the mouse's back button) is 完成, whether the controls
    // show or not; Space pauses and plays; the arrows go back and on by SeekStepMs.
    DesktopInput::setBack(root, [this] {
        done();
        return true;
    });
    DesktopInput::setKeys(root, [this](QKeyEvent *key) { return takeKey(key); });

    // Over the picture and the controls, but never in the way of a tap.
    m_loading = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, root);
    m_loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loading->centreInParent();
    setView(root);
    layout();
}

bool VideoPlayerViewController::takeKey(QKeyEvent *key)
{
    const int k = key->key();
    if (k != Qt::Key_Space && k != Qt::Key_Left && k != Qt::Key_Right)
        return false;
    // Taken whatever it does: no screen under the player sees it.
    if (!m_player || m_ended || (k == Qt::Key_Space && key->isAutoRepeat()))
        return true;
    if (k == Qt::Key_Space) {
        m_player->setPaused(!m_player->isPaused());
        return true;
    }
    // Like the position bar, the arrows go nowhere while the length is unknown.
    const qint64 length = m_player->duration();
    if (length > 0)
        m_player->seek(qBound<qint64>(0, m_player->position() + (k == Qt::Key_Left ? -SeekStepMs : SeekStepMs), length));
    return true;
}

bool VideoPlayerViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view())
        layout();
    return ViewController::eventFilter(watched, event);
}

void VideoPlayerViewController::layout()
{
    const QRect area = view()->rect();
    if (m_pictures)
        m_pictures->setGeometry(area);
    m_controls->setGeometry(area);
    m_title->setGeometry(0, area.center().y() - 26, area.width(), 26);
    m_reason->setGeometry(0, area.center().y() + 4, area.width(), 22);
}

void VideoPlayerViewController::viewDidAppear(bool)
{
    if (m_started)
        return;
    m_started = true;
    if (playback())
        playback()(*this);
    else
        start();
}

void VideoPlayerViewController::start()
{
    if (!WebAddress::isOpenable(m_url)) {
        fail(Failure::Address);
        return;
    }
    m_loading->startAnimating();
    QPointer<VideoPlayerViewController> self(this);
    m_download = VideoDownload::start(m_url, DataFolders::caches(), [self] {
        Dispatch::main([self] {
            if (self)
                self->downloadMoved();
        });
    });
    // The video process starts at once, while the first bytes are on their way; it reads only
    // what the download tells it has come.
    play();
    downloadMoved();
}

void VideoPlayerViewController::downloadMoved()
{
    if (m_ended || !m_download || !m_player)
        return;
    const VideoDownload::Progress progress = m_download->progress();
    if (progress.state == VideoDownload::State::Refused) {
        fail(Failure::Unreadable);
        return;
    }
    // The process may read the file once its start shows it is a video and its length is known:
    // declared by the reply, or at its end.
    const bool readable = progress.playable && progress.sizeKnown();
    if (progress.state == VideoDownload::State::Failed) {
        // What came still plays: the player says it cannot be fetched once it needs what did not
        // come. A fetch that gave nothing to play says so at once. A reply that declared no
        // length broke off short of the video's end, how far short unknown: the process is told
        // of a file a byte longer than what came, so that it meets the cut where the copy stops.
        if (progress.playable && progress.received > 0) {
            const qint64 length = progress.sizeKnown() ? progress.length : progress.received + 1;
            m_player->setCameAhead(progress.aheadFrom, progress.aheadTo);
            m_player->tellCame(progress.received, length, false, true);
            if (progress.sizeKnown())
                m_controls->setAvailable(progress.received, progress.length);
        } else {
            fail(Failure::Unreachable);
        }
        return;
    }
    const bool coming = progress.state == VideoDownload::State::Receiving
                        || progress.state == VideoDownload::State::Complete;
    if (coming && readable) {
        m_player->setCameAhead(progress.aheadFrom, progress.aheadTo);
        m_player->tellCame(progress.received, progress.length, progress.state == VideoDownload::State::Complete, false);
        m_controls->setAvailable(progress.received, progress.length);
    }
}

void VideoPlayerViewController::play()
{
    // The picture fills the screen as its shape allows, under everything else.
    m_pictures = new VideoPictureView(view());
    m_pictures->setGeometry(view()->rect());
    m_pictures->lower();
    m_pictures->hide();

    m_player = playerMaker() ? playerMaker()(this) : new MoviePlayer(this);
    connect(m_player, &MoviePlayer::pictureChanged, this, [this] {
        if (!m_ended)
            m_pictures->setPicture(m_player->picture());
    });
    connect(m_player, &MoviePlayer::firstPicture, this, [this] {
        // Shown with its first picture: until then the loading wheel turns where it will be.
        if (m_ended)
            return;
        m_pictures->show();
        showAwaiting();
    });
    connect(m_player, &MoviePlayer::awaitingChanged, this, &VideoPlayerViewController::showAwaiting);
    // The process waits for bytes far beyond those that came (a file whose index comes last):
    // that part is fetched ahead of the rest.
    connect(m_player, &MoviePlayer::bytesWanted, this, [this](qint64 offset) {
        if (!m_ended && m_download)
            m_download->fetchAhead(offset);
    });
    // Never a silent video without a word: the pictures play on, and the reader knows why.
    connect(m_player, &MoviePlayer::soundCannotPlay, this, [this] {
        if (!m_ended)
            ToastOverlay::showText(view(), SoundUnplayableText, ToastOverlay::kDefaultMargin, SoundUnplayableMs);
    });
    connect(m_player, &MoviePlayer::failed, this, [this](MoviePlayer::Failure failure) {
        if (failure == MoviePlayer::Failure::MissingPart)
            fail(Failure::MissingPart);
        else if (failure == MoviePlayer::Failure::Unfetched)
            fail(Failure::Unreachable);
        else
            fail(playerFailure());
    });
    connect(m_player, &MoviePlayer::ended, this, [this] {
        // A video that ends before it showed anything held nothing to show. One that played to
        // its end closes, as the phone's player does: the article is back.
        if (!m_player->picturesShown()) {
            fail(playerFailure());
            return;
        }
        done();
    });
    m_controls->setPlayer(m_player);
    m_player->play(m_download->openForReading(), m_pictures->pixelBox());
    watchForPictures();
}

void VideoPlayerViewController::showAwaiting()
{
    if (m_ended || !m_player || !m_player->picturesShown())
        return;
    if (m_player->isAwaiting())
        m_loading->startAnimating();
    else
        m_loading->stopAnimating();
}

void VideoPlayerViewController::watchForPictures()
{
    m_allCameWithoutPictureMs = 0;
    m_watchedOwnMs = m_player->ownTimeMs();
    m_watch = Scheduler::current().scheduleRepeating(CheckEveryMs, this, [this] {
        if (m_ended || !m_player || m_player->picturesShown()) {
            Scheduler::current().cancel(m_watch);
            m_watch = 0;
            return;
        }
        const qint64 own = m_player->ownTimeMs();
        const qint64 passed = own - std::exchange(m_watchedOwnMs, own);
        // Once every byte is there and the process has opened the video, nothing excuses a
        // missing picture, but the reader's pause. (A process slow to start, loading its
        // libraries on a busy machine, is the player's to watch.)
        if (m_player->isPaused() || !m_player->isOpened())
            return;
        if (m_download->progress().state == VideoDownload::State::Complete)
            m_allCameWithoutPictureMs += passed;
        if (m_allCameWithoutPictureMs >= FirstPictureMs)
            fail(playerFailure());
    });
}

VideoPlayerViewController::Failure VideoPlayerViewController::playerFailure() const
{
    // A fetch that failed leaves the player short of bytes: that is why it could not go on.
    const VideoDownload::State fetch = m_download ? m_download->progress().state : VideoDownload::State::Complete;
    return fetch == VideoDownload::State::Failed ? Failure::Unreachable : Failure::Unreadable;
}

void VideoPlayerViewController::fail(Failure failure)
{
    // Only the first failure counts: after an error Qt 6.4's FFmpeg player goes on reporting
    // states, even a moving position.
    if (m_ended)
        return;
    m_failure = failure;
    if (m_pictures)
        m_pictures->hide();
    m_reason->setText(reasonText(failure));
    m_title->show();
    m_reason->show();
    m_controls->setPlayable(false);
    finish();
}

void VideoPlayerViewController::done()
{
    finish();
    dismissViewController(false);
}

void VideoPlayerViewController::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    stop();
    emit playbackDidFinish();
}

void VideoPlayerViewController::stop()
{
    if (m_watch) {
        Scheduler::current().cancel(m_watch);
        m_watch = 0;
    }
    if (m_loading)
        m_loading->stopAnimating();
    // The fetch ends and the video process is killed at once; the copy of the video goes with
    // both.
    if (m_download) {
        m_download->cancel();
        m_download.reset();
    }
    if (m_player) {
        // This may run inside one of the player's signals: it goes once that is over.
        disconnect(m_player, nullptr, this, nullptr);
        m_player->deleteLater();
        m_player = nullptr;
    }
}

void VideoPlayerViewController::teardown() { stop(); }
