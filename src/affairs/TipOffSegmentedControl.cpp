/*
 * Draws a row of equal-width text segments with one selected, using the tint for the border, the
 * dividers, the selected fill and the other titles. The selection changes on a left-button release
 * over a different segment, or through chooseSegmentByKey, and each such change emits
 * valueChanged. setSelectedSegmentIndex changes it without a signal. Every change calls
 * nameSegments with the titles and the new index, then update.
 */
#include "affairs/TipOffSegmentedControl.h"

#include "platform/desktop/SegmentKeys.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// Room on each side of the widest title, as the phone's control leaves it.
constexpr int kTipSegmentPadding = 14;
}

TipOffSegmentedControl::TipOffSegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_titles(titles)
    , m_font(font())
    , m_selectedFont(font())
{
    setProperty("qiyu_control", true); // takes its own presses
    setFocusPolicy(Qt::TabFocus); // one stop of the keyboard's Tab
    nameSegments(this, m_titles, m_selected);
}

void TipOffSegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range is ignored, and the selection stays as it was.
    if (index < 0 || index >= m_titles.size())
        return;
    m_selected = index;
    nameSegments(this, m_titles, m_selected);
    update();
}

void TipOffSegmentedControl::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void TipOffSegmentedControl::setTitleFonts(const QFont &normal, const QFont &selected)
{
    m_font = normal;
    m_selectedFont = selected;
    update();
}

void TipOffSegmentedControl::sizeToFit()
{
    // Titles are measured in both fonts, so each segment fits its title whether selected or not.
    qreal widest = 0;
    for (const QString &title : std::as_const(m_titles))
        widest = std::max({widest, QFontMetricsF(m_font).horizontalAdvance(title),
                           QFontMetricsF(m_selectedFont).horizontalAdvance(title)});
    // For a widest title of 52.3 points, each segment is 53 + 28 = 81, so three titles give a
    // width of 243. With no titles, a single 28-point segment is used.
    const int segment = int(std::ceil(widest)) + 2 * kTipSegmentPadding;
    resize(segment * int(qMax<qsizetype>(1, m_titles.size())), height());
}

QRect TipOffSegmentedControl::segmentRect(int index) const
{
    // n is at least 1, so an empty list does not divide by zero.
    const int n = int(qMax<qsizetype>(1, m_titles.size()));
    // Edges come from integer division: a width of 100 over 3 gives 0–33, 33–66 and 66–100, so
    // every column belongs to exactly one segment.
    const int left = width() * index / n;
    const int right = width() * (index + 1) / n;
    return QRect(left, 0, right - left, height());
}

void TipOffSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRect r = segmentRect(i);
        const bool selected = i == m_selected;
        // The selected segment is filled with the tint and titled in white; the others are titled
        // in the tint.
        if (selected)
            p.fillRect(r, m_tint);
        p.setPen(selected ? QColor(Qt::white) : m_tint);
        p.setFont(selected ? m_selectedFont : m_font);
        p.drawText(r, Qt::AlignCenter, m_titles.at(i));
        // A 1-point divider runs down the left edge of every segment but the first.
        if (i > 0)
            p.fillRect(QRect(r.left(), 0, 1, height()), m_tint);
    }
    p.setPen(QPen(m_tint, 1));
    p.setBrush(Qt::NoBrush);
    // Insetting by half a point keeps the 1-point border inside the widget.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TipOffSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes Qt deliver the matching release to this widget.
    event->accept();
}

void TipOffSegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget, or from another button, does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    for (int i = 0; i < m_titles.size(); ++i) {
        // A release on the segment already selected changes nothing and emits no signal.
        if (segmentRect(i).contains(event->position().toPoint()) && i != m_selected) {
            m_selected = i;
            nameSegments(this, m_titles, m_selected);
            update();
            emit valueChanged(i);
            return;
        }
    }
}

void TipOffSegmentedControl::keyPressEvent(QKeyEvent *event)
{
    const auto choose = [this](int to) {
        m_selected = to;
        nameSegments(this, m_titles, m_selected);
        update();
        emit valueChanged(to);
    };
    // Keys that chooseSegmentByKey does not handle go to the base handler.
    if (!chooseSegmentByKey(event, m_selected, int(m_titles.size()), choose))
        QWidget::keyPressEvent(event);
}
