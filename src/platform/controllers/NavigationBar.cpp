/*
 * Draws the bar above a navigation controller's screens: a centred title label or title view, a
 * back button or the item's left widget, and its right widget. showItem takes the item's widgets
 * into the bar and gives the previous ones back. layoutItems then places everything in the 44
 * points below the status bar. Painting fills the background colour, draws an optional image over
 * it and adds a one-point grey bottom line.
 */
#include "platform/controllers/NavigationBar.h"

#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"

#include <QPainter>

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
    , m_title(new Label(this))
    , m_back(new Button(this))
{
    resize(Screen::width(), Height);
    m_title->setFont(Fonts::boldSystem(17));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextColor(Qt::black);
    Accessible::markTitle(m_title);
    m_back->setTitle(QStringLiteral("返回"));
    m_back->setTitleColor(QColor(231, 0, 18));
    m_back->setTitleFont(Fonts::system(16));
    m_back->hide();
    connect(m_back, &Button::clicked, this, &NavigationBar::backRequested);
    DesktopInput::markBack(m_back);
    HitArea::extend(m_back);
}

void NavigationBar::showItem(NavigationItem *item, const QString &fallbackTitle, bool canGoBack)
{
    // Previous item widgets the bar still holds are detached, not deleted, so their item can show
    // them again.
    for (QWidget *old : {m_left.data(), m_right.data(), m_titleView.data()})
        if (old && old->parentWidget() == this) {
            old->hide();
            old->setParent(nullptr);
        }
    m_left = item ? item->leftWidget() : nullptr;
    m_right = item ? item->rightWidget() : nullptr;
    m_titleView = item ? item->titleView() : nullptr;
    const QString title = item && !item->title().isEmpty() ? item->title() : fallbackTitle;
    m_title->setText(title);
    // A title view hides the text title rather than drawing over it.
    m_title->setVisible(!m_titleView);
    for (QWidget *w : {m_left.data(), m_right.data(), m_titleView.data()})
        if (w) {
            w->setParent(this);
            w->show();
        }
    // A title view is the screen's title, whatever it is drawn with (a button without action).
    Accessible::markTitle(m_titleView);
    // The screens size their bar buttons (and a title that is a button) to their pictures and
    // texts; a finger still needs the full area.
    for (QWidget *w : {m_left.data(), m_right.data(), m_titleView.data()})
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            HitArea::extend(button);
    // The back button shows only with no left widget, a screen to go back to, and an item that
    // does not hide it.
    m_back->setVisible(!m_left && canGoBack && !(item && item->hidesBackButton()));
    layoutItems();
}

void NavigationBar::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void NavigationBar::setBackgroundImage(const QPixmap &image)
{
    m_backgroundImage = image;
    update();
}

void NavigationBar::setTitleColor(const QColor &color) { m_title->setTextColor(color); }

void NavigationBar::layoutItems()
{
    const int top = Screen::StatusBarHeight;
    const int barH = height() - top;
    // The title keeps 60 points clear on each side: in a 320-wide bar it spans x 60 to 260.
    m_title->setGeometry(60, top, width() - 120, barH);
    m_back->setGeometry(5, top, 50, barH);
    if (m_left)
        m_left->move(8, top + (barH - m_left->height()) / 2);
    if (m_right)
        m_right->move(width() - 8 - m_right->width(), top + (barH - m_right->height()) / 2);
    if (m_titleView)
        m_titleView->move((width() - m_titleView->width()) / 2, top + (barH - m_titleView->height()) / 2);
}

void NavigationBar::resizeEvent(QResizeEvent *) { layoutItems(); }

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (!m_backgroundImage.isNull())
        p.drawPixmap(rect(), m_backgroundImage);
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(178, 178, 178));
}
