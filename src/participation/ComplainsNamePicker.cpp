/*
 * A full-window overlay that dims the window and holds a bottom panel with a cancel button, a
 * title, a confirm button and a wheel of names. The constructor builds the widgets and the wheel's
 * rows. showIn reparents the overlay to the host's window and sizes it to that window, and
 * resizeEvent lays the panel along the bottom edge. confirm maps the wheel's selected row back to
 * the untouched entry in m_names, so the emitted name is the full name and not the row's shown
 * text. Both confirm and cancel hide the overlay and schedule its deletion.
 */
#include "participation/ComplainsNamePicker.h"

#include "platform/controllers/PickerView.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"

#include <QPainter>

namespace {
constexpr int kPickerPanelHeight = 260;
}

ComplainsNamePicker::ComplainsNamePicker(const QString &title, const QStringList &names, int tag)
    : m_tag(tag), m_names(names)
{
    OverlayFocus::keep(this);
    m_panel = new QWidget(this);
    fillBackground(m_panel, QColor(249, 249, 249));
    m_line = filledView(m_panel, QRect(), QColor(220, 220, 220));
    m_title = new Label(m_panel);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Fonts::boldSystem(15));
    m_cancel = new Button(m_panel);
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleColor(QColor(0, 122, 255));
    DesktopInput::markBack(m_cancel);
    m_confirm = new Button(m_panel);
    m_confirm->setTitle(QStringLiteral("确定"));
    m_confirm->setTitleColor(QColor(0, 122, 255));
    m_wheel = new PickerView(m_panel);
    m_wheel->setMarkColor(QColor(200, 30, 30));
    // The wheel shows what a row may hold; the name picked is the server's whole.
    QStringList rows;
    // Row i of the wheel is built from names[i], so in confirm a selected row index also indexes
    // m_names.
    for (const QString &name : names)
        rows << ShownText::bounded(name);
    m_wheel->setRows(rows);
    connect(m_cancel, &Button::clicked, this, &ComplainsNamePicker::cancel);
    connect(m_confirm, &Button::clicked, this, &ComplainsNamePicker::confirm);
}

QString ComplainsNamePicker::title() const { return m_title->text(); }

void ComplainsNamePicker::choose(int row) { m_wheel->selectRow(row, false); }

void ComplainsNamePicker::confirm()
{
    const int row = m_wheel->selectedRow();
    // A row outside 0..size-1, such as a negative one, gives a null QString, and a null name skips
    // the signal below.
    const QString name = row >= 0 && row < m_names.size() ? m_names.at(row) : QString();
    // The picker is hidden before the signal, so handlers run with it already out of view. Because
    // deleteLater waits for the event loop, receivers of picked can still call tag() on the
    // sender.
    hide();
    if (!name.isNull())
        emit picked(name);
    deleteLater();
}

void ComplainsNamePicker::cancel()
{
    hide();
    deleteLater();
}

void ComplainsNamePicker::showIn(QWidget *host)
{
    // With no host the overlay gets no parent, which makes it a top-level widget that keeps its
    // current size.
    QWidget *window = host ? host->window() : nullptr;
    setParent(window);
    if (window)
        setGeometry(window->rect());
    Accessible::setRole(this, QAccessible::Dialog);
    Accessible::setName(this, m_title->text());
    show();
    raise();
    OverlayFocus::enterForScreenReader(this, m_wheel);
}

void ComplainsNamePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 100));
}

void ComplainsNamePicker::resizeEvent(QResizeEvent *)
{
    const int w = width();
    // With a window 375 high, the panel spans y 115 to 374. Its first 44 pixels are the button
    // bar, with the 1-pixel line at y 43 inside it, and the wheel fills the remaining 216.
    m_panel->setGeometry(0, height() - kPickerPanelHeight, w, kPickerPanelHeight);
    m_cancel->setGeometry(0, 0, 60, 44);
    m_confirm->setGeometry(w - 60, 0, 60, 44);
    m_title->setGeometry(60, 0, w - 120, 44);
    m_line->setGeometry(0, 43, w, 1);
    m_wheel->setGeometry(0, 44, w, kPickerPanelHeight - 44);
}
