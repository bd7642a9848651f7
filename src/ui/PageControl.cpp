/*
 * Draws the page dots and keeps their numbers in range. Both setters clamp: the count never falls
 * below zero, and the current page stays between 0 and the last page (0 when there are none). Each
 * change schedules a repaint. Mouse events pass through the widget to whatever lies beneath it.
 */
#include "ui/PageControl.h"

#include <QPainter>

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = qMax(0, pages);
    // A smaller count pulls the current page back inside it. For example, 5 pages with page 4
    // current, cut to 3 pages, leave page 2 current.
    m_current = qBound(0, m_current, qMax(0, m_pages - 1));
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = qBound(0, page, qMax(0, m_pages - 1));
    update();
}

void PageControl::paintEvent(QPaintEvent *)
{
    // With no pages, nothing is painted at all.
    if (m_pages <= 0)
        return;
    constexpr int dot = 7, gap = 9;
    // The dots are centred as one run. For example, 3 pages take 3*7 + 2*9 = 39 points, so in a
    // 100-point-wide control the first dot starts at x 30.
    const int total = m_pages * dot + (m_pages - 1) * gap;
    int x = (width() - total) / 2;
    const int y = (height() - dot) / 2;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Each step moves on by a dot and a gap; only the dot at m_current gets the current tint.
    for (int i = 0; i < m_pages; ++i, x += dot + gap) {
        p.setBrush(i == m_current ? m_currentTint : m_tint);
        p.drawEllipse(QRect(x, y, dot, dot));
    }
}
