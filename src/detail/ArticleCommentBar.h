#pragma once

#include "net/CommentPost.h"
#include "platform/desktop/KeyFocus.h"
#include "ui/UIMessageInputViewDelegate.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Button;
class UIMessageInputView;

// The comment bar of an article screen: the shared input bar over a dim layer on the window, and
// the post of what the reader sends. A post that is refused or gets no answer gives the text back
// to the bar, so nothing typed is lost.
class ArticleCommentBar : public QObject, public UIMessageInputViewDelegate
{
    Q_OBJECT
public:
    static constexpr int ResultMs = 1000;
    static inline const QString NoAnswerText = QStringLiteral("当前网络异常，请检查网络设置");
    static inline const QString RefusedText = QStringLiteral("评论失败，请稍后再试");

    // How a text is posted and what the reader is told. `prepare` runs on the main thread with the
    // text and gives the blocking post, which runs on the network pool.
    struct Posting
    {
        using Post = std::function<std::optional<CommenReturnData>()>;
        std::function<Post(const QString &text)> prepare;
        QString acceptedText = QStringLiteral("评论成功");
        // Without an answer only the spinner goes (the text stays in the bar).
        bool quietWithoutAnswer = false;
    };

    // `host` carries the overlays; `draft` names what the text is posted on.
    ArticleCommentBar(QWidget *host, CommentPoster poster, std::function<CommentDraft()> draft,
                      QObject *parent = nullptr);
    ArticleCommentBar(QWidget *host, Posting posting, QObject *parent = nullptr);
    ~ArticleCommentBar() override;

    void open();
    void close();
    bool isOpen() const;

    Button *dimLayer() const;
    UIMessageInputView *bar() const;

    void messageInputViewSendText(UIMessageInputView *inputView, const QString &text) override;

private:
    void answered(const QString &text, const std::optional<CommenReturnData> &reply);

    QPointer<QWidget> m_host;
    Posting m_posting;
    QPointer<Button> m_dim;
    QPointer<UIMessageInputView> m_bar;
    // What had the keyboard's focus when the box opened, given it back when the box closes.
    KeyFocus::Memory m_focusBefore;
};
