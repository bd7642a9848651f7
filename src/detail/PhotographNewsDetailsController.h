#pragma once

#include "shell/TitledScreen.h"

// One post of the photo community (`newsid` in channel `classId`). Its page is not built yet:
// the screen shows its title and goes back.
class PhotographNewsDetailsController : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString classId MEMBER classId)
public:
    explicit PhotographNewsDetailsController(QObject *parent = nullptr);

    QString newsid;
    QString classId;
};
