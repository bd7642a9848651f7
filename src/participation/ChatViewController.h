#pragma once

#include "shell/TitledScreen.h"

// The base of the live rooms. With pushtype 1 (opened from a push) the back button closes the
// presentation instead of popping.
class ChatViewController : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString pushtype MEMBER pushtype)
public:
    explicit ChatViewController(const QString &title, QObject *parent = nullptr);

    QString pushtype;

protected:
    bool backDismisses() const override;
};
