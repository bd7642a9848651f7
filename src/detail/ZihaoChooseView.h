#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Button;
class QKeyEvent;
class QSlider;

// Told each text-size position the reader moves to: 0, 1 or 2.
class ZihaoChooseViewDelegate
{
public:
    virtual ~ZihaoChooseViewDelegate() = default;
    virtual void ZihaoChooseView(double position) = 0;
};

// The text-size chooser of the article pages: a dimmed window with a white panel along the
// bottom (小, 中, 大 over a slider and a "确定" button). The slider snaps to the three positions;
// the delegate hears of every new position while the reader drags. Tapping the dim or "确定"
// closes it; the choice is applied and stored by the delegate as it is made.
class ZihaoChooseView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PanelHeight = 150;
    static constexpr int SliderSteps = 200; // the slider's 0..2 in hundredths
    static inline const QString ScaleKey = QStringLiteral("_webScale");

    // Covers `host` (the app window when null) at once.
    explicit ZihaoChooseView(ZihaoChooseViewDelegate *delegate, QWidget *host = nullptr);

    QSlider *slider() const { return m_slider; }
    Button *okButton() const { return m_ok; }
    Button *dimButton() const { return m_dim; }
    QWidget *panel() const { return m_panel; }
    // The slider's value as the chooser reads it, 0..2.
    double value() const;
    // As a drag of the slider to v (0..2).
    void slideTo(double v);
    void close();

    // Page scale of a position (1.2, 1.39, 1.6) and back, the stored text of a scale ("%g"), and
    // the start position for a stored text: only the three exact texts name a position.
    static double scaleForPosition(int position);
    static QString storedText(double scale);
    static int positionForStoredText(const QString &text);
    // The position a slider value settles on; a value exactly between two goes up.
    static int snapped(double v);
    // The page scale the stored text names; an absent or unreadable one is the smallest.
    static double storedScale();
    // Ctrl+plus (Ctrl+= too) and Ctrl+minus on an article: one size up or down from the stored
    // one, through the chooser's own sizes; nothing for another key.
    static std::optional<int> positionAfterKey(const QKeyEvent *key);
    // As positionAfterKey, telling the delegate the new position (after `first`) when the key leads
    // to another size than the stored one; false for another key.
    static bool chooseByKey(const QKeyEvent *key, ZihaoChooseViewDelegate *delegate, const std::function<void()> &first);

private:
    void valueChanged(int raw);
    void nameSlider(int position);

    ZihaoChooseViewDelegate *m_delegate;
    Button *m_dim = nullptr;
    QWidget *m_panel = nullptr;
    QSlider *m_slider = nullptr;
    Button *m_ok = nullptr;
    double m_zihaoIndex = 0;
    bool m_snapping = false;
};
