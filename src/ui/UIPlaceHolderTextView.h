#pragma once

#include "platform/widgets/Label.h"

#include <QColor>
#include <QPointer>
#include <QTextEdit>

#include <functional>

// A plain-text field of several lines with a grey hint shown while it is empty. The hint label is
// made only once a non-empty hint is set, and fades in and out over 0.25 s as the text empties
// and fills.
//
// Owners may filter what gets typed, pasted or committed by an input method: the filter sees the
// text about to go in ("\n" for the return key) and answers whether it goes in.
class UIPlaceHolderTextView : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int FadeMs = 250;
    static constexpr int LabelTag = 999;
    // The hint's distance from the field's left and top edges.
    static constexpr int HintInset = 8;
    using ChangeFilter = std::function<bool(const QString &replacement)>;

    explicit UIPlaceHolderTextView(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);

    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor &color);
    // Null until a non-empty hint has been laid out.
    Label *placeHolderLabel() const { return m_label; }

    void setChangeFilter(ChangeFilter filter) { m_filter = std::move(filter); }
    // Return is handed to the change filter as "\n" (a box sends with it). In a field that takes
    // more than one line, Shift+Return starts a new line instead; elsewhere it is Return.
    void setShiftReturnBreaksLine(bool breaks) { m_shiftReturnBreaksLine = breaks; }

    // Typed text and the caret start where the hint does, HintInset in from the field's left edge,
    // on lines as wide as the document margin leaves them: the text area moves right, its right
    // margin lying past the field's edge. Call again when the document margin changes.
    void alignTextWithHint();

signals:
    // The field lost the focus (not to a popup of its own, such as its context menu).
    void editingEnded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool allows(const QString &replacement) const { return !m_filter || m_filter(replacement); }
    void onTextChanged();
    void layoutPlaceholder();

    QString m_placeholder;
    QColor m_placeholderColor{170, 170, 170};
    QPointer<Label> m_label;
    bool m_shiftReturnBreaksLine = false;
    ChangeFilter m_filter;
};
