#pragma once

#include "detail/TemplateDetailScreen.h"
#include "net/models/NewsContentReply.h"

#include <QVariantMap>

class PassValueDelegate;

// One post of the photo community (`newsid` in channel `classId`): its page from the
// photo-post template, with likes, reports, comments, favourites, sharing and the text size.
// The post comes from "get_news_content" and is kept once for reading offline. When the screen
// goes off screen its opener (`delegate`, a PassValueDelegate) gets the post back.
class PhotographNewsDetailsController : public TemplateDetailScreen
{
    Q_OBJECT
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString classId MEMBER classId)
    Q_PROPERTY(bool keyShow MEMBER keyShow)
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate)
public:
    explicit PhotographNewsDetailsController(QObject *parent = nullptr);

    QString newsid;
    QString classId;

    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }

    const std::optional<NewsDetailsModel> &details() const { return m_post.details; }
    // The form that asks for the post.
    QVariantMap postForm() const;

    void showNewsDetail() override;

protected:
    bool hasItem() const override { return m_post.details.has_value(); }
    QString pageHtml(double scale) const override;
    QStringList pagePictures() const override;
    bool browserSkipsEmptyPictures() const override { return true; }
    std::optional<QString> likeCount() const override;
    void setLikeCount(const QString &count) override;
    Post likePost() const override;
    void recordLike() override;
    Post reportPost() const override;
    std::function<Post(const QString &text)> commentPost() const override;
    QString commentAcceptedText() const override { return QStringLiteral("评论成功"); }
    bool quietWithoutCommentAnswer() const override { return false; }
    bool storedAsFavourite() const override;
    std::function<bool()> favouriteWrite(bool removing) const override;
    ViewController *commentList() const override;
    QString shareBody() const override;
    QString shareUrl() const override;
    QString shareTitle() const override;
    QString sharePicture() const override;
    QString commentListPicture() const override { return QStringLiteral("comment_list"); }
    int commentListGap() const override { return 15; }

    void viewWillDisappear(bool animated) override;

private:
    void loaded(quint64 generation, const NewsContentReply &post, bool refused, const QString &message);

    NewsContentReply m_post;
    QPointer<QObject> m_delegate;
};
