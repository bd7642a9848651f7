#pragma once

#include "net/models/CzCity.h"

#include <atomic>
#include <mutex>
#include <optional>

// The one holder through which screens leave each other work to do later. A screen raises a
// flag; the screen concerned reads it when it comes into view, clears it, then does the work,
// so a flag is acted on once. Nothing here is stored: every run starts with all flags down.
//
// All members but `advSend` and `failureCount` are used on the main thread only; those two are
// written from worker threads and are atomic.
class UserMgrInfo
{
public:
    static UserMgrInfo *instance();

    bool showComment = false;
    bool shoucangReload = false;
    bool newsDetailColumnReload = false;
    bool showInteractionComment = false;
    bool interactionShoucangReload = false;
    bool optionClick = false;
    bool lzckShoucangReload = false;
    bool lzckcollect = false;
    bool allColumnReload = false;
    bool reloadTableData = false;
    bool collectListReload = false;
    std::atomic<bool> advSend{false};
    bool hostReload = false;
    std::optional<CzCity> cityModel;
    std::atomic<qint32> failureCount{0};

    // Read-clear-act helper: true (and the flag lowered) when the flag was raised.
    static bool take(bool &flag)
    {
        const bool raised = flag;
        flag = false;
        return raised;
    }
    static bool take(std::atomic<bool> &flag) { return flag.exchange(false); }

    // The flag that a successful sign-in raises for the screen it came from, or none for
    // come-from values that ask for nothing ("newsDetails", "subscribe", "tipoff", ...).
    bool *flagForLoginComeFrom(const QString &comeFrom);

private:
    UserMgrInfo() = default;
    UserMgrInfo(const UserMgrInfo &) = delete;
    UserMgrInfo &operator=(const UserMgrInfo &) = delete;
};
