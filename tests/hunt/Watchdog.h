#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Fails the run when the main thread stops answering: the main thread beats (beat()) from its
// event loop; a watcher thread that sees no beat for longer than the limit prints the main
// thread's stack (from inside the main thread, through a signal) and the walk's last steps, and
// ends the process with HangExitCode.
class Watchdog
{
public:
    static constexpr int HangExitCode = 86;

    explicit Watchdog(int limitMs);
    ~Watchdog();

    void beat();
    // Until armed (when the walk starts), the limit is ten times longer: the page engine's first
    // start can hold the main thread for a couple of seconds on a loaded machine.
    void arm() { m_armed = true; }
    // The hunt waits for a helper of its own (a test sound server, a command it runs): the
    // main thread counts as answering meanwhile. A LookAway lasts its scope.
    class LookAway
    {
    public:
        explicit LookAway(Watchdog &watchdog) : m_watchdog(watchdog) { m_watchdog.m_lookingAway = true; }
        ~LookAway()
        {
            m_watchdog.beat();
            m_watchdog.m_lookingAway = false;
        }

    private:
        Watchdog &m_watchdog;
    };
    // What the walk did last, printed with a hang; called on the main thread only.
    void noteStep(const QString &line);

private:
    void watch();

    const int m_limitMs;
    std::atomic<qint64> m_lastBeatMs;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_lookingAway{false};
    std::thread m_thread;
};
