#pragma once

#include "net/models/IndexNewsItemModel.h"
#include "shell/TitledScreen.h"

#include <optional>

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
    // The set of a tapped list item; the viewer keeps its own copy of the item.
    explicit UqPhotoPagesController(IndexNewsItemModel newsItem, QObject *parent = nullptr);

    const std::optional<IndexNewsItemModel> &newsItem() const { return m_newsItem; }

    QString newsid;
    QString classid;
    QString newsItemType;
    QString clickFrom = QStringLiteral("pushlist");

protected:
    bool backDismisses() const override { return clickFrom == QLatin1String("push"); }

private:
    std::optional<IndexNewsItemModel> m_newsItem;
};
