// How long a process waited for a processor between two looks at its threads: the most any one
// thread waited, never more than passed; a thread found ready to run that has not run since the
// last look has waited all along, though the system adds that wait to its figures only once it
// is over (a process kept from every processor for seconds on a busy machine is not silent).
#include "platform/core/ThreadWaits.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

using Threads = QHash<qint64, ThreadWaits::Thread>;

TEST(ThreadWaits, TheMostAnyThreadWaitedSinceTheLastLook)
{
    const struct {
        const char *name;
        std::vector<std::pair<Threads, qint64>> looks; // the threads, and the time passed before
        qint64 waited;                                  // at the last look
    } cases[] = {
        {"its first look counts what each waited so far",
         {{{{1, {5000000, 40, false}}, {2, {1000000, 70, false}}}, 100}}, 70},
        {"the waits over since the last look, the longest",
         {{{{1, {5000000, 40, false}}, {2, {1000000, 70, false}}}, 100},
          {{{1, {9000000, 60, false}}, {2, {2000000, 75, false}}}, 100}}, 20},
        {"never more than passed",
         {{{{1, {5000000, 0, false}}}, 100}, {{{1, {6000000, 900, false}}}, 100}}, 100},
        {"ready and not run since the last look: waiting all along",
         {{{{1, {5000000, 10, true}}}, 100}, {{{1, {5000000, 10, true}}}, 100}}, 100},
        {"ready, and it ran meanwhile: only the waits over",
         {{{{1, {5000000, 10, true}}}, 100}, {{{1, {5500000, 30, true}}}, 100}}, 20},
        {"asleep and not run: no wait",
         {{{{1, {5000000, 10, false}}}, 100}, {{{1, {5000000, 10, false}}}, 100}}, 0},
        {"a thread new since the last look, ready: only what it waited",
         {{{{1, {5000000, 10, false}}}, 100}, {{{1, {5000000, 10, false}}, {2, {0, 30, true}}}, 100}}, 30},
        {"the wait once it is over is not counted twice past the time passed",
         {{{{1, {5000000, 10, true}}}, 100}, {{{1, {5000000, 10, true}}}, 100}, {{{1, {5100000, 210, false}}}, 100}},
         100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWaits waits;
        qint64 waited = -1;
        for (const auto &[threads, passed] : c.looks)
            waited = waits.look(threads, passed);
        EXPECT_EQ(waited, c.waited);
    }
}

// On a virtual machine the host takes a processor from the threads on it now and then: a thread
// that ran there or stood ready meanwhile waited that long too, though its own figures say it ran;
// one asleep all along did not; another processor's loss is not its own.
TEST(ThreadWaits, WhatTheHostTookOfItsProcessorCountsAsWaited)
{
    using Looks = std::vector<std::tuple<Threads, qint64, QList<qint64>>>; // the threads, time passed, stolen by processor
    const struct {
        const char *name;
        Looks looks;
        qint64 waited;
    } cases[] = {
        {"it ran on processor 1 while the host took 30 ms of it",
         {{{{1, {5000000, 10, false, 1}}}, 100, {0, 500}}, {{{1, {6000000, 12, false, 1}}}, 100, {0, 530}}}, 30},
        {"its wait in the queue of the processor the host held is that time, not more",
         {{{{1, {5000000, 10, false, 1}}}, 100, {0, 500}}, {{{1, {6000000, 50, false, 1}}}, 100, {0, 530}}}, 40},
        {"it moved from processor 0, which the host held, to 1",
         {{{{1, {5000000, 10, false, 0}}}, 100, {200, 500}}, {{{1, {6000000, 10, false, 1}}}, 100, {245, 505}}}, 45},
        {"a processor offline at one look",
         {{{{1, {5000000, 10, false, 1}}}, 100, {0, -1}}, {{{1, {6000000, 10, false, 1}}}, 100, {0, 90000}}}, 0},
        {"ready to run there, it ran a little",
         {{{{1, {5000000, 10, true, 1}}}, 100, {0, 500}}, {{{1, {5100000, 10, true, 1}}}, 100, {0, 560}}}, 60},
        {"asleep all along",
         {{{{1, {5000000, 10, false, 1}}}, 100, {0, 500}}, {{{1, {5000000, 10, false, 1}}}, 100, {0, 560}}}, 0},
        {"another processor's loss",
         {{{{1, {5000000, 10, false, 0}}}, 100, {0, 500}}, {{{1, {6000000, 10, false, 0}}}, 100, {0, 560}}}, 0},
        {"never more than passed",
         {{{{1, {5000000, 10, false, 1}}}, 100, {0, 500}}, {{{1, {6000000, 50, false, 1}}}, 100, {0, 790}}}, 100},
        {"its processor not told",
         {{{{1, {5000000, 10, false, -1}}}, 100, {0, 500}}, {{{1, {6000000, 10, false, -1}}}, 100, {0, 590}}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWaits waits;
        qint64 waited = -1;
        for (const auto &[threads, passed, stolen] : c.looks)
            waited = waits.look(threads, passed, stolen);
        EXPECT_EQ(waited, c.waited);
    }
}

// The system's figures of a process's threads: this one is among them, running as it reads them,
// with the time it has run; a process that has gone has none.
TEST(ThreadWaits, TheSystemsFiguresOfAProcesssThreads)
{
    const QHash<qint64, ThreadWaits::Thread> own = ThreadWaits::threadsOf(::getpid());
    ASSERT_TRUE(own.contains(::gettid()));
    EXPECT_TRUE(own.value(::gettid()).runnable);
    EXPECT_GT(own.value(::gettid()).runNs, 0);
    // What the host took of each processor, all told: one figure a processor, never going back.
    const QList<qint64> before = ThreadWaits::stolenMs(), after = ThreadWaits::stolenMs();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_GT(before.size(), own.value(::gettid()).processor); // the one it ran on is among them
    EXPECT_GE(own.value(::gettid()).processor, 0);
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] >= 0 && after[i] >= 0)
            EXPECT_LE(before[i], after[i]) << "processor " << i;
    EXPECT_TRUE(ThreadWaits::threadsOf(-1).isEmpty());
}

}
