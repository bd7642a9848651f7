#pragma once
// The walk of every screen at the small and the large phone's size against the stand-in server:
// the screens a developer opens by class name (as the crash hunt does), the main tabs, the side
// menu and the screens pushed rather than registered, and a few states a screen reaches only
// once the reader acts or its content has come (the news home's banner pages and rows a
// screenful at a time, its photo community column, favourites of every kind among them).
// A test derived from the walk says what it judges at each stop.
#include "account/AccountTest.h"
#include "account/ZorvDL.h"
#include "account/ZorvZC.h"
#include "affairs/TipOffViewController.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/ZihaoChooseView.h"
#include "home/ColumnViewController.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "home/TopicListViewController.h"
#include "net/models/PickerImage.h"
#include "participation/PhotographIndexController.h"
#include "participation/PublishPhotographController.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewController.h"
#include "shell/MainTabViewController.h"
#include "shell/ZaravevViewController.h"
#include "ui/CycleScrollView.h"
#include "ui/ImagesPickerCell.h"
#include "ui/SegmentTableView.h"
#include "viewers/UqPhotoPagesController.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

using WindowSize = std::pair<int, int>;

// A screen's keys at a phone size: the app launched to its main screen in a shown, active window,
// the first-run hint of the news home already seen.
class KeysAtPhoneSize : public AccountTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        Screen::setSize(QSize(GetParam().first, GetParam().second));
        AccountTest::SetUp();
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        beforeLaunch();
        launchToMainScreen();
        window = delegate->getWindow();
        window->show();
        QApplication::setActiveWindow(window);
        settled();
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    // What a test sets before the app starts.
    virtual void beforeLaunch() {}
    void settled()
    {
        settleWithPictures();
        clock.advance(ViewController::PresentMs + NavigationController::SlideMs);
        settleWithPictures();
        flushDeletes();
    }
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(window->windowHandle(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }

    AppWindow *window = nullptr;
};

class EveryScreenWalk : public AccountTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        Screen::setSize(QSize(GetParam().first, GetParam().second));
        AccountTest::SetUp();
        // First-run hints would lie over every screen.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("isDetailFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("ismapFirstLogin"), QStringLiteral("1"));
        beforeLaunch();
        launchToMainScreen();
        shownWindow();
        settleAll();
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        Screen::setSize(Screen::Default);
    }

    // What a test sets before the app starts.
    virtual void beforeLaunch() {}
    // What the test judges where the walk stops. `name`: the screen or state; `judged`: the part
    // of the window the reader can reach there (null: all of it).
    virtual void check(const QString &name, QWidget *judged) = 0;
    // More to judge in one of the later states, after check().
    virtual void checkLaterState(const QString &name) { Q_UNUSED(name); }

    void settleAll()
    {
        settleWithPictures();
        clock.advance(1000);
        settleWithPictures();
        clock.advance(3000);
        settleWithPictures();
    }
    void push(ViewController *screen)
    {
        ASSERT_TRUE(screen);
        rootNav()->pushViewController(screen, false);
        settleAll();
    }
    void backToHome()
    {
        backToNewsHome();
        settleAll();
        flushDeletes();
    }
    // The news home's first column, its banner and its rows.
    HomeViewController *newsHome() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    NewsVController *firstColumn() const
    {
        return newsHome() ? qobject_cast<NewsVController *>(newsHome()->controllerArray().value(0)) : nullptr;
    }
    CycleScrollView *firstBanner() const { return firstColumn() ? firstColumn()->mbanner() : nullptr; }
    TableView *firstColumnRows() const { return firstColumn() ? firstColumn()->table_view() : nullptr; }

    void walkRegisteredScreens()
    {
        for (const QString &name : ClassRegistry::classNames()) {
            SCOPED_TRACE(name.toStdString());
            push(ClassRegistry::create(name));
            check(name, nullptr);
            backToHome();
        }
    }

    void walkMainTabsSideMenuAndPushedScreens()
    {
        struct Case {
            const char *name;
            std::function<void()> show;
            std::function<QWidget *()> judged = [] { return nullptr; };
        };
        const Case cases[] = {
            {"tab-news", [] {}},
            {"tab-paper", [this] { tabs()->selectedIndex(1); }},
            {"tab-services", [this] { tabs()->selectedIndex(2); }},
            {"tab-discover", [this] { tabs()->selectedIndex(3); }},
            // The main screen beside the open menu only closes it.
            {"side-menu", [this] { slider()->showLeftViewController(); }, [this] { return slider()->LeftVC()->view(); }},
            {"registration", [this] {
                 // The sign-in screen's own "注册" button pushes the registration screen.
                 slider()->presentViewController(
                     new NavigationController(ClassRegistry::create(QStringLiteral("ZorvDL"))), false);
                 settleAll();
                 auto *nav = qobject_cast<NavigationController *>(topPresented());
                 ASSERT_TRUE(nav);
                 auto *signIn = qobject_cast<ZorvDL *>(nav->topViewController());
                 ASSERT_TRUE(signIn);
                 signIn->registerButton()->click();
                 clock.advance(NavigationController::SlideMs);
             }},
            {"privacy-statement", [this] {
                 // The registration form's statement, presented over it.
                 auto *form = new ZorvZC;
                 slider()->presentViewController(new NavigationController(form), false);
                 settleAll();
                 form->PrivacyStatementAction();
                 clock.advance(ViewController::PresentMs);
             }},
            {"partner-page-presented", [this] {
                 // As a push opens a partner's address: presented, not pushed.
                 auto *page = qobject_cast<ZaravevViewController *>(
                     ClassRegistry::create(QStringLiteral("ZaravevViewController")));
                 ASSERT_TRUE(page);
                 page->urllink = QStringLiteral("http://127.0.0.1:1/partner.html");
                 page->pushtype = QStringLiteral("1");
                 slider()->presentViewController(page, false);
             }},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            c.show();
            settleAll();
            check(QString::fromLatin1(c.name), c.judged());
            backToHome();
        }
    }

    void walkScreensInLaterStates()
    {
        struct Case {
            std::string name;
            std::function<void()> show;
            std::function<QWidget *()> judged = [] { return nullptr; };
        };
        QList<Case> cases{
            {"text-size-chooser", [this] {
                 auto *article = qobject_cast<GeneralNewsDetailsController *>(
                     ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
                 push(article);
                 ASSERT_TRUE(article);
                 article->showZihao();
             }, [this] { return delegate->getWindow()->findChild<ZihaoChooseView *>(); }},
            {"column-editor-sorting", [this] {
                 auto *editor = qobject_cast<ColumnViewController *>(
                     ClassRegistry::create(QStringLiteral("ColumnViewController")));
                 push(editor);
                 ASSERT_TRUE(editor);
                 editor->setSort(true);
             }},
            {"form-with-picture", [this] {
                 auto *form = qobject_cast<PublishPhotographController *>(
                     ClassRegistry::create(QStringLiteral("PublishPhotographController")));
                 push(form);
                 ASSERT_TRUE(form);
                 QImage picture(400, 300, QImage::Format_RGB32);
                 picture.fill(Qt::darkGreen);
                 form->curTipOff()->pickerImages << PickerImage::pickerImageWithImage(picture)
                                                  << PickerImage::pickerImageWithImage(picture);
                 form->picturesCell()->setCurTipOff(form->curTipOff());
             }},
            {"topic-with-sections", [this] {
                 auto *topic = qobject_cast<TopicListViewController *>(
                     ClassRegistry::create(QStringLiteral("TopicListViewController")));
                 ASSERT_TRUE(topic);
                 topic->tid = QStringLiteral("88");
                 topic->titlename = QStringLiteral("专题");
                 push(topic);
             }},
            {"board-at-its-footer", [this] {
                 auto *board = qobject_cast<TipOffViewController *>(
                     ClassRegistry::create(QStringLiteral("TipOffViewController")));
                 push(board);
                 ASSERT_TRUE(board);
                 board->table_view()->setContentOffset(board->table_view()->maximumContentOffset());
             }},
            {"photo-set-with-bars", [this] {
                 IndexNewsItemModel set;
                 set.ID = QStringLiteral("2003");
                 set.ClassID = QStringLiteral("2");
                 set.ParentID = QStringLiteral("0");
                 set.IsAtlas = QStringLiteral("1");
                 set.title = QStringLiteral("组图");
                 for (qint64 id = 1; id <= 2; ++id) {
                     IndexAtlasItemModel p;
                     p.ID = id;
                     p.ImageUrl = QStringLiteral("http://127.0.0.1:1/%1.jpg").arg(id);
                     p.Content = QStringLiteral("图片说明");
                     set.tuji << p;
                 }
                 push(new UqPhotoPagesController(set));
             }},
            {"favourites-of-every-kind", [this] {
                 // Each kind of favourite with its row: the tagged topic, live room and vote among them.
                 const struct {
                     const char *kind;
                     const char *classId;
                     const char *newsId;
                 } kept[] = {{"normal", "2361", "2361002"}, {"newstopic", "88", ""}, {"newslive", "2361", "2361010"},
                             {"newsvote", "2812", "2812008"}};
                 for (const auto &k : kept)
                     NewsDetailCollectDao::saveNewsDetail(QJsonValue(), QString::fromLatin1(k.classId),
                                                          QString::fromLatin1(k.newsId), QString::fromLatin1(k.kind),
                                                          QString::fromLatin1(k.kind), QStringLiteral("收藏的稿件"), QString());
                 slider()->presentViewController(
                     new NavigationController(ClassRegistry::create(QStringLiteral("ZorvzixunShoucang"))), false);
             }},
        };
        // Each page of the first column's banner, as the reader waits for it; a finger resting
        // on the banner holds it there.
        const CycleScrollView *banner = firstBanner();
        const int bannerPages = banner ? banner->totalPageCount() : 0;
        EXPECT_GT(bannerPages, 1);
        for (int page = 1; page <= bannerPages; ++page)
            cases.append({"news-banner-page-" + std::to_string(page), [this, page] {
                              CycleScrollView *shown = firstBanner();
                              ASSERT_TRUE(shown);
                              shown->resumeTimerAfterInterval(); // the finger of the last stop is gone
                              const int interval = int(NewsVController::BannerIntervalSeconds * 1000);
                              for (int waited = 0; shown->currentPageIndex() != page - 1 && waited < 60; ++waited) {
                                  clock.advance(interval);
                                  Animator::finishAll(); // the slide to the next page ends
                              }
                              ASSERT_EQ(shown->currentPageIndex(), page - 1);
                              shown->pauseTimer();
                          }});
        // Then the first column's rows a screenful at a time, as the reader scrolls them.
        TableView *rows = firstColumnRows();
        const int screenful = rows ? rows->height() : 0;
        const int rowsEnd = rows ? rows->maximumContentOffset().y() : 0;
        EXPECT_GT(rowsEnd, 0);
        for (int down = 1; screenful > 0 && (down - 1) * screenful < rowsEnd; ++down)
            cases.append({"news-rows-screen-" + std::to_string(down + 1), [this, down, screenful] {
                              TableView *shown = firstColumnRows();
                              ASSERT_TRUE(shown);
                              shown->setContentOffset(
                                  QPoint(0, qMin(down * screenful, shown->maximumContentOffset().y())));
                          }});
        // Last, the photo community as a column of the news home, as the reader taps its title.
        cases.append({"news-photo-column", [this] {
                          HomeViewController *home = newsHome();
                          ASSERT_TRUE(home);
                          const QList<ViewController *> &pages = home->controllerArray();
                          const auto photo = std::find_if(pages.begin(), pages.end(), [](ViewController *page) {
                              return qobject_cast<PhotographIndexController *>(page) != nullptr;
                          });
                          ASSERT_NE(photo, pages.end());
                          const int index = int(photo - pages.begin());
                          home->segmentTable()->selectIndex(index); // its title comes into the bar, chosen
                          home->barSelectedIndexChanged(index);
                      }});
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const QString name = QString::fromStdString(c.name);
            c.show();
            settleAll();
            check(name, c.judged());
            checkLaterState(name);
            for (ZihaoChooseView *chooser : delegate->getWindow()->findChildren<ZihaoChooseView *>())
                delete chooser;
            backToHome();
        }
    }
};

inline auto everyScreenWalkSizes()
{
    return ::testing::Values(WindowSize{Screen::Small.width(), Screen::Small.height()},
                             WindowSize{Screen::Large.width(), Screen::Large.height()});
}

inline std::string everyScreenWalkSizeName(const ::testing::TestParamInfo<WindowSize> &info)
{
    return "W" + std::to_string(info.param.first);
}
