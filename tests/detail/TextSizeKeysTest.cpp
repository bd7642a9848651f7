// Ctrl+plus and Ctrl+minus on an article: the text a size larger or smaller through the chooser's
// 小, 中 and 大, kept for every article and the page built anew at once at the new size; at the
// ends nothing changes and no page is built. Plus or minus alone, or with another key held, are
// the page's.
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsDetail.h"
#include "detail/PhotographNewsDetailsController.h"
#include "detail/ZihaoChooseView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "shell/WebPageTest.h"

#include <functional>

namespace {

class TextSizeKeys : public WebPageTest
{
protected:
    void SetUp() override
    {
        WebPageTest::SetUp();
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    }
    // The screen alone in the window, its page loaded.
    FakeWebView *show(ViewController *screen, std::function<WebView *()> web)
    {
        AppWindow *window = AppWindow::instance();
        window->setRootViewController(new NavigationController(screen));
        window->show();
        QApplication::setActiveWindow(window);
        Dispatch::drain();
        auto *page = qobject_cast<FakeWebView *>(web());
        if (!page)
            return nullptr;
        page->startLoad();
        page->finishLoad(HandleNewsDetail::pageBaseUrl());
        return page;
    }
};

struct KeyCase
{
    const char *stored;
    int key;
    Qt::KeyboardModifiers mods;
    const char *after; // the stored text afterwards
    const char *scale; // the scale of a page built anew; none when empty
};

const KeyCase keyCases[] = {
    {"", Qt::Key_Equal, Qt::ControlModifier, "1.39", "1.39"}, // Ctrl+= is Ctrl+plus without Shift
    {"1.39", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "1.6", "1.6"},
    {"1.2", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "1.39", "1.39"},
    {"1.6", Qt::Key_Plus, Qt::ControlModifier, "1.6", ""},
    {"1.39", Qt::Key_Minus, Qt::ControlModifier, "1.2", "1.2"},
    {"1.2", Qt::Key_Minus, Qt::ControlModifier, "1.2", ""},
    {"1.3", Qt::Key_Plus, Qt::ControlModifier, "1.39", "1.39"}, // an unknown text is 小, as for the chooser
    {"1.39", Qt::Key_Plus, Qt::NoModifier, "1.39", ""},
    {"1.39", Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier, "1.39", ""},
};

TEST_F(TextSizeKeys, CtrlPlusAndCtrlMinusStepThroughTheChoosersSizes)
{
    struct Screen
    {
        const char *name;
        std::function<ViewController *()> make;
        std::function<WebView *(ViewController *)> web;
        std::function<QString(const QString &)> scaleText; // how the page writes a scale
    };
    const Screen screens[] = {
        {"article",
         [] {
             auto *s = new GeneralNewsDetailsController;
             s->newsid = QStringLiteral("2361001");
             s->classid = QStringLiteral("2361");
             return s;
         },
         [](ViewController *s) { return static_cast<GeneralNewsDetailsController *>(s)->web(); },
         [](const QString &scale) { return QStringLiteral("initial-scale=%1\"").arg(scale); }},
        {"photo post",
         [] {
             auto *s = new PhotographNewsDetailsController;
             s->newsid = QStringLiteral("802");
             s->classId = QStringLiteral("31");
             return s;
         },
         [](ViewController *s) { return static_cast<PhotographNewsDetailsController *>(s)->web(); },
         [](const QString &scale) { return QStringLiteral("initial-scale=%1").arg(scale.toDouble(), 0, 'f', 6); }},
    };
    for (const Screen &screen : screens) {
        for (const KeyCase &c : keyCases) {
            SCOPED_TRACE(testing::Message() << screen.name << ", stored \"" << c.stored << "\", key " << c.key << " with "
                                            << int(c.mods));
            Preferences::instance().setString(ZihaoChooseView::ScaleKey, QString::fromLatin1(c.stored));
            ViewController *shown = screen.make();
            FakeWebView *page = show(shown, [&] { return screen.web(shown); });
            ASSERT_TRUE(page);
            const qsizetype built = page->loadedHtml().size();
            QTest::keyClick(AppWindow::instance()->windowHandle(), Qt::Key(c.key), c.mods);
            EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QString::fromLatin1(c.after));
            if (*c.scale) {
                ASSERT_EQ(page->loadedHtml().size(), built + 1) << "no page built anew";
                const QString written = screen.scaleText(QString::fromLatin1(c.scale));
                EXPECT_TRUE(page->loadedHtml().last().contains(written)) << written.toStdString();
            } else {
                EXPECT_EQ(page->loadedHtml().size(), built) << "a page built anew";
            }
            AppWindow::destroy();
            flushDeletes();
        }
    }
}

}
