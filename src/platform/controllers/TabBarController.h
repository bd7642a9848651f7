#pragma once

#include "platform/controllers/ViewController.h"

#include <QWidget>

class Button;

// The strip of tabs at the bottom of a tab bar controller: one button per screen, picture over
// title, the selected one in the tint colour.
class TabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 49;

    explicit TabBar(QWidget *parent = nullptr);
    void setItems(const QList<TabBarItem> &items);
    void setSelectedIndex(int index);
    int count() const { return int(m_buttons.size()); }
    Button *button(int index) const;
    void setTintColor(const QColor &color);
    void setBackgroundColor(const QColor &color);

signals:
    void tapped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Button *> m_buttons;
    QList<TabBarItem> m_items;
    QColor m_tint{231, 0, 18};
    QColor m_background{248, 248, 248};
};

// Screens side by side behind a tab bar; one shows at a time. The screens become children of the
// tab bar controller.
class TabBarController : public ViewController
{
    Q_OBJECT
public:
    explicit TabBarController(QObject *parent = nullptr);

    void setViewControllers(const QList<ViewController *> &controllers);
    QList<ViewController *> viewControllers() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    TabBar *tabBar();
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const { return m_tabBarHidden; }

signals:
    void didSelectViewController(ViewController *controller);

protected:
    // Asked before a tap on the tab bar changes the screen.
    virtual bool shouldSelectViewController(ViewController *controller);
    void loadView() override;
    QList<ViewController *> appearanceChildren() const override;

private:
    void layoutScreens();
    void showSelected();

    QList<QPointer<ViewController>> m_controllers;
    TabBar *m_tabBar = nullptr;
    int m_selected = -1;
    bool m_tabBarHidden = false;
};
