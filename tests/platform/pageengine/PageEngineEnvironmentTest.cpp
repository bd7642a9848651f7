#include "platform/desktop/Accessible.h"
#include "support/ProcessWatch.h"

#include <QSet>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

extern char **environ;

namespace {

QSet<QByteArray> environmentNames()
{
    QSet<QByteArray> names;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray line(*entry);
        names.insert(line.left(line.indexOf('=')));
    }
    return names;
}

}

// Once the program's threads run, its environment never grows: to add a variable the C library
// moves the whole array and frees the old one while other threads read it (libjpeg asks for its
// switches at each thread's first picture), and a start whose pool decoded a picture as the
// engine began its first page crashed there. The app prepares the engine's variables at its start
// (Accessible::preparePageEngine); starting the engine then adds none.
TEST(PageEngineEnvironment, TheEnginesStartAddsNoVariable)
{
    // As at the app's start: the variable is not there before the app prepares the engine (each
    // test runs in a process of its own, whose engine has not started yet).
    qunsetenv("force_s3tc_enable");
    Accessible::preparePageEngine([] { return false; });
    ASSERT_EQ(qgetenv("force_s3tc_enable"), QByteArray("true"));
    const QSet<QByteArray> before = environmentNames();
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&loaded](bool) { loaded = true; });
    page.setHtml(QStringLiteral("<p>栖屿</p>"));
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return loaded; }, ProcessWatch::PatienceMs)) << "the engine never loaded a page";
    const QSet<QByteArray> added = environmentNames() - before;
    EXPECT_TRUE(added.isEmpty()) << "the engine's start added: " << QList<QByteArray>(added.begin(), added.end()).join(' ').toStdString();
}
