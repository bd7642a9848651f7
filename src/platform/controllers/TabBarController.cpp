/*
 * Lays out a bar of evenly split tab buttons along the bottom of a container view and keeps the
 * selected child controller's view shown above it. TabBar only draws the buttons and reports taps
 * by index. TabBarController owns the child list, asks shouldSelectViewController before
 * switching, and runs appearance transitions and key focus when a switch happens while it is on
 * screen. The child list holds guarded pointers, so a child deleted elsewhere drops out of
 * viewControllers. Selecting shows the chosen view, hides the other loaded ones and lays
 * everything out again, with the bar raised above the screens.
 */
#include "platform/controllers/TabBarController.h"

#include "platform/controllers/ContainerView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Screen.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Picture on top, title under it, both centred.
class TabButton : public Button
{
public:
    using Button::Button;
    // The picture is centred across the cell and sits 5 points below the cell's top.
    QRect imageRectForContentRect(const QRect &content) const override
    {
        const QSize is = currentImage().deviceIndependentSize().toSize();
        return QRect(content.left() + (content.width() - is.width()) / 2, content.top() + 5, is.width(), is.height());
    }
    // With no picture the title is centred vertically; with one it is pinned 2 points above the
    // cell's bottom.
    QRect titleRectForContentRect(const QRect &content) const override
    {
        const int th = QFontMetrics(titleFont()).height();
        if (currentImage().isNull())
            return QRect(content.left(), content.top() + (content.height() - th) / 2, content.width(), th);
        return QRect(content.left(), content.bottom() - th - 2, content.width(), th);
    }
};
}

TabBar::TabBar(QWidget *parent)
    : QWidget(parent)
{
    Accessible::setRole(this, QAccessible::PageTabList);
    resize(Screen::width(), Height);
    KeyFocus::setStrip(this); // ← and → go from tab to tab
}

void TabBar::setItems(const QList<TabBarItem> &items)
{
    // Every call rebuilds all buttons, and the old ones are deleted.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new TabButton(this);
        b->setTitle(items[i].title);
        b->setTitleFont(Fonts::system(10));
        b->setTitleColor(QColor(146, 146, 146));
        // The selected title uses the current tint; setTintColor updates buttons that already
        // exist.
        b->setTitleColor(m_tint, Button::Selected);
        b->setImage(items[i].image);
        if (!items[i].selectedImage.isNull())
            b->setImage(items[i].selectedImage, Button::Selected);
        b->setAdjustsImageWhenHighlighted(false);
        b->show();
        // The index is captured by value, so each button reports its own position.
        connect(b, &Button::clicked, this, [this, i] { emit tapped(i); });
        m_buttons << b;
    }
    // The handler ignores its event, so calling it with nullptr places the new buttons at the
    // current width.
    resizeEvent(nullptr);
}

void TabBar::resizeEvent(QResizeEvent *)
{
    if (m_buttons.isEmpty())
        return;
    const qreal w = qreal(width()) / m_buttons.size();
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Edges come from rounded cumulative positions, so there are no gaps and the widths add up
        // to the bar's width. Example: 320 / 3 gives edges 0, 107, 213, 320, so the widths are
        // 107, 106, 107.
        m_buttons[i]->setGeometry(qRound(i * w), 0, qRound((i + 1) * w) - qRound(i * w), height());
    }
}

void TabBar::setSelectedIndex(int index)
{
    // An index outside the range deselects every button.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == index);
}

Button *TabBar::button(int index) const { return m_buttons.value(index); }

void TabBar::setTintColor(const QColor &color)
{
    m_tint = color;
    for (Button *b : std::as_const(m_buttons))
        b->setTitleColor(color, Button::Selected);
}

void TabBar::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    // A one-pixel grey line along the top edge.
    p.fillRect(QRect(0, 0, width(), 1), QColor(178, 178, 178));
}

TabBarController::TabBarController(QObject *parent)
    : ViewController(parent)
{
}

void TabBarController::loadView()
{
    // The container calls layoutScreens whenever it lays itself out.
    auto *v = new ContainerView([this] { layoutScreens(); });
    setView(v);
    m_tabBar = new TabBar(v);
    // The hidden flag may have been set before the view was loaded.
    m_tabBar->setVisible(!m_tabBarHidden);
    connect(m_tabBar, &TabBar::tapped, this, [this](int i) {
        // A tap on the current tab does nothing; other tabs go through shouldSelectViewController,
        // which is passed null if that child is gone.
        if (i == m_selected)
            return;
        if (shouldSelectViewController(m_controllers.value(i)))
            setSelectedIndex(i);
    });
    // Before loading, setViewControllers only recorded the list; this second pass builds the bar's
    // items and shows the selection.
    setViewControllers(viewControllers());
}

TabBar *TabBarController::tabBar()
{
    // Called first so that the view, and with it m_tabBar, is loaded.
    view();
    return m_tabBar;
}

bool TabBarController::shouldSelectViewController(ViewController *) { return true; }

void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    // Children missing from the new list are detached and deleted later; the ones that stay are
    // added again below.
    for (const auto &c : std::as_const(m_controllers))
        if (c && !controllers.contains(c.data())) {
            c->removeFromParentViewController();
            c->deleteLater();
        }
    m_controllers.clear();
    QList<TabBarItem> items;
    for (ViewController *c : controllers) {
        addChildViewController(c);
        m_controllers << c;
        items << c->tabBarItem();
    }
    // An out-of-range selection falls back to 0, as does -1 once there are children; with no
    // children selectedViewController returns null.
    if (m_selected >= m_controllers.size() || (m_selected < 0 && !m_controllers.isEmpty()))
        m_selected = 0;
    // Before the view is loaded only the list is kept; loadView builds the bar from it later.
    if (!isViewLoaded())
        return;
    m_tabBar->setItems(items);
    showSelected();
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &c : m_controllers)
        if (c)
            list << c.data();
    return list;
}

ViewController *TabBarController::selectedViewController() const { return m_controllers.value(m_selected); }

QList<ViewController *> TabBarController::appearanceChildren() const
{
    if (ViewController *c = selectedViewController())
        return {c};
    return {};
}

void TabBarController::setSelectedIndex(int index)
{
    // Invalid indices are ignored.
    if (index < 0 || index >= m_controllers.size())
        return;
    ViewController *old = selectedViewController();
    // Transitions and focus changes happen only while this controller is on screen.
    const bool live = appearance() == Appearance::Appeared;
    // Reselecting the current index only shows it again.
    if (index == m_selected) {
        showSelected();
        return;
    }
    m_selected = index;
    ViewController *now = selectedViewController();
    // The old screen begins disappearing before the new one begins appearing, both without
    // animation, and they end in the same order.
    if (live && old) {
        old->beginAppearanceTransition(false, false);
        now->beginAppearanceTransition(true, false);
    }
    if (isViewLoaded())
        showSelected();
    if (live && old) {
        old->endAppearanceTransition();
        now->endAppearanceTransition();
        // As an opened screen does: the tab's screen takes the focus from the bar while the
        // keyboard or a screen reader is in use, and is said by its title (or gives the focus to
        // its first control when it has none).
        ViewController *screen = now;
        // When the tab holds a navigation controller, its top screen takes the focus.
        if (auto *nav = qobject_cast<NavigationController *>(now); nav && nav->topViewController())
            screen = nav->topViewController();
        KeyFocus::enterScreen(screen->view(), screen->spokenTitle());
    }
    // Emitted for every changed selection, whether or not it is on screen.
    emit didSelectViewController(now);
}

void TabBarController::setTabBarHidden(bool hidden)
{
    m_tabBarHidden = hidden;
    if (m_tabBar)
        m_tabBar->setVisible(!hidden);
    // When the bar is hidden, the screens get the full height.
    layoutScreens();
}

void TabBarController::showSelected()
{
    for (int i = 0; i < m_controllers.size(); ++i) {
        ViewController *c = m_controllers[i];
        if (!c)
            continue;
        if (i == m_selected) {
            // Only the selected child's view is loaded and placed under this view; the others are
            // hidden only when already loaded, so tabs never shown stay unloaded.
            QWidget *cv = c->view();
            cv->setParent(view());
            cv->show();
        } else if (c->isViewLoaded()) {
            c->view()->hide();
        }
    }
    m_tabBar->setSelectedIndex(m_selected);
    layoutScreens();
}

void TabBarController::layoutScreens()
{
    if (!isViewLoaded())
        return;
    QWidget *v = view();
    const int barH = m_tabBarHidden ? 0 : TabBar::Height;
    // The bar is always placed at the bottom, even while hidden; the hidden flag only changes how
    // tall the screens are.
    m_tabBar->setGeometry(0, v->height() - TabBar::Height, v->width(), TabBar::Height);
    // Raised so it stays above child views placed under this view after it.
    m_tabBar->raise();
    for (const auto &c : std::as_const(m_controllers))
        if (c && c->isViewLoaded())
            c->view()->setGeometry(0, 0, v->width(), v->height() - barH);
}
