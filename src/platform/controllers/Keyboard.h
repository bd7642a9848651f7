#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

// The phone's soft keyboard, simulated: the desktop types with its own keyboard (and input
// methods), but when a text input gains the focus the app hears what a phone would say, so the
// screens lift their fields as they do there. Posts through NotificationCenter:
//   WillShow, WillChangeFrame, then DidShow after the animation  (a text input got the focus)
//   WillHide, WillChangeFrame, then DidHide after the animation  (no text input has it any more)
// with userInfo FrameBegin and FrameEnd (QRect in window points), Duration (seconds) and Curve.
// A grey panel stands for the keyboard at the bottom of the app window while it is up.
class Keyboard : public QObject
{
    Q_OBJECT
public:
    static constexpr int Height = 216;
    static constexpr int DurationMs = 250;
    static constexpr int Curve = 7; // the phone keyboard's own curve number

    static inline const QString WillShowNotification = QStringLiteral("KeyboardWillShowNotification");
    static inline const QString DidShowNotification = QStringLiteral("KeyboardDidShowNotification");
    static inline const QString WillHideNotification = QStringLiteral("KeyboardWillHideNotification");
    static inline const QString DidHideNotification = QStringLiteral("KeyboardDidHideNotification");
    static inline const QString WillChangeFrameNotification = QStringLiteral("KeyboardWillChangeFrameNotification");
    static inline const QString FrameBeginKey = QStringLiteral("FrameBegin");
    static inline const QString FrameEndKey = QStringLiteral("FrameEnd");
    static inline const QString DurationKey = QStringLiteral("Duration");
    static inline const QString CurveKey = QStringLiteral("Curve");

    // Starts following the focus (idempotent); the app and tests call it once.
    static Keyboard &instance();

    bool isVisible() const { return m_visible; }
    // The keyboard's frame in window points while it is up (empty when down).
    QRect frame() const;
    QRect shownFrame() const;
    QRect hiddenFrame() const;
    // Drops the focus from the text input that has it (the keyboard goes down).
    void dismiss();
    static bool isTextInput(const QWidget *widget);

private:
    Keyboard();
    void focusChanged(QWidget *old, QWidget *now);
    void post(bool show);

    bool m_visible = false;
    QPointer<QWidget> m_panel;
};
