#pragma once

#include "shell/TitledScreen.h"

// A topic page: the topic `tid` with `imgurl` as its header picture. Opened from a push with
// classFrom "1", its back button closes the presentation instead of popping.
class TopicListViewController : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString imgurl MEMBER imgurl)
    Q_PROPERTY(QString tid MEMBER tid)
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString classFrom MEMBER classFrom)
    // The page title.
    Q_PROPERTY(QString titlename READ title WRITE setTitle)
public:
    explicit TopicListViewController(QObject *parent = nullptr);

    QString imgurl;
    QString tid;
    QString classid;
    QString classFrom;

protected:
    bool backDismisses() const override { return classFrom == QLatin1String("1"); }
};
