/*
 * Tests for the UserMgrInfo holder: one instance across threads, flags that start lowered and are
 * acted on once through take(), the sign-in origin that picks a flag, and an atomic failure
 * counter under contention. All tests share the one instance, so the counter test sets
 * failureCount to zero before and after it runs.
 */
#include "utils/UserMgrInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(UserMgrInfo, OneHolderAcrossThreads)
{
    std::vector<UserMgrInfo *> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = UserMgrInfo::instance(); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(std::set<UserMgrInfo *>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0], UserMgrInfo::instance());
}

TEST(UserMgrInfo, FlagsStartDownAndAreActedOnOnce)
{
    UserMgrInfo *info = UserMgrInfo::instance();
    for (bool flag : {info->showComment, info->shoucangReload, info->newsDetailColumnReload,
                      info->showInteractionComment, info->interactionShoucangReload, info->optionClick,
                      info->lzckShoucangReload, info->lzckcollect, info->allColumnReload,
                      info->reloadTableData, info->collectListReload, info->hostReload})
        EXPECT_FALSE(flag);
    EXPECT_FALSE(info->advSend.load());
    EXPECT_EQ(info->failureCount.load(), 0);
    EXPECT_FALSE(info->cityModel.has_value());

    info->showComment = true;
    info->showComment = true;
    int acted = 0;
    // Raising the flag twice still gives one action. take() reports true only while the flag is up
    // and lowers it, so the second and third calls find it down.
    for (int appear = 0; appear < 3; ++appear)
        if (UserMgrInfo::take(info->showComment))
            ++acted;
    EXPECT_EQ(acted, 1);
}

TEST(UserMgrInfo, SignInComeFromSelectsOneFlag)
{
    UserMgrInfo *info = UserMgrInfo::instance();
    // A pointer to member names which bool field of the instance an origin should select; nullptr
    // marks origins that select none.
    struct Case { const char *from; bool UserMgrInfo::*flag; };
    const Case cases[] = {
        {"xiangqing", &UserMgrInfo::showComment},
        {"xiangqingshoucang", &UserMgrInfo::shoucangReload},
        {"interactionshoucang", &UserMgrInfo::interactionShoucangReload},
        {"interactionxiangqing", &UserMgrInfo::showInteractionComment},
        {"interactionoption", &UserMgrInfo::optionClick},
        {"lzckpageshoucang", &UserMgrInfo::lzckShoucangReload},
        {"lzckcollect", &UserMgrInfo::lzckcollect},
        {"newsDetails", nullptr}, {"subscribe", nullptr}, {"tipoff", nullptr},
    };
    for (const Case &c : cases) {
        bool *flag = info->flagForLoginComeFrom(QString::fromUtf8(c.from));
        EXPECT_EQ(flag, c.flag ? &(info->*c.flag) : nullptr) << c.from;
    }
}

TEST(UserMgrInfo, CountersCrossThreads)
{
    UserMgrInfo *info = UserMgrInfo::instance();
    info->failureCount = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([info] { for (int k = 0; k < 1000; ++k) ++info->failureCount; });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(info->failureCount.load(), 4000);
    info->failureCount = 0;
}

}
