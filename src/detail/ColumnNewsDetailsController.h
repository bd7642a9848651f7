#pragma once

#include "shell/TitledScreen.h"

// The column-news article named by `newsid` and `classid`. Opened from a push (classFrom "1"),
// its back button closes the presentation instead of popping.
class ColumnNewsDetailsController : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString classFrom MEMBER classFrom)
public:
    explicit ColumnNewsDetailsController(QObject *parent = nullptr);

    QString classid;
    QString newsid;
    QString classFrom;

public slots:
    void leftAction() override;

protected:
    bool backDismisses() const override { return classFrom == QLatin1String("1"); }
};
