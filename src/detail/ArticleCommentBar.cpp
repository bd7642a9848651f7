#include "detail/ArticleCommentBar.h"

#include "platform/controllers/AppWindow.h"
#include "platform/core/Dispatch.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Screen.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "utils/FileExistUtil.h"

#include <QApplication>
#include <utility>

ArticleCommentBar::ArticleCommentBar(QWidget *host, CommentPoster poster,
                                     std::function<CommentDraft()> draft, QObject *parent)
    : QObject(parent), m_host(host)
{
    m_posting.prepare = [poster, draft = std::move(draft)](const QString &text) -> Posting::Post {
        CommentDraft d = draft ? draft() : CommentDraft{};
        d.content = text;
        // Built here: the device id and the reader's city are read on the main thread.
        const QVariantMap form = CommentPost::form(poster, d);
        return [form] { return CommentPost::send(form); };
    };
}

ArticleCommentBar::ArticleCommentBar(QWidget *host, Posting posting, QObject *parent)
    : QObject(parent), m_host(host), m_posting(std::move(posting))
{
}

ArticleCommentBar::~ArticleCommentBar()
{
    // Both live in the window while shown, so the screen going does not take them along.
    delete m_bar.data();
    delete m_dim.data();
}

Button *ArticleCommentBar::dimLayer() const { return m_dim; }

UIMessageInputView *ArticleCommentBar::bar() const { return m_bar; }

bool ArticleCommentBar::isOpen() const { return m_dim && !m_dim->isHidden(); }

void ArticleCommentBar::open()
{
    AppWindow *window = AppWindow::instance();
    if (!isOpen())
        m_focusBefore = KeyFocus::remember(window);
    if (!m_dim) {
        m_dim = new Button(window);
        m_dim->setBackgroundColor(QColor(0, 0, 0, 89)); // black at alpha 0.35
        Accessible::setName(m_dim, QStringLiteral("收起评论框"));
        connect(m_dim, &Button::clicked, this, &ArticleCommentBar::close);
        KeyFocus::markBackdrop(m_dim);
    }
    if (m_dim->parentWidget() != window)
        m_dim->setParent(window);
    m_dim->setGeometry(Screen::bounds());
    m_dim->show();
    m_dim->raise();
    if (!m_bar)
        m_bar = UIMessageInputView::messageInputViewWithType(0);
    m_bar->setIsAlwaysShow(true);
    m_bar->setDelegate(this);
    // Escape closes the box as a tap on the dim layer does, whether the bar has the focus or not.
    const auto closes = [this] {
        close();
        return true;
    };
    DesktopInput::setBack(m_dim, closes);
    DesktopInput::setBack(m_bar, closes);
    m_bar->prepareToShow();
    m_bar->notAndBecomeFirstResponder();
}

void ArticleCommentBar::close()
{
    if (m_dim)
        m_dim->hide();
    if (m_bar) {
        m_bar->prepareToDismiss();
        // The box slides away still showing: a focus left on its send button would go with it to
        // the window once it hides, so it goes back now to what opened the box.
        QWidget *focus = QApplication::focusWidget();
        if (focus && m_bar->isAncestorOf(focus))
            focus->clearFocus();
    }
    KeyFocus::giveBack(std::exchange(m_focusBefore, {}));
}

void ArticleCommentBar::messageInputViewSendText(UIMessageInputView *, const QString &text)
{
    close();
    const Posting::Post post = m_posting.prepare(text);
    QPointer<HudOverlay> progress = HudOverlay::showProgress(m_host);
    QPointer<ArticleCommentBar> self(this);
    Dispatch::network([self, post, text, progress] {
        const std::optional<CommenReturnData> reply = post();
        Dispatch::main([self, text, reply, progress] {
            delete progress.data();
            if (self)
                self->answered(text, reply);
        });
    });
}

void ArticleCommentBar::answered(const QString &text, const std::optional<CommenReturnData> &reply)
{
    if (reply && reply->succeeded()) {
        if (m_bar) {
            m_bar->clearSentText(text);
            if (Button *send = m_bar->getAddCommentBtn()) {
                send->setBackgroundColor(FileExistUtil::colorWithHexString(UIMessageInputView::SendBackgroundColor));
                send->setTitleColor(FileExistUtil::colorWithHexString(UIMessageInputView::SendTitleColor));
            }
        }
        HudOverlay::showPicture(m_host, Images::named(QStringLiteral("commentok")), m_posting.acceptedText, ResultMs);
        return;
    }
    if (m_bar)
        m_bar->restoreUnsentText(text);
    if (!reply && m_posting.quietWithoutAnswer)
        return;
    const QString message = !reply ? NoAnswerText : reply->message.isEmpty() ? RefusedText : reply->message;
    HudOverlay::showText(m_host, message, ResultMs);
}
