// The app's pages as a screen reader reads them: the page engine's own tree (headings,
// paragraphs, pictures, links) under the page view, reached from the window by the same
// interfaces Qt hands the desktop's accessibility bus, and leading back up to the window. An
// article, an article with a video (its poster a button that plays it), a board item with its
// replies and comments, and an outside web page, each drawn by the real page engine against the
// stand-in server, as when a screen reader runs as the app starts.
#include "detail/ComplainsNewsDetailsController.h"
#include "e2e/ArticleInEngine.h"
#include "platform/desktop/Accessible.h"
#include "shell/WebDetailViewController.h"
#include "support/AccessibleWalk.h"

#include <QAccessible>

namespace {

struct Read
{
    QAccessible::Role role;
    QString name; // the object's name, or the words it holds (a paragraph's text)
    QString widget; // the widget it stands for, where it is one (for the messages)
    bool focusable = false;
};

class PageReadAloud : public ArticleInEngineTest
{
protected:
    void SetUp() override
    {
        ArticleInEngineTest::SetUp();
        screenReaderRuns();
        useStandInAndRealEngine();
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
    }
    void TearDown() override
    {
        screenReaderGone();
        ArticleInEngineTest::TearDown();
    }

    // What the reader meets under the window, in reading order: each object's role and its name
    // (for an object without a name of its own, the words of its text children, as a paragraph).
    static QList<Read> reading(QWidget *window)
    {
        QList<Read> out;
        AccessibleWalk::visit(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *iface, int) {
            QString name = iface->text(QAccessible::Name).simplified();
            if (name.isEmpty()) {
                for (int i = 0; i < iface->childCount(); ++i)
                    if (QAccessibleInterface *c = iface->child(i); c && c->role() == QAccessible::StaticText)
                        name += c->text(QAccessible::Name);
                name = name.simplified();
            }
            out << Read{iface->role(), name,
                        AccessibleWalk::widgetOf(iface) ? AccessibleWalk::describe(iface) : QString(),
                        bool(iface->state().focusable)};
        });
        return out;
    }
    static QString shown(const QList<Read> &read)
    {
        QStringList lines;
        for (const Read &r : read)
            if (!r.name.isEmpty())
                lines << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(qAccessibleRoleString(r.role)), r.name);
        return lines.join(u'\n');
    }
    // Waits until the page engine's tree under the window holds `last` (it comes after the page's
    // own load, built by the engine on its own).
    QList<Read> readingOnceItHolds(const Read &last)
    {
        QList<Read> read;
        const bool came = waitForEngine([&] {
            read = reading(delegate->getWindow());
            return std::any_of(read.cbegin(), read.cend(),
                               [&](const Read &r) { return r.role == last.role && r.name.contains(last.name); });
        });
        EXPECT_TRUE(came) << "the reader never met " << qAccessibleRoleString(last.role) << " \""
                          << last.name.toStdString() << "\"; it read:\n" << shown(read).toStdString();
        return read;
    }
    // The page engine's object `role` named `name` under the window, found again live.
    static QAccessibleInterface *find(QWidget *window, QAccessible::Role role, const QString &name)
    {
        QAccessibleInterface *found = nullptr;
        AccessibleWalk::visit(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *iface, int) {
            if (!found && iface->role() == role && iface->text(QAccessible::Name).simplified() == name)
                found = iface;
        });
        return found;
    }
};

TEST_F(PageReadAloud, ThePagesTreesAreReadFromTheScreensAroundThem)
{
    using R = QAccessible::Role;
    const struct {
        const char *name;
        std::function<WebView *()> open;
        QList<Read> expected; // in reading order, among whatever else the page holds
    } cases[] = {
        {"an article with its comments",
         [&]() -> WebView * {
             GeneralNewsDetailsController *article = pushArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
             return article ? article->web() : nullptr;
         },
         {{R::Button, QStringLiteral("返回")},
          {R::Heading, QStringLiteral("汐城港区新泊位投入运营")},
          {R::Paragraph, QStringLiteral("清晨六点，第一艘满载冷链货柜的货轮")},
          {R::Graphic, QStringLiteral("图片 1")},
          {R::Paragraph, QStringLiteral("据港区管理方介绍")},
          {R::Graphic, QStringLiteral("图片 2")},
          {R::Link, QStringLiteral("微信好友")},
          {R::Heading, QStringLiteral("用户跟帖")},
          {R::Link, QStringLiteral("港口老李")},
          {R::Link, QStringLiteral("查看更多跟帖")},
          {R::Heading, QStringLiteral("相关报道")},
          {R::Link, QStringLiteral("岚溪港口集装箱吞吐量稳步上升")},
          {R::Heading, QStringLiteral("猜你喜欢")}}},
        {"an article with a video, whose first picture plays it",
         [&]() -> WebView * {
             GeneralNewsDetailsController *article = pushArticle(QStringLiteral("2361004"), QStringLiteral("2361"));
             return article ? article->web() : nullptr;
         },
         {{R::Heading, QStringLiteral("视频：夜航船首航")},
          {R::Button, QStringLiteral("播放视频")},
          {R::Paragraph, QStringLiteral("晚上七点半")},
          {R::Graphic, QStringLiteral("图片 2")},
          {R::Paragraph, QStringLiteral("航线开通后")}}},
        {"a board item with its replies and comments",
         [&]() -> WebView * {
             auto *screen = new ComplainsNewsDetailsController;
             screen->newsid = QStringLiteral("1002");
             screen->isNews = QStringLiteral("0");
             rootNav()->pushViewController(screen, false);
             if (!waitForEngine([&] { return screen->details() && screen->javascriptBridge()->pageReady(); }))
                 return nullptr;
             return screen->web();
         },
         {{R::Heading, QStringLiteral("雁岭关菜市场门前排水沟堵塞")},
          {R::Graphic, QStringLiteral("图片 1")},
          {R::Graphic, QStringLiteral("图片 2")},
          {R::Link, QStringLiteral("举报")}, {R::Link, QStringLiteral("点赞")},
          {R::Heading, QStringLiteral("用户跟帖")}, {R::Link, QStringLiteral("查看更多跟帖")}}},
        {"an outside web page",
         [&]() -> WebView * {
             auto *screen = new WebDetailViewController;
             screen->urllink = server->baseUrl() + QStringLiteral("/web/page.html");
             screen->titleName = QStringLiteral("栖屿网页");
             rootNav()->pushViewController(screen, false);
             return screen->web();
         },
         {{R::Heading, QStringLiteral("栖屿网页")},
          {R::Paragraph, QStringLiteral("这是一篇在应用内打开的网页稿件。")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WebView *page = c.open();
        ASSERT_TRUE(page) << "the page did not show";
        const QList<Read> read = readingOnceItHolds(c.expected.last());
        // Each expected object in its order: a name that holds the expected words (any name for
        // an empty one), never an object without one.
        qsizetype at = 0;
        for (const Read &want : c.expected) {
            const auto it = std::find_if(read.cbegin() + at, read.cend(), [&](const Read &r) {
                return r.role == want.role && !r.name.isEmpty() && r.name.contains(want.name);
            });
            EXPECT_NE(it, read.cend()) << "not read after what came before it: " << qAccessibleRoleString(want.role)
                                       << " \"" << want.name.toStdString() << "\"; it read:\n"
                                       << shown(read).toStdString();
            if (it != read.cend())
                at = it - read.cbegin() + 1;
        }
        // No picture or link of the page that says nothing, and every link a stop of the keyboard
        // (the reader's Tab and the screen reader's focus come to it).
        for (const Read &r : read) {
            EXPECT_FALSE((r.role == R::Graphic || r.role == R::Link) && r.name.isEmpty())
                << "a " << qAccessibleRoleString(r.role) << " without a name " << r.widget.toStdString() << "; it read:\n"
                << shown(read).toStdString();
            EXPECT_FALSE((r.role == R::Link || (r.role == R::Button && r.widget.isEmpty())) && !r.focusable)
                << "the " << qAccessibleRoleString(r.role) << " \"" << r.name.toStdString() << "\" takes no focus";
        }

        // From the page's heading back up to the window, as a reader's "where am I" goes.
        QAccessibleInterface *heading = nullptr;
        for (const Read &r : read)
            if (r.role == R::Heading && !heading)
                heading = find(delegate->getWindow(), R::Heading, r.name);
        ASSERT_TRUE(heading);
        QAccessibleInterface *up = heading;
        int steps = 0;
        while (up && up->object() != delegate->getWindow() && ++steps < 100)
            up = up->parent();
        EXPECT_TRUE(up && up->object() == delegate->getWindow()) << "the page's heading does not lead back to the window";

        rootNav()->popViewControllerAnimated(false);
        settleScreens();
    }
}

}
