#pragma once

#include "shell/TitledScreen.h"

#include <QPointer>

#include "discover/AvatarMenuButton.h"
#include "discover/WebTabPage.h"

// The services tab (tab 2): the local-services list of the product web host under a bar with the
// left-menu (avatar) button and a reload button. Leaving the tab goes back one page in its
// history, so a reader who followed links finds the page one step nearer its start.
class BianmingViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit BianmingViewController(QObject *parent = nullptr);
    ~BianmingViewController() override;

    static QString servicesAddress();

    QString urllink;
    WebTabPage *page() const { return m_page; }
    AvatarMenuButton *avatarButton() const { return m_avatar; }

public slots:
    void refreshAction();
    void leftAction() override;
    void rightAction() override;

protected:
    void createViews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QPointer<WebTabPage> m_page;
    QPointer<AvatarMenuButton> m_avatar;
};
