#pragma once
// A fixture for the video player's screen: the stand-in server and a shown navigation window,
// the player presented as the article screens present it, its ends counted, and every switch a
// test may turn on the player put back afterwards.

#include "detail/VideoPlayerViewController.h"
#include "net/HttpTransport.h"
#include "platform/core/AppConfig.h"
#include "platform/ui/MoviePlayer.h"
#include "support/StandInScreenTest.h"

#include <QUrl>

class VideoScreenTest : public StandInScreenTest
{
protected:
    void SetUp() override
    {
        StandInScreenTest::SetUp();
        startStandIn();
        showNavigation();
    }
    void TearDown() override
    {
        VideoPlayerViewController::setPlayerMaker({});
        MoviePlayer::setProgram(QStringLiteral(QIYU_VIDEO_PROGRAM));
        MoviePlayer::setProgramArguments({});
        MoviePlayer::setWatchedOnly(false);
        HttpTransport::setDefaultIdleTimeoutMs(10000);
        AppConfig::instance().reset();
        StandInScreenTest::TearDown();
        stopStandIn();
    }

    // Presented as the article screens present it; counts its ends in `finished`.
    VideoPlayerViewController *presentAddress(const QUrl &address)
    {
        auto *player = new VideoPlayerViewController(address);
        QObject::connect(player, &VideoPlayerViewController::playbackDidFinish, player, [this] { ++finished; });
        nav->presentViewController(player, false);
        return player;
    }

    int finished = 0;
};
