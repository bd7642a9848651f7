#pragma once
// Stand-ins for the screens that host the comment bar, each following what its screen promises:
// an article detail screen, the comment list and a live room. They post through a fake that the
// test answers, on the app's queues, as the real screens will.

#include "net/CommenReturnData.h"
#include "platform/core/Dispatch.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "utils/FileExistUtil.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

// Answers posts; the test decides the reply.
struct FakeCommentServer
{
    CommenReturnData reply{QStringLiteral("1"), QString()};
    QStringList posted;
    CommenReturnData post(const QString &text)
    {
        posted << text;
        return reply;
    }
};

// What every host shares: one bar kept for the life of the screen, a dimming layer while writing.
class CommentHostBase : public QObject, public UIMessageInputViewDelegate
{
public:
    explicit CommentHostBase(FakeCommentServer &server)
        : m_server(server)
        , m_bar(UIMessageInputView::messageInputViewWithType(0))
    {
    }
    ~CommentHostBase() override { delete m_bar.data(); }

    UIMessageInputView *bar() const { return m_bar; }
    bool dimmed() const { return m_dimmed; }

    // The screen's comment action.
    void openComment()
    {
        m_dimmed = true;
        m_bar->setIsAlwaysShow(true);
        m_bar->setDelegate(this);
        m_bar->prepareToShow();
        m_bar->notAndBecomeFirstResponder();
    }

    void messageInputViewHeightToBottomChenged(UIMessageInputView *, double) override
    {
        Animator::animate(250, {}, {}); // the screens run an empty animation here
    }

    QStringList messages;
    QStringList alerts;
    int progressShown = 0;

protected:
    // Posts off the main thread and hands the reply back to the screen, if it is still there.
    void postInBackground(const QString &text, std::function<void(const CommenReturnData &)> done)
    {
        QPointer<QObject> self(this);
        FakeCommentServer *server = &m_server;
        Dispatch::network([self, server, text, done] {
            const CommenReturnData reply = server->post(text);
            Dispatch::main([self, reply, done] {
                if (self)
                    done(reply);
            }, self);
        });
    }
    // After the reply. Accepted: the sent text is gone and the send button is reset through the
    // two accessors (not over a new text the reader has typed meanwhile). Refused: the text
    // comes back.
    void settle(const QString &text, const CommenReturnData &reply)
    {
        if (!reply.succeeded()) {
            m_bar->restoreUnsentText(text);
            return;
        }
        m_bar->clearSentText(text);
        if (m_bar->getInputTextView()->text().isEmpty()) {
            m_bar->getAddCommentBtn()->setTitleColor(FileExistUtil::colorWithHexString(QStringLiteral("#191919")));
            m_bar->getAddCommentBtn()->setBackgroundColor(FileExistUtil::colorWithHexString(QStringLiteral("#cdcfd3")));
        }
    }

    FakeCommentServer &m_server;
    QPointer<UIMessageInputView> m_bar;
    bool m_dimmed = false;
};

// An article detail screen: hides the dimming layer, dismisses the bar, posts behind a progress
// overlay, shows the reply's message when refused.
class DetailHost : public CommentHostBase
{
public:
    using CommentHostBase::CommentHostBase;
    void messageInputViewSendText(UIMessageInputView *bar, const QString &text) override
    {
        m_dimmed = false;
        bar->prepareToDismiss();
        ++progressShown;
        postInBackground(text, [this, text](const CommenReturnData &reply) {
            --progressShown;
            if (!reply.succeeded())
                messages << reply.message;
            settle(text, reply);
        });
    }
};

// The comment list: ends editing, refuses a blank text, posts the rest.
class CommentListHost : public CommentHostBase
{
public:
    using CommentHostBase::CommentHostBase;
    void messageInputViewSendText(UIMessageInputView *bar, const QString &text) override
    {
        bar->isAndResignFirstResponder();
        if (text.trimmed().isEmpty()) {
            messages << QStringLiteral("请输入评论内容");
            return;
        }
        postInBackground(text, [this, text](const CommenReturnData &reply) {
            if (!reply.succeeded())
                messages << reply.message;
            settle(text, reply);
        });
    }
};

// A live room: ends editing, posts a chat line; on success reloads the first 50 lines, otherwise
// an alert "提示" with the message.
class LiveRoomHost : public CommentHostBase
{
public:
    using CommentHostBase::CommentHostBase;
    void messageInputViewSendText(UIMessageInputView *bar, const QString &text) override
    {
        bar->isAndResignFirstResponder();
        ++progressShown;
        postInBackground(text, [this, text](const CommenReturnData &reply) {
            --progressShown;
            if (reply.succeeded())
                reloadedLines = 50;
            else
                alerts << QStringLiteral("提示|%1|确定").arg(reply.message);
            settle(text, reply);
        });
    }
    int reloadedLines = 0;
};
