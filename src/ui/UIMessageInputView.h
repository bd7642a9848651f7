#pragma once

#include "platform/widgets/Animator.h"
#include "ui/UIMessageInputViewDelegate.h"
#include "ui/WeakDelegate.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class Button;
class UIPlaceHolderTextView;
struct Notification;

// The comment bar at the bottom of the window: a field that grows with its text (52 to 78 points
// high, upwards) and a send button "发送". While its field has the focus it rides on top of the
// keyboard; otherwise it rests at the bottom of the window (or below it, unless isAlwaysShow).
// It only collects the text: its delegate, the hosting screen, posts it.
//
// A host creates one bar and keeps it for the life of the screen (the unsent text survives
// between openings), shows it with prepareToShow() and notAndBecomeFirstResponder(), and takes
// it away with prepareToDismiss(). The host owns the bar; while shown it sits in the key window.
//
// The bar's frame is what setFrame() last set; its widget geometry follows, animated when the
// movement is. Positions are in window points, y growing downwards.
class UIMessageInputView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 52;
    static constexpr int MaxTextHeight = 56;
    static constexpr int MoveMs = 250;
    static constexpr int ShrinkScrollDelayMs = 100;
    static constexpr int MinSendLength = 2;
    static inline const QString DefaultPlaceHolder = QStringLiteral("说点什么吧...");
    static inline const QString SendTitleColor = QStringLiteral("#191919");
    static inline const QString SendBackgroundColor = QStringLiteral("#cdcfd3");

    // The height of `text` set in `font` and wrapped at `width`, unrounded (0 for no text).
    using TextHeightMeasurer = std::function<qreal(const QString &text, const QFont &font, qreal width)>;

    // A bar just below the screen, in no window. Type 0 is the bar with a send button; an empty
    // place-holder gives "说点什么吧...".
    static UIMessageInputView *messageInputViewWithType(int type, const QString &placeHolder = QString());

    explicit UIMessageInputView(const QRectF &frame);
    ~UIMessageInputView() override;

    // Type 0 narrows the field and adds the send button; other types change nothing.
    void customUIWithType(int type);

    QString placeHolder() const { return m_placeHolder; }
    void setPlaceHolder(const QString &placeHolder);
    bool isAlwaysShow() const { return m_isAlwaysShow; }
    void setIsAlwaysShow(bool always) { m_isAlwaysShow = always; }
    UIMessageInputViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(UIMessageInputViewDelegate *delegate) { m_delegate.set(delegate); }
    // 0 keyboard; the emotion (1) and add (2) panels are not offered, so it stays 0.
    int inputState() const { return m_inputState; }
    void setInputState(int state);
    double viewHeightOld() const { return m_viewHeightOld; }

    // Into the key window, resting at the bottom (isAlwaysShow) or below it, following the keyboard.
    void prepareToShow();
    // Focuses the field; false when it had the focus already.
    bool notAndBecomeFirstResponder();
    // Takes the focus from the field; false when it did not have it.
    bool isAndResignFirstResponder();
    // Drops the focus, slides below the screen over 0.25 s and leaves the window.
    void prepareToDismiss();
    bool isCustomFirstResponder() const;

    UIPlaceHolderTextView *getInputTextView() const { return m_inputTextView; }
    Button *getAddCommentBtn() const { return m_addButton; }
    UIPlaceHolderTextView *inputTextView() const { return m_inputTextView; }
    Button *addButton() const { return m_addButton; }

    QRectF frame() const { return m_frame; }
    // Applies the frame and tells the delegate when the top edge moved by a whole point or more.
    void setFrame(const QRectF &frame);
    void setX(qreal x);
    void setY(qreal y);
    void setWidth(qreal width);
    void setSize(const QSizeF &size);

    // The send button and the return key: hands a text of two or more characters (UTF-16 code
    // units as stored, blanks included) to the delegate, then empties the field.
    void sendTextStr();

    // What a host does once its post of `text` is answered. Accepted: the bar emptied its field
    // already; it is emptied again only if it still holds that very text, so that whatever the
    // reader typed since stays. Refused: the text comes back into the field, unless the reader
    // has typed something new meanwhile.
    void clearSentText(const QString &text);
    void restoreUnsentText(const QString &text);

    void setTextHeightMeasurer(TextHeightMeasurer measurer) { m_measure = std::move(measurer); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void keyboardChange(const Notification &notification);
    bool shouldChangeText(const QString &replacement);
    void textViewDidChange();
    void textViewShouldEndEditing();
    void scrollFieldToEnd();
    // Where the field's end is with every line in sight whole (see the .cpp).
    int wholeLinesEnd();
    qreal restingY() const;

    // Frame changes: immediate ones join a movement under way rather than cutting it short.
    void moveFrame(const QRectF &frame, int durationMs, Animator::Curve curve, std::function<void()> then = {});
    void startMove(const QRect &to, int durationMs, Animator::Curve curve, std::function<void()> then);
    void cancelMove();
    void reportMove(qreal oldTop);

    UIPlaceHolderTextView *m_inputTextView;
    Button *m_addButton = nullptr;
    WeakDelegate<UIMessageInputViewDelegate> m_delegate;
    int m_inputState = 0;
    double m_viewHeightOld = BarHeight;
    bool m_isAlwaysShow = false;
    QString m_placeHolder;
    QRectF m_frame;
    TextHeightMeasurer m_measure;
    // Where the focus was when the box took it: it goes back there when the box lets go.
    QPointer<QWidget> m_focusBefore;

    Animator::Id m_move = 0;
    quint64 m_moveGeneration = 0;
    qint64 m_moveEndsAt = 0;
    Animator::Curve m_moveCurve = Animator::Curve::EaseInOut;
    std::function<void()> m_moveThen;
};
