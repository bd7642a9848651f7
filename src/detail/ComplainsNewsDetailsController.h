#pragma once

#include "detail/TemplateDetailScreen.h"
#include "net/models/ComplainsDetailModel.h"
#include "net/models/NewsDetailImageModel.h"

#include <QJsonObject>
#include <QVariantMap>

// One item of the public-affairs board (`newsid`, of kind `isNews`): the item, the official
// replies with their pictures, the like count and the latest comments, on the board-item
// template, with likes, reports, comments, favourites, sharing and the text size. The item comes
// from the board's "view" and is kept once for reading offline.
//
// An item opened without its kind (a news list's row may not carry one) takes the kind of the
// loaded item, so that its likes and favourites are recorded and found under the same key as
// everywhere else.
class ComplainsNewsDetailsController : public TemplateDetailScreen
{
    Q_OBJECT
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString isNews READ isNewsText WRITE setIsNews)
    Q_PROPERTY(bool keyShow MEMBER keyShow)
    Q_PROPERTY(QString clickFrom MEMBER clickFrom)
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate)
public:
    static inline const QString CommentAcceptedText = QStringLiteral("评论成功，审核通过后可见");

    explicit ComplainsNewsDetailsController(QObject *parent = nullptr);

    QString newsid;
    std::optional<QString> isNews; // absent when the opener did not know it
    QString clickFrom;             // "myTipoff": opened from the reader's own items

    QString isNewsText() const { return isNews.value_or(QString()); }
    void setIsNews(const QString &kind) { isNews = kind; }
    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }

    const std::optional<ComplainsDetailModel> &details() const { return m_details; }
    const std::optional<QJsonObject> &detailDict() const { return m_detailDict; }
    // The item's pictures: its own, then each official reply's, in page order.
    const QList<NewsDetailImageModel> &imageArray() const { return m_imageArray; }
    // The kind likes and favourites are kept under: the opener's, else the loaded item's.
    std::optional<QString> itemKind() const;
    // The form that asks for the item.
    QVariantMap viewForm() const;

    void showNewsDetail() override;

protected:
    bool hasItem() const override { return m_details.has_value(); }
    QString pageHtml(double scale) const override;
    QStringList pagePictures() const override;
    bool browserSkipsEmptyPictures() const override { return false; }
    std::optional<QString> likeCount() const override;
    void setLikeCount(const QString &count) override;
    Post likePost() const override;
    void recordLike() override;
    Post reportPost() const override;
    std::function<Post(const QString &text)> commentPost() const override;
    QString commentAcceptedText() const override { return CommentAcceptedText; }
    bool quietWithoutCommentAnswer() const override { return true; }
    bool storedAsFavourite() const override;
    std::function<bool()> favouriteWrite(bool removing) const override;
    void favouriteRemoved() override;
    ViewController *commentList() const override;
    QString shareBody() const override;
    QString shareUrl() const override;
    QString shareTitle() const override;
    QString sharePicture() const override;
    QString commentListPicture() const override { return QStringLiteral("tousucomment"); }
    int commentListGap() const override { return 10; }

    void viewDidLoad() override;

private:
    void loaded(quint64 generation, const std::optional<QJsonObject> &data, bool refused, const QString &message);

    std::optional<ComplainsDetailModel> m_details;
    std::optional<QJsonObject> m_detailDict;
    QList<NewsDetailImageModel> m_imageArray;
    QPointer<QObject> m_delegate;
};
