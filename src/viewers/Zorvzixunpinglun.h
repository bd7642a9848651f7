#pragma once

#include "shell/TitledScreen.h"

// The comment list of an article. Its list is not built yet: the page shows its title and goes
// back.
class Zorvzixunpinglun : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString Titlename MEMBER Titlename)
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString clickFrom MEMBER clickFrom)
    Q_PROPERTY(QString newsType MEMBER newsType)
    Q_PROPERTY(QString pushType MEMBER pushType)
public:
    explicit Zorvzixunpinglun(QObject *parent = nullptr);

    QString Titlename;
    QString Id;
    QString classid;
    QString clickFrom; // "topic" from a topic's article, else "comment"
    QString newsType;
    QString pushType;
};
