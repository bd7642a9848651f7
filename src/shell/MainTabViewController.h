#pragma once

#include "platform/controllers/TabBarController.h"
#include "platform/widgets/Button.h"

#include <QPointer>
#include <QStringList>

// The main content of the side-menu container: four tabs (news home, e-paper, services,
// discover), each root in its own navigation controller. The platform tab bar stays hidden; a
// bar of its own, 49 points high at the bottom of the screen, holds four picture buttons of
// 80 x 49 at x = 80 * index.
class MainTabViewController : public TabBarController
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 49;

    explicit MainTabViewController(QObject *parent = nullptr);

    // The root screens of the tabs, in order, by class name.
    static QStringList tabRootClassNames();

    // The buttons' action: shows the button's tab and marks only that button.
    void selectedTab(Button *button);
    // Shows tab `index` and marks only its button (the left menu switches tabs this way).
    using TabBarController::selectedIndex;
    void selectedIndex(int index);

    QWidget *tabbarView() const { return m_tabbarView; }
    // The last button made while building the bar.
    Button *button() const { return m_button; }
    QList<Button *> tabButtons() const;

protected:
    void viewDidLoad() override;

private:
    void initViewController();
    void initTabbarView();

    QPointer<QWidget> m_tabbarView;
    QPointer<Button> m_button;
};
