/*
 * Runs the main tab screen. At load it wraps each of four root screens built from the class
 * registry in a navigation controller with its bar hidden, then lays its own button bar over the
 * bottom of the view. Each button carries its tab index as a ViewTag. selectedTab and
 * selectedIndex read those tags to switch tabs and mark a single button, and both raise the bar so
 * a tab's screen does not cover it.
 */
#include "shell/MainTabViewController.h"

#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "shell/ClassRegistry.h"
#include "shell/ShellPictures.h"

static const ClassRegistry::Registration<MainTabViewController> registrationMainTabViewController;

namespace {
// Sent once each while the bar is built.
const char *const kTabEvents[] = {"ClickNewsTab", "ClickPaperTab", "ClickServiceTab", "ClickDiscoveryTab"};
}

MainTabViewController::MainTabViewController(QObject *parent)
    : TabBarController(parent)
{
    // The platform bar stays hidden; the bar built in initTabbarView takes its place.
    setTabBarHidden(true);
}

QStringList MainTabViewController::tabRootClassNames()
{
    return {QStringLiteral("HomeViewController"), QStringLiteral("BaiduFujinViewController"),
            QStringLiteral("BianmingViewController"), QStringLiteral("DiscoverViewController")};
}

void MainTabViewController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    initViewController();
    initTabbarView();
    // Whatever shows a tab, the bar stays over the tab's screen.
    connect(this, &TabBarController::didSelectViewController, this, [this] {
        if (m_tabbarView)
            m_tabbarView->raise();
    });
}

void MainTabViewController::initViewController()
{
    QList<ViewController *> navs;
    for (const QString &name : tabRootClassNames()) {
        ViewController *root = ClassRegistry::create(name);
        if (!root)
            root = new ViewController; // a library without that screen still gets its tab
        auto *nav = new NavigationController(root);
        nav->setNavigationBarHidden(true); // the screens draw their own bars
        navs << nav;
    }
    setViewControllers(navs);
}

void MainTabViewController::initTabbarView()
{
    QWidget *v = view();
    m_tabbarView = new QWidget(v);
    m_tabbarView->setGeometry(0, Screen::height() - BarHeight, Screen::width(), BarHeight);
    fillBackground(m_tabbarView, QColor(240, 240, 240));
    KeyFocus::setStrip(m_tabbarView); // ← and → go from tab to tab
    // A tab list of four tabs, each named by the word its picture shows.
    Accessible::setRole(m_tabbarView, QAccessible::PageTabList);
    static const char16_t *const names[] = {u"新闻", u"数字报", u"服务", u"发现"};

    const int w = Screen::width();
    auto *line = new ImageView(ShellPictures::named(QStringLiteral("bor_a1")), m_tabbarView);
    line->setGeometry(0, 0, w, 1);
    line->setClipsToBounds(true);

    // The four buttons share the window's width (80 points each on the 320-point screen).
    for (int i = 0; i < 4; ++i) {
        auto *b = new Button(m_tabbarView);
        // Edges come from w*i/4, so the widths add up to exactly w; for example, w = 375 gives x
        // 0, 93, 187 and 281, with widths 93, 94, 94 and 94.
        b->setGeometry(w * i / 4, 0, w * (i + 1) / 4 - w * i / 4, BarHeight);
        // The index stored here is what selectedTab and selectedIndex compare.
        ViewTag::set(b, i);
        Accessible::setName(b, QString::fromUtf16(names[i]));
        // Only the first button starts selected.
        b->setSelected(i == 0);
        const QString n = QString::number(i + 1);
        b->setImage(ShellPictures::named(QStringLiteral("tabbarhighlight-") + n), Button::Normal);
        const QPixmap on = ShellPictures::named(QStringLiteral("tabbarnormal-") + n);
        b->setImage(on, Button::Highlighted);
        b->setImage(on, Button::Selected);
        connect(b, &Button::clicked, this, [this, b] { selectedTab(b); });
        // Each tab's analytics event fires once here, while the bar is built, not when a tab is
        // tapped.
        Analytics::current().event(QString::fromLatin1(kTabEvents[i]));
        b->show();
        m_button = b;
    }
    m_tabbarView->show();
    m_tabbarView->raise();
}

QList<Button *> MainTabViewController::tabButtons() const
{
    if (!m_tabbarView)
        return {};
    // Only the bar's direct Button children count as tab buttons.
    return m_tabbarView->findChildren<Button *>(Qt::FindDirectChildrenOnly);
}

void MainTabViewController::selectedTab(Button *button)
{
    if (!button)
        return;
    const int tag = ViewTag::of(button);
    setSelectedIndex(tag);
    // Marks the tapped button, then clears every button whose tag differs from it.
    button->setSelected(true);
    for (Button *b : tabButtons())
        if (ViewTag::of(b) != tag)
            b->setSelected(false);
    if (m_tabbarView)
        m_tabbarView->raise();
}

void MainTabViewController::selectedIndex(int index)
{
    setSelectedIndex(index);
    // Unlike selectedTab, this needs no button: each button is marked exactly when its tag equals
    // index, so an index with no button leaves none marked.
    for (Button *b : tabButtons())
        b->setSelected(ViewTag::of(b) == index);
    if (m_tabbarView)
        m_tabbarView->raise();
}
