// How long a process waited for a processor between two looks at its threads: the most any one
// thread waited, never more than passed; a thread found ready to run that has not run since the
// last look has waited all along, though the system adds that wait to its figures only once it
// is over (a process kept from every processor for seconds on a busy machine is not silent).
#include "platform/watch/ThreadWaits.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include <sched.h>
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

// A wait excuses a process only as far as it did not have every processor it may use: what it
// ran, all its threads together, over its processors is its own time however its threads shared
// them. Eight threads spinning on one processor each wait seven eighths of the time, and are
// excused nothing; one kept from its processor by other work is excused its wait.
TEST(ThreadWaits, ItsOwnThreadsQueueingExcuseNothing)
{
    const struct {
        const char *name;
        qint64 waited, passed, ran;
        int processors;
        qint64 excused;
    } cases[] = {
        {"one thread, other work took 60 of 100 ms of its one processor", 60, 100, 40, 1, 60},
        {"one thread on one of two processors, the other idle", 0, 100, 100, 2, 0},
        {"one thread kept from both of its processors 60 ms", 60, 100, 40, 2, 60},
        {"eight threads on one processor, each waiting behind the others", 88, 100, 100, 1, 0},
        {"eight threads on two processors, other work taking half of them", 94, 100, 100, 2, 50},
        {"every processor it may use, all along, and a thread still waited", 50, 100, 200, 2, 0},
        {"never more than passed", 150, 100, 0, 1, 100},
        {"figures that ran ahead of the time passed", 30, 100, 130, 1, 0},
        {"no processor told: one", 88, 100, 100, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThreadWaits::excusedMs(c.waited, c.passed, c.ran, c.processors), c.excused);
    }
}

// What a process's threads ran between two looks, all told: a thread there at both what it ran
// meanwhile, one new at the second all it ran, one gone nothing.
TEST(ThreadWaits, WhatItsThreadsRanBetweenTwoLooks)
{
    ThreadWaits waits;
    waits.look({{1, {5000000, 0, false}}, {2, {7000000, 0, false}}, {3, {1000000, 0, false}}}, 100);
    waits.look({{1, {45000000, 0, true}}, {2, {17000000, 0, false}}, {4, {30000000, 0, true}}}, 100);
    EXPECT_EQ(waits.ranMs(), 40 + 10 + 30);
    // The processors this process's threads may use: as many as the system gives it.
    cpu_set_t own;
    ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_EQ(ThreadWaits::processorsOf(ThreadWaits::threadsOf(::getpid()).keys()), CPU_COUNT(&own));
    EXPECT_EQ(ThreadWaits::processorsOf({}), 1);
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
