#pragma once

#include "participation/ChatViewController.h"

// The photo-and-text live room of the article `_newsid` in column `_classid`.
class PhotoLiveViewController : public ChatViewController
{
    Q_OBJECT
    Q_PROPERTY(QString _classid MEMBER _classid)
    Q_PROPERTY(QString _newsid MEMBER _newsid)
public:
    explicit PhotoLiveViewController(QObject *parent = nullptr);

    QString _classid;
    QString _newsid;
};
