/*
 * A multi-line plain-text field that draws a hint label over its viewport while empty and runs
 * every typed key, input-method commit and paste past an optional filter before it reaches
 * QTextEdit. Text changes, resizes and font changes all lead to layoutPlaceholder(), which creates
 * the label on first need and keeps its font, text, position and height in step with the field.
 * The filter sees one string per insertion and can only accept or refuse it whole.
 */
#include "ui/UIPlaceHolderTextView.h"

#include "platform/core/ShownText.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ViewTag.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>

UIPlaceHolderTextView::UIPlaceHolderTextView(QWidget *parent)
    : QTextEdit(parent)
{
    // Plain text only, so pasted rich text arrives as plain text and the filter sees what actually
    // goes in.
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, &UIPlaceHolderTextView::onTextChanged);
}

void UIPlaceHolderTextView::setText(const QString &text) { setPlainText(text); }

void UIPlaceHolderTextView::alignTextWithHint()
{
    // Shifts the viewport right by whatever the document margin lacks of HintInset: a margin of 4
    // gives a shift of 4, so text starts at 4 + 4 = 8, level with the hint; a margin of 8 or more
    // gives no shift.
    const int shift = qMax(0, HintInset - qRound(document()->documentMargin()));
    setViewportMargins(shift, 0, -shift, 0);
    if (m_label)
        layoutPlaceholder();
}

void UIPlaceHolderTextView::setPlaceholder(const QString &placeholder)
{
    // Read as the field's name by a screen reader, unless it was given one.
    if (accessibleName().isEmpty() || accessibleName() == m_placeholder.simplified())
        setAccessibleName(ShownText::bounded(placeholder.simplified()));
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    layoutPlaceholder();
}

void UIPlaceHolderTextView::setPlaceholderColor(const QColor &color)
{
    m_placeholderColor = color;
    if (m_label)
        m_label->setTextColor(color);
}

void UIPlaceHolderTextView::onTextChanged()
{
    // Without a hint there is no label to fade.
    if (m_placeholder.isEmpty())
        return;
    layoutPlaceholder();
    Animator::animate(FadeMs, m_label, "opacity", text().isEmpty() ? 1.0 : 0.0);
}

void UIPlaceHolderTextView::layoutPlaceholder()
{
    // An emptied hint hides the existing label rather than deleting it.
    if (m_placeholder.isEmpty()) {
        if (m_label)
            Animator::setOpacity(m_label, 0);
        return;
    }
    if (!m_label) {
        m_label = new Label(viewport());
        m_label->setNumberOfLines(0);
        m_label->setLineBreakMode(Label::LineBreak::WordWrap);
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_label->setTextColor(m_placeholderColor);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        ViewTag::set(m_label, LabelTag);
        Animator::setOpacity(m_label, 0);
        m_label->show();
    }
    m_label->setFont(font());
    m_label->setText(m_placeholder);
    // Label height is recomputed for the current width, so a long hint wraps onto as many lines as
    // it needs.
    const int fitted = m_label->heightForWidth(qMax(1, width() - 2 * HintInset));
    // The hint sits HintInset in from the field's own corner, whatever the viewport's margins.
    m_label->setGeometry(QRect(viewport()->mapFrom(this, QPoint(HintInset, HintInset)),
                               QSize(qMax(0, width() - 36), fitted)));
    // Shown at once for an empty field; hiding when text arrives is left to the fade in
    // onTextChanged().
    if (text().isEmpty())
        Animator::setOpacity(m_label, 1);
}

void UIPlaceHolderTextView::keyPressEvent(QKeyEvent *event)
{
    // Read-only fields skip the filter entirely.
    if (!isReadOnly()) {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // This path inserts the newline directly, so the filter is never asked about it.
        if (enter && m_shiftReturnBreaksLine && (event->modifiers() & Qt::ShiftModifier)) {
            textCursor().insertText(QStringLiteral("\n"));
            ensureCursorVisible();
            event->accept();
            return;
        }
        QString replacement;
        // Only Return, printable characters and tab are filtered; arrows, Backspace and other keys
        // go straight to QTextEdit.
        if (enter)
            replacement = QStringLiteral("\n");
        else if (!event->text().isEmpty() && (event->text().at(0).isPrint() || event->text() == QLatin1String("\t")))
            replacement = event->text();
        if (!replacement.isEmpty() && !allows(replacement)) {
            // A refused key is accepted so it is not passed on to the parent widget.
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void UIPlaceHolderTextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty() && !allows(event->commitString())) {
        // The preedit and its attributes still reach the field, so the composition display stays
        // in step while only the refused commit is dropped.
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        QTextEdit::inputMethodEvent(&withoutCommit);
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void UIPlaceHolderTextView::insertFromMimeData(const QMimeData *source)
{
    // Pasted text is judged as one string; data without text goes through unfiltered.
    if (source && source->hasText() && !allows(source->text()))
        return;
    QTextEdit::insertFromMimeData(source);
}

void UIPlaceHolderTextView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Losing the focus to the field's own popup, such as its context menu, does not count as the
    // end of editing.
    if (event->reason() != Qt::PopupFocusReason)
        emit editingEnded();
}

void UIPlaceHolderTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // The hint's wrapped height depends on the width, so it is laid out again.
    if (m_label)
        layoutPlaceholder();
}

void UIPlaceHolderTextView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_label)
        layoutPlaceholder();
}
