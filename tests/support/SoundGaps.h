#pragma once
// What a listener calls a break in a video's sound, as the sound tests judge it (header only): a
// gap of GapMs at most, which one thread late for a processor makes on a busy machine, is no break
// alone, but the gaps of a play may add up to EachMinuteMs a minute of it at most (and that much in
// any play), as a player's own count of underruns would be judged; each counts for what it lasts
// beyond the silence a listener does not hear (a test's own bound, 20 ms or less: a sound server
// that misses one cycle of its graph). A longer silence is a break.

#include <QtGlobal>

#include <algorithm>

namespace SoundGaps {

constexpr qint64 GapMs = 60;
constexpr qint64 EachMinuteMs = 100;

// The most the gaps of a play `playedMs` long may add up to (each beyond what is not heard).
inline qint64 mostMs(qint64 playedMs) { return std::max<qint64>(EachMinuteMs, EachMinuteMs * playedMs / 60000); }

}
