#pragma once

#include "ui/UCTextViewToolbarDelegate.h"
#include "ui/WeakDelegate.h"

#include <QRect>
#include <QWidget>

class Button;
class QTextEdit;

// The older comment composer: a panel "发表评论" with a text view and cancel and confirm buttons
// that report to its delegate. Screens still make one and keep it out of sight; comments are
// typed in the comment bar instead.
class UCTextView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MoveMs = 300;

    explicit UCTextView(const QRect &frame, QWidget *parent = nullptr);

    void setDelegate(UCTextViewToolbarDelegate *delegate) { m_delegate.set(delegate); }
    UCTextViewToolbarDelegate *delegate() const { return m_delegate.get(); }

    // The last text typed.
    QString text() const { return m_text; }
    bool isShown() const { return m_show; }
    QTextEdit *textView() const { return m_textView; }
    Button *okButton() const { return m_okButton; }
    Button *cancelButton() const { return m_cancelButton; }

    void btnOKAction();
    void CancelAction();
    // A tap on the dimming layer of a composer shown over a picture.
    void hideAction();

    void Hide(bool animated);
    // Puts the composer below its parent's bottom edge (by half its own height).
    void HideImageDetail(bool animated);
    void ClearContent();

private:
    QTextEdit *m_textView;
    Button *m_okButton;
    Button *m_cancelButton;
    QString m_text;
    bool m_show = false;
    WeakDelegate<UCTextViewToolbarDelegate> m_delegate;
};
