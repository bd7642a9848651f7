// The picture packets waiting between the demuxer and the pictures' thread: a push is taken where
// there is room for that packet (fewer packets than the bound and its bytes within theirs, or none
// waiting), and the demuxer's wait for room ends exactly when a push would be taken, never before
// (the demuxer would turn round without end, burning a processor the decoder needs).
#include "platform/video/PicturePackets.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <gtest/gtest.h>

#include <vector>

namespace {

AVPacket *packetOf(int bytes)
{
    AVPacket *packet = av_packet_alloc();
    if (packet && av_new_packet(packet, bytes) < 0)
        av_packet_free(&packet);
    return packet;
}

TEST(PicturePackets, TheWaitForRoomEndsWhenAPushWouldBeTaken)
{
    const struct {
        const char *name;
        std::size_t mostPackets;
        int64_t mostBytes;
        std::vector<int> waiting; // the sizes of the packets already waiting
        int next;                 // the size of the next
        bool taken;
    } cases[] = {
        {"none waiting: even one larger than the bound", 4, 100, {}, 500, true},
        {"room by count and bytes", 4, 100, {30, 30}, 30, true},
        {"its bytes fill the bound exactly", 4, 100, {30, 30}, 40, true},
        {"its bytes would pass the bound, theirs do not", 4, 100, {30, 30, 30}, 20, false},
        {"as many as the bound", 3, 1000, {10, 10, 10}, 10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PicturePackets packets(c.mostPackets, c.mostBytes);
        for (int bytes : c.waiting)
            ASSERT_EQ(packets.push(packetOf(bytes), 0, false), PicturePackets::Pushed::Taken);
        EXPECT_EQ(packets.awaitRoom(c.next, 0), c.taken);
        AVPacket *next = packetOf(c.next);
        const PicturePackets::Pushed pushed = packets.push(next, 40, false);
        EXPECT_EQ(pushed, c.taken ? PicturePackets::Pushed::Taken : PicturePackets::Pushed::Full);
        if (pushed == PicturePackets::Pushed::Full) {
            // Once one is taken by the pictures' side, there is room, and the push is taken.
            std::optional<PicturePackets::Next> taken = packets.take();
            ASSERT_TRUE(taken);
            av_packet_free(&taken->packet);
            EXPECT_TRUE(packets.awaitRoom(c.next, 0));
            EXPECT_EQ(packets.push(next, 40, false), PicturePackets::Pushed::Taken);
        }
    }
}

}
