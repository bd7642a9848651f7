/*
 * Builds the big-picture row's fixed rects. The title sits over a 300 × 120 picture, followed by
 * the source and view-count line and then the separator; the row height is the separator's bottom.
 */
#include "home/BigPictureNewsItemFrame.h"

void BigPictureNewsItemFrame::setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics)
{
    m_item = std::move(item);
    const double w = metrics.screenWidth;
    const double iw = metrics.viewIcon.width();
    const double ih = metrics.viewIcon.height();

    // Worked example: picture y 35..155, source and time y 160..175, icon at y 163, separator at y
    // 185, so the row height is 185.5 whatever the width.
    m_titleLabelF = QRectF(10, 10, 320, 20);
    m_newsBigPictureViewF = QRectF(10, m_titleLabelF.bottom() + 5, 300, 120);
    m_sourceLabelF = QRectF(10, m_newsBigPictureViewF.bottom() + 5, 80, 15);
    m_timeLabelF = QRectF(w - 48 + iw, m_sourceLabelF.y(), 40, 15);
    m_yueImageViewF = QRectF(w - 52, m_newsBigPictureViewF.bottom() + 8, iw, ih);
    m_lineImageViewF = QRectF(10, m_timeLabelF.bottom() + 10, 300, 0.5);
    m_cellHeight = m_lineImageViewF.bottom();
}
