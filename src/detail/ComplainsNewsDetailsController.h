#pragma once

#include "shell/TitledScreen.h"

// The detail of one public-affairs board item (`newsid`). Its page is not built yet: the screen
// shows its title and goes back.
class ComplainsNewsDetailsController : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString isNews MEMBER isNews)
public:
    explicit ComplainsNewsDetailsController(QObject *parent = nullptr);

    QString newsid;
    QString isNews;
};
