/*
 * Builds a fixed panel: a stretched background, a centred title, cancel and confirm buttons at the
 * top corners, and a plain-text editor below them. The editor's text is mirrored into m_text on
 * each change. Both buttons drop the editor's focus before reporting to the delegate through its
 * weak reference. The hide calls only drop focus and clear m_show; only HideImageDetail moves the
 * panel.
 */
#include "ui/UCTextView.h"

#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "ui/UiPictures.h"

#include <QTextEdit>

UCTextView::UCTextView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int w = frame.width(), h = frame.height();

    auto *background = new ImageView(UiPictures::named(QStringLiteral("boxbg_comment")), this);
    background->setContentMode(ImageView::ContentMode::ScaleToFill);
    background->setGeometry(0, 0, w, h);

    auto *title = new Label(QStringLiteral("发表评论"), this);
    title->setGeometry(0, 3, w, 30);
    title->setFont(Fonts::system(15));
    title->setTextColor(QColor(51, 51, 51));
    title->setAlignment(Qt::AlignCenter);

    const QPixmap cancel = UiPictures::named(QStringLiteral("commentquxiao"));
    m_cancelButton = new Button(this);
    m_cancelButton->setImage(cancel);
    Accessible::setName(m_cancelButton, QStringLiteral("取消"));
    // Each button is 20 points smaller in both directions than its image's point size.
    m_cancelButton->setGeometry(QRect(QPoint(5, 5), Images::pointSize(cancel) - QSize(20, 20)));
    connect(m_cancelButton, &Button::clicked, this, &UCTextView::CancelAction);
    DesktopInput::markBack(m_cancelButton);

    const QPixmap ok = UiPictures::named(QStringLiteral("commentqueren"));
    m_okButton = new Button(this);
    m_okButton->setImage(ok);
    Accessible::setName(m_okButton, QStringLiteral("发表"));
    const QSize okSize = Images::pointSize(ok);
    // The confirm button is placed against the right edge. For example, with w 300 and a 60x60
    // image, it starts at x 255, is 40x40, and so ends at x 295.
    m_okButton->setGeometry(QRect(QPoint(w - okSize.width() + 15, 5), okSize - QSize(20, 20)));
    connect(m_okButton, &Button::clicked, this, &UCTextView::btnOKAction);

    m_textView = new QTextEdit(this);
    // Pasted rich text comes in as plain text.
    m_textView->setAcceptRichText(false);
    m_textView->setFont(Fonts::system(14));
    // The editor leaves 5 points at the sides, 40 on top for the title and buttons, and 20 at the
    // bottom.
    m_textView->setGeometry(5, 40, w - 10, h - 60);
    // text() returns this copy, which stays current with every edit.
    connect(m_textView, &QTextEdit::textChanged, this, [this] { m_text = m_textView->toPlainText(); });
}

void UCTextView::btnOKAction()
{
    m_textView->clearFocus();
    if (UCTextViewToolbarDelegate *d = m_delegate.get())
        d->DidFinishTapOK(this);
}

void UCTextView::CancelAction()
{
    m_textView->clearFocus();
    if (UCTextViewToolbarDelegate *d = m_delegate.get())
        d->DidCancel(this);
}

// Unlike CancelAction, this leaves the editor's focus alone.
void UCTextView::hideAction()
{
    if (UCTextViewToolbarDelegate *d = m_delegate.get())
        d->DidCancel(this);
}

// The argument is unused: nothing moves; only focus and the shown flag change.
void UCTextView::Hide(bool)
{
    m_textView->clearFocus();
    m_show = false;
}

void UCTextView::HideImageDetail(bool animated)
{
    m_textView->clearFocus();
    if (QWidget *parent = parentWidget()) {
        // The panel's top goes below the parent's bottom edge by half the panel's height.
        const int y = parent->height() + height() / 2;
        // A duration of 0 makes the unanimated case move at once through the same call.
        Animator::animate(animated ? MoveMs : 0, this, "y", y);
    }
    m_show = false;
}

void UCTextView::ClearContent() { m_textView->clear(); }
