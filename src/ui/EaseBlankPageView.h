#pragma once

#include <QWidget>

#include <functional>

class Button;
class ImageView;
class Label;
class QAbstractButton;

// The empty-or-error page laid over a view with no content: a picture and two lines of text by
// kind, or, in the error form, the load-failure picture with a reload button, which F5 presses
// too. Reload runs only when the network is reachable; otherwise the page stays for another try.
class EaseBlankPageView : public QWidget
{
    Q_OBJECT
public:
    using ReloadBlock = std::function<void(QAbstractButton *button)>;
    // A page the app built that could not be shown (the load-failure picture, no reload).
    static constexpr int PageNotShownKind = 6;

    explicit EaseBlankPageView(const QRect &frame, QWidget *parent = nullptr);

    void configWithType(int kind, bool hasData, bool hasError, ReloadBlock reloadButtonBlock);
    void reloadButtonClicked(QAbstractButton *button);

    ImageView *monkeyView() const { return m_monkey; }
    Label *tipLabel() const { return m_tip; }
    Button *reloadButton() const { return m_reload; }
    // The picture name and text shown now (for the kind or the error form).
    QString pictureName() const { return m_pictureName; }

    // The picture and the two lines for a kind; the error form when `error`.
    static std::pair<QString, QString> contentFor(int kind, bool error);

private:
    ImageView *m_monkey = nullptr;
    Label *m_tip = nullptr;
    Button *m_reload = nullptr;
    ReloadBlock m_block;
    QString m_pictureName;
};
