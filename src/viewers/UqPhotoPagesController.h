#pragma once

#include "shell/TitledScreen.h"

// The photo-set viewer of the article `newsid` in column `classid`. Opened from a push
// (clickFrom "push"), its done button closes the presentation instead of popping.
class UqPhotoPagesController : public TitledScreen
{
    Q_OBJECT
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString newsItemType MEMBER newsItemType)
    Q_PROPERTY(QString clickFrom MEMBER clickFrom)
public:
    explicit UqPhotoPagesController(QObject *parent = nullptr);
    // The set of one article; the item type is read as a whole number.
    UqPhotoPagesController(const QString &newsid, const QString &classid, const QString &newsItemType,
                           QObject *parent = nullptr);

    QString newsid;
    QString classid;
    QString newsItemType;
    QString clickFrom = QStringLiteral("pushlist");

protected:
    bool backDismisses() const override { return clickFrom == QLatin1String("push"); }
};
