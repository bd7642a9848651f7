/*
 * Builds a bottom sheet over its host and turns slider movement into one of three text-size
 * positions. The constructor picks the start position from the stored scale text. Every slider
 * change then goes through valueChanged, which snaps it to 0, 1 or 2 and tells the delegate only
 * when the position differs from the last one. The static helpers map positions to scales and
 * stored texts. They also turn Ctrl+plus and Ctrl+minus into a step from the stored position with
 * no chooser on screen.
 */
#include "detail/ZihaoChooseView.h"

#include "platform/controllers/AppWindow.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Label.h"

#include <QKeyEvent>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
// Indexed by position 0..2; storedText gives "1.2", "1.39" and "1.6", the only texts
// positionForStoredText accepts.
constexpr double Scales[] = {1.2, 1.39, 1.6};
const char *const Labels[] = {"小", "中", "大"};
constexpr int LabelSizes[] = {16, 20, 24};
}

ZihaoChooseView::ZihaoChooseView(ZihaoChooseViewDelegate *delegate, QWidget *host)
    : QWidget(host ? host : AppWindow::instance()), m_delegate(delegate)
{
    setGeometry(parentWidget()->rect());
    OverlayFocus::keep(this);

    m_dim = new Button(this);
    m_dim->setGeometry(rect());
    m_dim->setBackgroundColor(QColor::fromRgbF(0.2, 0.2, 0.2, 0.6));
    Accessible::setName(m_dim, QStringLiteral("关闭"));
    connect(m_dim, &Button::clicked, this, &ZihaoChooseView::close);
    KeyFocus::markBackdrop(m_dim);

    m_panel = new QWidget(m_dim);
    m_panel->setGeometry(0, height() - PanelHeight, width(), PanelHeight);
    m_panel->setAutoFillBackground(true);
    m_panel->setAttribute(Qt::WA_NoMousePropagation); // a tap on the panel is no tap on the dim
    QPalette p = m_panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(p);

    for (int i = 0; i < 3; ++i) {
        auto *label = new Label(QString::fromUtf8(Labels[i]), m_panel);
        // Labels sit 130 apart, at x 10, 140 and 270, above the 300-wide slider.
        label->setGeometry(10 + 130 * i, 20, 40, 25);
        label->setTextColor(Qt::black);
        label->setFont(Fonts::system(LabelSizes[i]));
    }

    m_slider = new QSlider(Qt::Horizontal, m_panel);
    // Read by our own interface: a slider named by the size it stands at, whose change a reader
    // hears as its new name ("字号：大"). Qt's own would say the drag's hundredths ("0", "100").
    Accessible::setRole(m_slider, QAccessible::Slider);
    m_slider->setGeometry(10, 50, 300, 50);
    // 0..200 stands for 0..2, so neighbouring positions are 100 raw steps apart.
    m_slider->setRange(0, SliderSteps);
    // The keyboard's Tab comes to it; its arrows go a whole size at a time. A tap gives it no
    // focus: the page under it keeps its own.
    m_slider->setFocusPolicy(Qt::TabFocus);
    m_slider->setSingleStep(SliderSteps / 2);
    // The sizes it goes through are its description.
    Accessible::setDescription(m_slider, QStringLiteral("小、中、大"));
    // An unknown stored text starts at 0, and position 1 sets the raw value 100. This is set
    // before the connect below, so the start notifies no delegate.
    const int start = positionForStoredText(Preferences::instance().string(ScaleKey));
    m_slider->setValue(start * SliderSteps / 2);
    m_zihaoIndex = start;
    nameSlider(start);
    connect(m_slider, &QSlider::valueChanged, this, &ZihaoChooseView::valueChanged);

    m_ok = new Button(m_panel);
    m_ok->setGeometry(110, 100, 100, 30);
    m_ok->setBackgroundColor(Qt::white);
    m_ok->setTitle(QStringLiteral("确定"));
    m_ok->setTitleColor(Qt::red);
    connect(m_ok, &Button::clicked, this, &ZihaoChooseView::close);
    DesktopInput::markBack(m_ok);
    HitArea::extend(m_ok); // 30 high, with room below it in the panel

    Accessible::setRole(this, QAccessible::Dialog);
    Accessible::setName(this, QStringLiteral("字号"));
    show();
    raise();
    OverlayFocus::enterForScreenReader(this, m_slider);
}

double ZihaoChooseView::value() const { return m_slider->value() * 2.0 / SliderSteps; }

// E.g. 0.7 gives raw 70, which valueChanged snaps to 100, position 1.
void ZihaoChooseView::slideTo(double v) { m_slider->setValue(int(std::lround(v * SliderSteps / 2))); }

// Nothing is stored or applied here: the delegate has already had each position.
void ZihaoChooseView::close()
{
    hide();
    deleteLater();
}

void ZihaoChooseView::valueChanged(int raw)
{
    // The setValue below emits valueChanged again; this flag drops that nested call.
    if (m_snapping)
        return;
    // E.g. raw 140 is 1.4, which snaps to 1, so the slider is put back on 100.
    const int position = snapped(raw * 2.0 / SliderSteps);
    m_snapping = true;
    m_slider->setValue(position * SliderSteps / 2);
    m_snapping = false;
    // A drag that stays within one position, or returns to it, tells the delegate nothing.
    if (position == m_zihaoIndex)
        return;
    nameSlider(position);
    m_zihaoIndex = position;
    if (m_delegate)
        m_delegate->ZihaoChooseView(position);
}

void ZihaoChooseView::nameSlider(int position)
{
    Accessible::setName(m_slider, QStringLiteral("字号：") + QString::fromUtf8(Labels[std::clamp(position, 0, 2)]));
}

double ZihaoChooseView::scaleForPosition(int position) { return Scales[std::clamp(position, 0, 2)]; }

QString ZihaoChooseView::storedText(double scale) { return QString::asprintf("%g", scale); }

// Only an exact text match counts, so "1.20" or "1.390" falls back to 0 like an absent key.
int ZihaoChooseView::positionForStoredText(const QString &text)
{
    for (int i = 0; i < 3; ++i)
        if (text == storedText(Scales[i]))
            return i;
    return 0;
}

int ZihaoChooseView::snapped(double v)
{
    if (v < 0.5)
        return 0;
    return v < 1.5 ? 1 : 2;
}

std::optional<int> ZihaoChooseView::positionAfterKey(const QKeyEvent *key)
{
    // Keypad and Shift bits are ignored, and what remains must be Ctrl alone: Ctrl+Shift+= counts,
    // but Ctrl+Alt+= or a plain + does not.
    if ((key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::ControlModifier)
        return std::nullopt;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: step = 1; break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: step = -1; break;
    default: return std::nullopt;
    }
    const int at = positionForStoredText(Preferences::instance().string(ScaleKey));
    // E.g. a stored "1.6" is position 2, and Ctrl+plus stays at 2.
    return std::clamp(at + step, 0, 2);
}

bool ZihaoChooseView::chooseByKey(const QKeyEvent *key, ZihaoChooseViewDelegate *delegate,
                                  const std::function<void()> &first)
{
    const std::optional<int> to = positionAfterKey(key);
    if (!to)
        return false;
    // At either end the key is still taken (true), but neither `first` nor the delegate runs; when
    // they do run, `first` comes before the delegate.
    if (*to != positionForStoredText(Preferences::instance().string(ScaleKey))) {
        first();
        delegate->ZihaoChooseView(*to);
    }
    return true;
}

double ZihaoChooseView::storedScale()
{
    bool ok = false;
    const double scale = Preferences::instance().string(ScaleKey).toDouble(&ok);
    // Accepts any positive number, not only the three chooser texts: "1.5" gives 1.5, while "abc",
    // "0" or "-1" give 1.2.
    return ok && scale > 0 ? scale : Scales[0];
}
