#pragma once

#include "shell/TitledScreen.h"

// The sign-in screen, presented in its own navigation controller by the web pages. With
// pushType "1" it closes its presentation when it is done instead of popping.
class ZorvDL : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString pushType MEMBER pushType)
    Q_PROPERTY(bool VideoIn MEMBER VideoIn)
public:
    explicit ZorvDL(QObject *parent = nullptr);

    // After a successful sign-in: the sign-in record UserInfo.plist in the documents folder
    // (owner-only, written atomically) and the user's preference keys. The telephone number goes
    // into the record only.
    static bool writeUserDateInfile(const QString &name, const QString &userId, const QString &token,
                                    const QString &photo, const QString &tel, const QString &userAgent);

    QString pushType;
    bool VideoIn = false;

protected:
    bool backDismisses() const override { return pushType == QLatin1String("1"); }
};
