#pragma once

#include "net/models/NewsItem.h"
#include "shell/TitledScreen.h"

// The vote page of one news item. With pushtype 1 (opened from a push) its back button closes
// the presentation instead of popping.
class InteractionViewController : public TitledScreen
{
    Q_OBJECT
    // The item's fields, for screens that open it by class name.
    Q_PROPERTY(QString newsID READ newsID WRITE setNewsID)
    Q_PROPERTY(QString classID READ classID WRITE setClassID)
    Q_PROPERTY(QString url READ url WRITE setUrl)
    Q_PROPERTY(QString pushtype MEMBER pushtype)
    // The same fields under the names list openers use.
    Q_PROPERTY(QString newsid READ newsID WRITE setNewsID)
    Q_PROPERTY(QString classid READ classID WRITE setClassID)
    Q_PROPERTY(QString shareurl READ url WRITE setUrl)
public:
    explicit InteractionViewController(QObject *parent = nullptr);
    explicit InteractionViewController(const NewsItem &news, QObject *parent = nullptr);

    const NewsItem &news() const { return m_news; }
    QString newsID() const { return m_news.newsID.value_or(QString()); }
    void setNewsID(const QString &id) { m_news.newsID = id; }
    QString classID() const { return m_news.classID.value_or(QString()); }
    void setClassID(const QString &id) { m_news.classID = id; }
    QString url() const { return m_news.url.value_or(QString()); }
    void setUrl(const QString &url) { m_news.url = url; }

    QString pushtype;

protected:
    bool backDismisses() const override;

private:
    NewsItem m_news;
};
