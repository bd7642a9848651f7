// The page engine keeps its sandbox for every user but root: root alone is told to run it without
// (the variable), and root who is not told is told why the app stops and what to do.
#include "platform/core/PageEngineSandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(PageEngineSandbox, OnlyRootWithoutTheVariableStops)
{
    const struct {
        unsigned euid;
        const char *variable;
        bool stops;
    } cases[] = {
        {0, "", true},   {0, "0", true},      {0, "yes", true}, {0, "1", false}, {0, " 1\n", false},
        {1000, "", false}, {1000, "1", false}, {65534, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.euid) + " '" + c.variable + "'");
        const QString why = PageEngineSandbox::whyItCannotStart(c.euid, QByteArray(c.variable));
        EXPECT_EQ(!why.isEmpty(), c.stops);
        if (c.stops) {
            // Why, and the two ways on.
            EXPECT_TRUE(why.contains(QLatin1String("root")));
            EXPECT_TRUE(why.contains(QLatin1String("ordinary user")));
            EXPECT_TRUE(why.contains(QLatin1String("QTWEBENGINE_DISABLE_SANDBOX=1")));
        }
    }
}

}
