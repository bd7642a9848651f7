/*
 * Turns a scroll view into a wheel of text rows, each RowHeight tall, with the chosen row marked
 * by a band drawn between two hairlines. Content insets let the first and last rows scroll into
 * the band. When scrolling ends, the wheel snaps to the nearest row, and taps or wheel notches
 * move it to another row. layoutContent() restyles every label by its distance from the band and
 * emits selectedRowChanged only when the row under the band changes.
 */
#include "platform/controllers/PickerView.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TapGestureRecognizer.h"

#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {
// These are point sizes: bold for the chosen row, regular for the others.
constexpr int kPickerChosenSize = 18;
constexpr int kPickerRowSize = 16;
const QColor kPickerRowColor(60, 60, 60);
const QColor kPickerHairline(210, 210, 210);
}

PickerView::PickerView(QWidget *parent) : ScrollView(parent), m_tap(new TapGestureRecognizer(this))
{
    setFocusPolicy(Qt::NoFocus);
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(true);
    setScrollsToTop(false);
    connect(this, &ScrollView::scrollEnded, this, &PickerView::settleOnRow);
    connect(m_tap, &TapGestureRecognizer::tapped, this, &PickerView::tapped);
}

// The old labels are deleted. The new ones pass mouse events through, so taps reach m_tap.
// m_selected is reset to 0 first, so moving back to row 0 emits nothing.
void PickerView::setRows(const QStringList &rows)
{
    qDeleteAll(m_labels);
    m_labels.clear();
    m_rows = rows;
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new Label(contentWidget());
        label->setTextFormat(Qt::PlainText);
        label->setText(rows.at(i));
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->show();
        m_labels.append(label);
    }
    setContentSize(QSize(width(), int(rows.size()) * RowHeight));
    m_selected = 0;
    selectRow(0, false);
    layoutContent();
}

void PickerView::setMarkColor(const QColor &color)
{
    m_mark = color;
    layoutContent();
    update();
}

QRect PickerView::band() const { return QRect(0, bandTop(), width(), RowHeight); }

int PickerView::rowAtOffset(int offsetY) const
{
    if (m_rows.isEmpty())
        return -1;
    const int row = int(std::lround(qreal(offsetY + bandTop()) / RowHeight));
    return qBound(0, row, int(m_rows.size()) - 1);
}

// An out-of-range row is clamped. Without animation, the labels are restyled at once.
void PickerView::selectRow(int row, bool animated)
{
    if (m_rows.isEmpty())
        return;
    row = qBound(0, row, int(m_rows.size()) - 1);
    setContentOffset(QPoint(0, offsetForRow(row)), animated);
    if (!animated)
        layoutContent();
}

// While a finger holds the wheel, nothing snaps.
void PickerView::settleOnRow()
{
    if (m_rows.isEmpty() || isDragging())
        return;
    const int row = rowAtOffset(contentOffset().y());
    // A glide or a wheel turn ends anywhere: the wheel comes to rest on the nearest row.
    if (contentOffset().y() != offsetForRow(row))
        setContentOffset(QPoint(0, offsetForRow(row)), true);
}

// The tap's distance from the band centre becomes an offset. A tap on the band keeps the row; a
// tap one row lower selects the next one.
void PickerView::tapped()
{
    const int y = int(m_tap->locationIn(this).y());
    const int row = rowAtOffset(contentOffset().y() + y - bandTop() - RowHeight / 2);
    if (row >= 0)
        selectRow(row, true);
}

void PickerView::layoutContent()
{
    const int row = rowAtOffset(contentOffset().y());
    const qreal middle = contentOffset().y() + bandTop() + RowHeight / 2.0;
    for (int i = 0; i < m_labels.size(); ++i) {
        Label *label = m_labels.at(i);
        label->setGeometry(12, i * RowHeight, qMax(0, width() - 24), RowHeight);
        const bool chosen = i == row;
        label->setFont(chosen ? Fonts::boldSystem(kPickerChosenSize) : Fonts::system(kPickerRowSize));
        // Rows fade as they turn away from the band.
        const qreal away = qMin(1.0, std::abs(i * RowHeight + RowHeight / 2.0 - middle) / (height() / 2.0 + 1));
        QColor colour = chosen ? m_mark : kPickerRowColor;
        if (!chosen)
            colour.setAlphaF(1.0 - 0.65 * away);
        label->setTextColor(colour);
    }
    if (row >= 0 && row != m_selected) {
        m_selected = row;
        emit selectedRowChanged(row);
    }
}

// The insets leave exactly one row's space in the band at either end. The chosen row is read
// before the resize and put back in the band unless the user is dragging or the view is settling.
void PickerView::resizeEvent(QResizeEvent *event)
{
    const int row = selectedRow();
    const QMargins inset(0, bandTop(), 0, height() - bandTop() - RowHeight);
    setContentInset(inset);
    setContentSize(QSize(width(), int(m_rows.size()) * RowHeight));
    ScrollView::resizeEvent(event);
    if (row >= 0 && !isDragging() && !isSettling())
        setContentOffset(QPoint(0, offsetForRow(row)));
}

void PickerView::wheelEvent(QWheelEvent *event)
{
    if (m_rows.isEmpty())
        return;
    event->accept();
    // Each event moves one row whatever its size. A positive delta, which is scrolling up, goes to
    // the previous row.
    const int notch = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    if (notch != 0)
        selectRow(selectedRow() + (notch > 0 ? -1 : 1), true);
}

void PickerView::paintEvent(QPaintEvent *event)
{
    // The hairlines are painted after the base view, so they sit over the rows.
    ScrollView::paintEvent(event);
    QPainter p(this);
    const QRect b = band();
    p.fillRect(QRect(0, b.top(), width(), 1), kPickerHairline);
    p.fillRect(QRect(0, b.bottom(), width(), 1), kPickerHairline);
}
