/*
 * A one-row bar of equal-width segments whose selection lives in m_selected. segmentRect splits
 * the width among the titles, and painting, hit-testing and the stripe all derive from it. A
 * change of selection, whether from setSelectedSegmentIndex, a mouse release or a key, sets
 * m_selected, calls nameSegments with the titles and the new index, and repaints. Only the user
 * paths emit valueChanged.
 */
#include "participation/LiveSegmentedControl.h"

#include "platform/desktop/SegmentKeys.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TextMeasurer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kLiveSegmentStripe(212, 44, 44);
}

LiveSegmentedControl::LiveSegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_titles(titles)
{
    // Opaque painting holds because paintEvent fills the whole rectangle white before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus); // one stop of the keyboard's Tab
    nameSegments(this, m_titles, m_selected);
}

void LiveSegmentedControl::setSelectedSegmentIndex(int index)
{
    // An out-of-range index or the current one changes nothing and emits nothing.
    if (index < 0 || index >= m_titles.size() || index == m_selected)
        return;
    m_selected = index;
    nameSegments(this, m_titles, m_selected);
    update();
}

QRect LiveSegmentedControl::segmentRect(int index) const
{
    // qMax keeps the division defined with no titles. The last segment takes the remainder: a
    // width of 100 with 3 titles gives segments 0–32, 33–65 and 66–99, the last one 34 wide.
    const int n = qMax(1, int(m_titles.size()));
    const int w = width() / n;
    return QRect(index * w, 0, index == n - 1 ? width() - index * w : w, height());
}

QRect LiveSegmentedControl::stripeRect(int index) const
{
    const QRect seg = segmentRect(index);
    const int textWidth = qCeil(TextMeasurer::width(m_titles.value(index), Fonts::boldSystem(16)));
    // The stripe is as wide as the bold title but no wider than the segment less both insets. A
    // 33-point segment caps it at 13.
    const int w = qMin(textWidth, seg.width() - 2 * TitleInset);
    return QRect(seg.center().x() - w / 2, height() - StripeHeight, w, StripeHeight);
}

void LiveSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(Fonts::boldSystem(16));
    p.setPen(Qt::black);
    for (int i = 0; i < m_titles.size(); ++i)
        p.drawText(segmentRect(i).adjusted(TitleInset, 0, -TitleInset, 0), Qt::AlignCenter, m_titles.at(i));
    if (m_selected >= 0 && m_selected < m_titles.size())
        p.fillRect(stripeRect(m_selected), kLiveSegmentStripe);
}

// Accepting the press makes the matching release come to this widget.
void LiveSegmentedControl::mousePressEvent(QMouseEvent *event) { event->accept(); }

void LiveSegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the bar cancels the tap.
    if (!rect().contains(event->position().toPoint()))
        return;
    for (int i = 0; i < m_titles.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            // Releasing on the already selected segment repaints but emits nothing.
            const bool changed = i != m_selected;
            m_selected = i;
            nameSegments(this, m_titles, m_selected);
            update();
            if (changed)
                emit valueChanged(i);
            return;
        }
    }
}

void LiveSegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // Unlike a tap, a key choice emits valueChanged every time choose is called.
    const auto choose = [this](int to) {
        m_selected = to;
        nameSegments(this, m_titles, m_selected);
        update();
        emit valueChanged(to);
    };
    // Keys that chooseSegmentByKey does not take go to the base class.
    if (!chooseSegmentByKey(event, m_selected, int(m_titles.size()), choose))
        QWidget::keyPressEvent(event);
}
