#include "detail/VideoPlayerViewController.h"

#include "net/HttpTransport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/MediaBackend.h"
#include "platform/core/WebAddress.h"
#include "platform/ui/Button.h"
#include "platform/ui/FilledView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoWidget>

namespace {

VideoPlayerViewController::Playback &playback()
{
    static VideoPlayerViewController::Playback current;
    return current;
}

// The bar that holds "完成" above the picture. The picture is a window of its own on a desktop
// display, which no widget can be drawn over.
constexpr int kBarHeight = Screen::StatusBarHeight + 44;

// Whether the server sends the video: its first byte, asked for as a player asks. Qt's player
// opens the address on the thread that sets it and waits as long as the server does, so the
// window would freeze on a server that never answers.
bool serverSends(const QUrl &url)
{
    HttpRequest request;
    request.url = url.toString(QUrl::FullyEncoded);
    request.method = "GET";
    request.headers = {{"Range", "bytes=0-0"}};
    request.idleTimeoutMs = HttpTransport::defaultIdleTimeoutMs();
    // A server that ignores the range sends the whole file: its first bytes are answer enough.
    request.maxBodyBytes = 64 * 1024;
    const HttpResponse response = HttpTransport::perform(request);
    if (response.failure == HttpResponse::Failure::TooLarge)
        return true;
    return response.ok && response.status >= 200 && response.status <= 299;
}

}

const QString VideoPlayerViewController::FailureTitle = QStringLiteral("视频无法播放");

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

VideoPlayerViewController::VideoPlayerViewController(const QUrl &contentURL, QObject *parent)
    : ViewController(parent), m_url(contentURL)
{
}

VideoPlayerViewController::~VideoPlayerViewController() = default;

QString VideoPlayerViewController::message() const
{
    if (m_failure == Failure::None)
        return {};
    return m_title->text() + u'\n' + m_reason->text();
}

QRect VideoPlayerViewController::pictureArea() const
{
    return QRect(0, kBarHeight, Screen::width(), Screen::height() - kBarHeight);
}

void VideoPlayerViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::black);

    m_done = new Button(root);
    m_done->setGeometry(10, Screen::StatusBarHeight + 5, 60, 30);
    m_done->setTitle(QStringLiteral("完成"));
    m_done->setTitleColor(Qt::white);
    m_done->setTitleFont(Fonts::system(15));
    connect(m_done, &Button::clicked, this, &VideoPlayerViewController::done);

    const QRect area = pictureArea();
    m_title = new Label(FailureTitle, root);
    m_title->setTextColor(Qt::white);
    m_title->setFont(Fonts::system(17));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setGeometry(0, area.center().y() - 26, area.width(), 26);
    m_title->hide();
    m_reason = new Label(root);
    m_reason->setTextColor(QColor(0x99, 0x99, 0x99));
    m_reason->setFont(Fonts::system(14));
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setGeometry(0, area.center().y() + 4, area.width(), 22);
    m_reason->hide();
    setView(root);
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
    // Looked at before anything of Qt's media exists: Qt would stop the program making it.
    if (!MediaBackend::missingParts().isEmpty()) {
        fail(Failure::MissingPart);
        return;
    }
    QPointer<VideoPlayerViewController> self(this);
    const QUrl url = m_url;
    Dispatch::network([self, url] {
        const bool sends = serverSends(url);
        Dispatch::main([self, sends] {
            if (!self || self->m_ended)
                return;
            if (sends)
                self->play();
            else
                self->fail(Failure::Unreachable);
        });
    });
}

void VideoPlayerViewController::play()
{
    m_player = new QMediaPlayer(this);
    // A back end that cannot make a player gives one that has nothing to play with.
    if (!m_player->isAvailable()) {
        fail(Failure::MissingPart);
        return;
    }
    m_video = new QVideoWidget(view());
    m_video->setGeometry(pictureArea());
    m_video->show();
    // Qt 6.4's FFmpeg player crashes playing sound where there is no sound device (no sound
    // server): there the video plays without sound.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        m_player->setAudioOutput(new QAudioOutput(m_player));
    m_player->setVideoOutput(m_video);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            finish();
        else if (status == QMediaPlayer::InvalidMedia)
            fail(Failure::Unreadable);
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        const bool network = error == QMediaPlayer::NetworkError || error == QMediaPlayer::AccessDeniedError;
        fail(network ? Failure::Unreachable : Failure::Unreadable);
    });
    m_player->setSource(m_url);
    m_player->play();
}

void VideoPlayerViewController::fail(Failure failure)
{
    // Only the first failure counts: after an error Qt 6.4's FFmpeg player goes on reporting
    // states, even a moving position.
    if (m_ended)
        return;
    m_failure = failure;
    if (m_video)
        m_video->hide();
    m_reason->setText(reasonText(failure));
    m_title->show();
    m_reason->show();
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
    if (m_player)
        m_player->stop();
    emit playbackDidFinish();
}

void VideoPlayerViewController::teardown()
{
    if (m_player)
        m_player->stop();
}
