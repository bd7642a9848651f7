// The window is composed through the graphics library (software rendering on a machine without
// a graphics card, costlier than all its painting) only while a page view shows in it: a screen
// presented over the whole window covers the page, and the page shows again as it goes.
#include "platform/controllers/ViewController.h"
#include "platform/desktop/WindowComposition.h"
#include "platform/widgets/FilledView.h"
#include "support/ProcessWatch.h"
#include "support/UiTest.h"


namespace {

// A screen of its own content, made by the test.
class MadeScreen : public ViewController
{
public:
    explicit MadeScreen(std::function<QWidget *()> make) : m_make(std::move(make)) {}

protected:
    void loadView() override { setView(m_make()); }

private:
    std::function<QWidget *()> m_make;
};

// A page view, as it is where the graphics library runs: it draws into a texture.
QWidget *pageView(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->resize(320, 480);
    page->setProperty("page", true);
    return page;
}

// The window's page views draw into textures; the window is shown, though not put on the screen,
// and composed as Qt composes it where the graphics library runs (offscreen, it composes none so).
void showAsWithAGraphicsLibrary(QWidget *window)
{
    window->setAttribute(Qt::WA_DontShowOnScreen);
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->property("page").toBool())
            WindowComposition::drawIntoTexture(w);
    window->show();
    WindowComposition::composeThroughTextures(window);
}

QWidget *pageScreen()
{
    auto *root = new QWidget;
    pageView(root);
    return root;
}

QWidget *blackScreen()
{
    auto *root = new QWidget;
    fillBackground(root, Qt::black);
    return root;
}

QWidget *blackScreenWithAPage()
{
    QWidget *root = blackScreen();
    pageView(root);
    return root;
}

}

class WindowCompositionTest : public UiTest
{
};

TEST_F(WindowCompositionTest, ThroughTexturesOnlyWhileAPageViewShows)
{
    const struct
    {
        const char *name;
        std::function<QWidget *()> presented;
        bool whilePresented;
    } cases[] = {
        {"a screen over the page, as the video player", blackScreen, false},
        {"a screen over the page with a page of its own", blackScreenWithAPage, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppWindow *window = AppWindow::instance();
        auto *root = new MadeScreen(pageScreen);
        window->setRootViewController(root);
        showAsWithAGraphicsLibrary(window);
        ASSERT_TRUE(WindowComposition::texturesShow(window));
        const auto composedSo = [&](bool textures) {
            return ProcessWatch::waitUntil([&] {
                QCoreApplication::processEvents();
                return WindowComposition::throughTextures(window) == textures;
            });
        };
        ASSERT_TRUE(composedSo(true));

        auto *presented = new MadeScreen(c.presented);
        root->presentViewController(presented, false);
        for (QWidget *w : presented->view()->findChildren<QWidget *>())
            if (w->property("page").toBool())
                WindowComposition::drawIntoTexture(w);
        EXPECT_TRUE(composedSo(c.whilePresented));
        EXPECT_EQ(WindowComposition::texturesShow(window), c.whilePresented);

        root->dismissViewController(false);
        EXPECT_TRUE(composedSo(true));
        EXPECT_TRUE(WindowComposition::texturesShow(window));
        AppWindow::destroy();
        flushDeletes();
    }
}
