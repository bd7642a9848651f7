/*
 * Computes the fixed frames and height of a complaint row from its model and the screen width.
 */
#include "home/ComplainsItemFrame.h"

void ComplainsItemFrame::setComplainsItemModel(std::shared_ptr<ComplainsItemModel> item, const RowMetrics &metrics)
{
    m_item = std::move(item);
    const double w = metrics.screenWidth;

    m_complainsIconViewF = QRectF(10, 10, 90, 66);
    m_titleLabelF = hasPicture() ? QRectF(110, 10, 202, 36) : QRectF(10, 20, 300, 36);
    m_timeLabelF = QRectF(w - 55, 65, 80, 15);
    m_lineImageViewF = QRectF(10, m_timeLabelF.bottom() + 10, 300, 0.5);
    // The row ends at the rule: the time's bottom is 80, the rule sits at 90, so the height is
    // 90.5.
    m_cellHeight = m_lineImageViewF.bottom();
}
