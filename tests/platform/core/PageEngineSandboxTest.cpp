// The page engine keeps its sandbox for every user but root: root alone is told to run it without
// (the variable), and root who is not told is told why the app stops and what to do; for every
// other user, nothing from outside the program takes the sandbox away.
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

// The engine turns its sandbox off for the variable set to anything, and for its own switches that
// turn it off or run pages outside it, written any way its reading of the flags or the arguments
// takes them (quotes dropped, one dash or two, a value after "="). For every user but root none of
// it reaches the engine, and the rest does as it was; root's is left as it is.
TEST(PageEngineSandbox, NothingFromOutsideTakesItAwayButForRoot)
{
    using PageEngineSandbox::Outside;
    const auto args = [](std::initializer_list<const char *> words) {
        QStringList list{QStringLiteral("qiyu")};
        for (const char *w : words)
            list << QLatin1String(w);
        return list;
    };
    const struct {
        const char *name;
        unsigned euid;
        std::optional<QByteArray> variable, flags;
        QStringList arguments;
        std::optional<QByteArray> keptVariable, keptFlags;
        QStringList keptArguments;
        QStringList left;
    } cases[] = {
        {"the variable at 0", 1000, "0", std::nullopt, args({}), std::nullopt, std::nullopt, args({}),
         {"QTWEBENGINE_DISABLE_SANDBOX=0"}},
        {"the variable set to nothing", 1000, "", std::nullopt, args({}), std::nullopt, std::nullopt, args({}),
         {"QTWEBENGINE_DISABLE_SANDBOX="}},
        {"the variable at 1", 1000, "1", std::nullopt, args({}), std::nullopt, std::nullopt, args({}),
         {"QTWEBENGINE_DISABLE_SANDBOX=1"}},
        {"root's variable", 0, "1", "--no-sandbox", args({}), "1", "--no-sandbox", args({}), {}},
        {"flags that keep it", 1000, std::nullopt, "--disable-gpu --lang=zh-CN", args({}), std::nullopt,
         "--disable-gpu --lang=zh-CN", args({}), {}},
        {"no-sandbox among others", 1000, std::nullopt, "--disable-gpu --no-sandbox --lang=zh-CN", args({}), std::nullopt,
         "--disable-gpu --lang=zh-CN", args({}), {"--no-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)"}},
        {"written every way the engine reads it", 1000, std::nullopt,
         "-no-sandbox --no-\"sand\"box \"--no-sandbox\" --no-sandbox=1 --NO-SANDBOX", args({}), std::nullopt, "", args({}),
         {"-no-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)", "--no-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)",
          "--no-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)", "--no-sandbox=1 (QTWEBENGINE_CHROMIUM_FLAGS)",
          "--NO-SANDBOX (QTWEBENGINE_CHROMIUM_FLAGS)"}},
        {"each other way off or out", 1000, std::nullopt,
         "--disable-seccomp-filter-sandbox --disable-namespace-sandbox --no-zygote --single-process "
         "\"--renderer-cmd-prefix=gdb --args\" --utility-cmd-prefix=x --browser-subprocess-path=/tmp/x",
         args({}), std::nullopt, "", args({}),
         {"--disable-seccomp-filter-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)", "--disable-namespace-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)",
          "--no-zygote (QTWEBENGINE_CHROMIUM_FLAGS)", "--single-process (QTWEBENGINE_CHROMIUM_FLAGS)",
          "--renderer-cmd-prefix=gdb --args (QTWEBENGINE_CHROMIUM_FLAGS)", "--utility-cmd-prefix=x (QTWEBENGINE_CHROMIUM_FLAGS)",
          "--browser-subprocess-path=/tmp/x (QTWEBENGINE_CHROMIUM_FLAGS)"}},
        {"a kept word with a space stays one word", 1000, std::nullopt, "--no-sandbox \"--user-agent=a b\"", args({}),
         std::nullopt, "\"--user-agent=a b\"", args({}), {"--no-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)"}},
        {"the engine's arguments", 1000, std::nullopt, std::nullopt,
         args({"--no-sandbox", "--webEngineArgs", "--disable-gpu", "--single-process", "--no-sandbox"}), std::nullopt,
         std::nullopt, args({"--no-sandbox", "--webEngineArgs", "--disable-gpu"}),
         {"--no-sandbox (after --webEngineArgs)", "--single-process (after --webEngineArgs)"}},
        {"root's arguments", 0, "1", std::nullopt, args({"--webEngineArgs", "--no-sandbox"}), "1", std::nullopt,
         args({"--webEngineArgs", "--no-sandbox"}), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList left;
        const Outside kept = PageEngineSandbox::kept(c.euid, Outside{c.variable, c.flags, c.arguments}, &left);
        EXPECT_EQ(kept.disableVariable, c.keptVariable);
        EXPECT_EQ(kept.flags, c.keptFlags);
        EXPECT_EQ(kept.arguments, c.keptArguments);
        left.sort();
        QStringList expected = c.left;
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}

}
