// What the app and its video process say to each other: every message reads back as written,
// and what the process could send to confuse the app (a wrong size, an unknown kind, values that
// make no sense, a picture that does not fit its slot) reads as nothing.
#include "platform/player/wire/VideoWire.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace VideoWire;

// Each message kind is written, read back and written again; the examples cover both the short and
// the long form of Came, Status and Ended, and a valid part ahead that starts past what has come
// (48000 after 1234) and ends by the file's length.
TEST(VideoWire, EveryMessageReadsBackAsWritten)
{
    const Message messages[] = {
        Came{1234, 50000, Came::Coming}, Came{50000, 50000, Came::Complete}, Came{0, 0, Came::Failed},
        Came{1234, 50000, Came::Coming, 48000, 50000},
        Released{2}, SoundReleased{7}, Seek{61000, 3}, Behind{2040, 3}, Behind{0, 0}, Hello{Version},
        Opened{480, 270, 4000, Opened::Plays}, Opened{480, 270, 0, Opened::Undecodable}, Opened{0, 0, 1000, Opened::NoSound}, Picture{1, 320, 180, 1280, 3960},
        Sound{5, 9600, 4000}, Status{1200, 1, 30, 51200, 3, 5000000000}, Status{0, 1, 0, 0, 0, 0, 48000}, Sought{3, 60960}, Ended{51200}, Ended{51200, 1},
        Failed{Failed::OutOfMemory, 614400}, SoundLost{},
    };
    for (const Message &m : messages) {
        // The variant index names the failing kind in the report, since messages carry no name.
        SCOPED_TRACE(m.index());
        const std::vector<char> bytes = write(m);
        // Anything longer than MaxMessageBytes is refused by read, as the second test's "longer
        // than any message" case checks, so no written message may exceed it.
        EXPECT_LE(bytes.size(), MaxMessageBytes);
        const std::optional<Message> back = read(bytes.data(), bytes.size());
        ASSERT_TRUE(back);
        // Comparing the rewritten bytes with the first ones requires every field to survive the
        // round trip, not just the kind.
        EXPECT_EQ(write(*back), bytes);
        // A round trip must not turn one kind into another that happens to have the same encoding.
        EXPECT_EQ(back->index(), m.index());
    }
}

TEST(VideoWire, WhatIsNoMessageReadsAsNothing)
{
    // A written Picture is the base for the truncated, lengthened and relabelled cases below;
    // since one byte short or one byte over both fail, read accepts only the exact size of the
    // kind.
    const std::vector<char> picture = write(Picture{1, 320, 180, 1280, 0});
    std::vector<char> unknown = picture;
    const uint32_t kind = 99;
    // The kind sits in the first four bytes, as the "a kind alone" case also relies on, so this
    // keeps a Picture's body under kind 99.
    std::memcpy(unknown.data(), &kind, sizeof kind);
    const struct {
        const char *name;
        // Each case owns its bytes, so the lengthened copy built by the lambda outlives the
        // table's construction.
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"a kind alone", std::vector<char>(picture.begin(), picture.begin() + 4)},
        {"one byte short", std::vector<char>(picture.begin(), picture.end() - 1)},
        {"one byte over", [&] { auto b = picture; b.push_back(0); return b; }()},
        {"an unknown kind", unknown},
        {"longer than any message", std::vector<char>(MaxMessageBytes + 1, 0)},
        {"come further than the file is long", write(Came{10, 5, Came::Coming})},
        {"a negative length", write(Came{-1, 5, Came::Coming})},
        {"an unknown state", write(Came{0, 5, 7})},
        {"a part ahead within what came", write(Came{100, 500, Came::Coming, 50, 200})},
        {"a part ahead past the file's end", write(Came{100, 500, Came::Coming, 400, 501})},
        {"a part ahead ending before it starts", write(Came{100, 500, Came::Coming, 400, 300})},
        {"a wait at a negative place", write(Status{0, 0, 0, 0, 0, 0, -2})},
        {"a picture of no width", write(Opened{0, 270, 0, 0})},
        {"a picture of no height", write(Opened{480, 0, 0, 0})},
        {"a picture of a negative size", write(Opened{-480, -270, 0, 0})},
        {"a negative duration", write(Opened{480, 270, -1, 0})},
        {"a status neither waiting nor not", write(Status{0, 2, 0, 0})},
        {"an unknown reason", write(Failed{0, 0})},
        {"a negative peak", write(Ended{-5})},
        {"an end neither cut nor not", write(Ended{0, 2})},
        {"a seek before the video's start", write(Seek{-1, 1})},
        {"a seek of no generation", write(Seek{1000, 0})},
        {"an answer to no seek", write(Sought{0, 1000})},
        {"an answer before the video's start", write(Sought{1, -40})},
        {"a picture before the video's start", write(Picture{0, 8, 8, 32, -1})},
        {"sound before the video's start", write(Sound{0, 4, -1})},
        {"a time before the video's start", write(Status{-1, 0, 0, 0})},
        {"a clock before the video's start", write(Behind{-1, 0})},
        {"sound of an unknown kind", write(Opened{480, 270, 0, 3})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read(c.bytes.data(), c.bytes.size()));
    }
    // A null buffer with a non-zero length must also read as nothing.
    EXPECT_FALSE(read(nullptr, 8));
}

// Each side says only its own kinds.
TEST(VideoWire, EachKindHasOneSideThatSaysIt)
{
    // Came, Released, SoundReleased, Seek and Behind are the app's messages; Seek needs a positive
    // generation and place to be valid at all.
    for (const Message &m : {Message(Came{}), Message(Released{}), Message(SoundReleased{}), Message(Seek{1, 1}),
                             Message(Behind{})})
        EXPECT_TRUE(fromApp(m)) << m.index();
    // Every other kind comes from the video process, including Opened, which needs a non-zero
    // size.
    for (const Message &m : {Message(Hello{}), Message(Opened{1, 1, 0, 0}), Message(Picture{}), Message(Sound{}),
                             Message(Status{}), Message(Sought{1, 0}), Message(Ended{}), Message(Failed{}), Message(SoundLost{})})
        EXPECT_FALSE(fromApp(m)) << m.index();
}

// Sound is taken from its slot only when it lies inside the slot and is whole frames.
TEST(VideoWire, SoundIsTakenOnlyWhenItFitsItsSlot)
{
    const Slots layout{16, 16, 1, 4};
    // The sound slots follow the single 16 by 16 picture slot at 4 bytes a pixel, so the first one
    // starts at byte 1024.
    EXPECT_EQ(layout.soundOffset(0), 16u * 16 * 4);
    // Four sound slots follow the picture, each SoundSlotBytes long.
    EXPECT_EQ(layout.totalBytes(), 16u * 16 * 4 + 4 * SoundSlotBytes);
    const struct {
        const char *name;
        Sound sound;
        bool holds;
    } cases[] = {
        {"a whole slot", {3, uint32_t(SoundSlotBytes), 0}, true},
        {"one frame", {0, 4, 0}, true},
        {"more than a slot", {0, uint32_t(SoundSlotBytes) + 4, 0}, false},
        {"a slot that is not there", {4, 4, 0}, false},
        {"nothing", {0, 0, 0}, false},
        {"half a frame", {0, 6, 0}, false},
    };
    // With four sound slots, index 4 is out of range; a frame is 4 bytes, so 6 bytes is refused,
    // and so are 0 bytes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.holds(c.sound), c.holds);
    }
}

// A picture is taken from its slot only when every byte the app reads lies inside the slot.
TEST(VideoWire, APictureIsTakenOnlyWhenItFitsItsSlot)
{
    // Three picture slots, each holding a 320 by 504 box at 4 bytes a pixel, which is 645120
    // bytes.
    const Slots layout{320, 504, 3};
    const struct {
        const char *name;
        Picture picture;
        bool holds;
    } cases[] = {
        {"the whole box", {0, 320, 504, 1280, 0}, true},
        {"a smaller picture in the last slot", {2, 320, 180, 1280, 0}, true},
        {"lines wider apart than the picture", {1, 100, 100, 3000, 0}, true},
        {"lines so far apart that the last leaves the slot", {1, 320, 504, 1284, 0}, false},
        {"a slot that is not there", {3, 320, 180, 1280, 0}, false},
        {"wider than the box", {0, 321, 10, 1284, 0}, false},
        {"taller than the box", {0, 10, 505, 40, 0}, false},
        {"lines closer than a line", {0, 320, 10, 1276, 0}, false},
        {"a negative line distance", {0, 320, 10, -1280, 0}, false},
        {"no width", {0, 0, 10, 0, 0}, false},
        {"a negative height", {0, 10, -1, 40, 0}, false},
        {"the largest line distance there is", {0, 1, 2, INT32_MAX, 0}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.holds(c.picture), c.holds);
    }
}

}
