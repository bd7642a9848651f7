/*
 * Holds one process-wide instance, created under a mutex on the first call and never freed.
 * flagForLoginComeFrom maps a sign-in come-from text to a pointer into that instance's flags,
 * using a table of pointers-to-members.
 */
#include "utils/UserMgrInfo.h"

#include <QString>

UserMgrInfo *UserMgrInfo::instance()
{
    static std::mutex mutex;
    static UserMgrInfo *shared = nullptr;
    // The lock makes concurrent first calls create only one instance.
    std::lock_guard lock(mutex);
    if (!shared)
        shared = new UserMgrInfo; // lives until the process ends
    return shared;
}

bool *UserMgrInfo::flagForLoginComeFrom(const QString &comeFrom)
{
    // Checked in this order; the first match wins.
    const struct { const char *value; bool UserMgrInfo::*flag; } table[] = {
        {"xiangqing", &UserMgrInfo::showComment},
        {"xiangqingshoucang", &UserMgrInfo::shoucangReload},
        {"interactionshoucang", &UserMgrInfo::interactionShoucangReload},
        {"interactionxiangqing", &UserMgrInfo::showInteractionComment},
        {"interactionoption", &UserMgrInfo::optionClick},
        {"lzckpageshoucang", &UserMgrInfo::lzckShoucangReload},
        {"lzckcollect", &UserMgrInfo::lzckcollect},
    };
    // Comparison is exact and case-sensitive; any value not in the table, the empty string
    // included, gives nullptr. The pointer refers to this instance's member.
    for (const auto &entry : table)
        if (comeFrom == QLatin1String(entry.value))
            return &(this->*entry.flag);
    return nullptr;
}
