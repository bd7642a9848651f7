#pragma once
// A fixture for the video player's screen: the stand-in server and a shown navigation window,
// the player presented as the article screens present it, its ends counted, and every switch a
// test may turn on the player put back afterwards.

#include "detail/VideoPlayerViewController.h"
#include "net/HttpTransport.h"
#include "platform/core/AppConfig.h"
#include "platform/player/MoviePlayer.h"
#include "support/StandInScreenTest.h"

#include <QPointer>
#include <QUrl>

#include <functional>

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

    // Waits for `done` until the player's video process has had `ms` of its own time
    // (MoviePlayer::ownTimeMs), the app's clock moving along with real time. The process runs
    // below the window's priority: on a machine kept busy by other work it may get little of the
    // processors, and only its own time says how long it has had to do what the test waits for.
    // Real time bounds the wait only far beyond (the test program's own limit is near).
    bool waitInItsOwnTime(QPointer<VideoPlayerViewController> player, const std::function<bool()> &done, qint64 ms)
    {
        qint64 had = 0;
        qint64 last = -1;
        const MoviePlayer *counted = nullptr;
        bool outOfPatience = false;
        const bool ended = waitAsTimePasses([&] {
            if (done())
                return true;
            const MoviePlayer *movie = player ? player->player() : nullptr;
            if (movie != counted) {
                counted = movie;
                last = -1;
            }
            // Its own time also falls back: what it stood waiting for a processor is taken off at
            // the player's next look.
            const qint64 now = movie ? movie->ownTimeMs() : clock.nowMs();
            if (last >= 0)
                had += now - last;
            last = now;
            return (outOfPatience = had >= ms);
        }, ProcessWatch::RealLimitMs);
        return ended && !outOfPatience;
    }

    int finished = 0;
};
