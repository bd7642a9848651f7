#pragma once

#include "shell/TitledScreen.h"

// The page of one column, titled with its name, opened from an article's column box and the
// subscription feed. Its list is not built yet: the page shows its title and goes back.
class DyNewsVController : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString headTitle MEMBER headTitle)
    Q_PROPERTY(QString defaults MEMBER defaults)
    Q_PROPERTY(QString desc MEMBER desc)
    Q_PROPERTY(QString comeFrom MEMBER comeFrom)
    Q_PROPERTY(QString flag MEMBER flag)
public:
    explicit DyNewsVController(QObject *parent = nullptr);

    QString classid;
    QString headTitle;
    QString defaults; // "1" subscribed, "0" not
    QString desc;
    QString comeFrom; // "newsDetails" from an article
    QString flag;     // "1": a column that is always subscribed

protected:
    void viewDidLoad() override;
};
