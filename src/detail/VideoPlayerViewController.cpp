#include "detail/VideoPlayerViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/FilledView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Screen.h"

#include <QMediaPlayer>
#include <QVideoWidget>

namespace {
VideoPlayerViewController::Playback &playback()
{
    static VideoPlayerViewController::Playback current;
    return current;
}
}

void VideoPlayerViewController::setPlayback(Playback p) { playback() = std::move(p); }

VideoPlayerViewController::VideoPlayerViewController(const QUrl &contentURL, QObject *parent)
    : ViewController(parent), m_url(contentURL)
{
}

VideoPlayerViewController::~VideoPlayerViewController() = default;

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
    setView(root);
}

void VideoPlayerViewController::viewDidAppear(bool)
{
    if (m_ended || m_player)
        return;
    if (playback())
        playback()(*this);
    else
        play();
}

void VideoPlayerViewController::play()
{
    m_video = new QVideoWidget(view());
    m_video->setGeometry(view()->rect());
    m_video->show();
    m_done->raise();
    m_player = new QMediaPlayer(this);
    m_player->setVideoOutput(m_video);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            finish();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { finish(); });
    m_player->setSource(m_url);
    m_player->play();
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
