/*
 * Builds the fixed rects of a photo-set row from the screen width and the view-count icon size.
 * Title, thumbnail strip, info line and separator are stacked top to bottom, and the row height is
 * the separator's bottom. Only the right-hand items depend on the width, so every row is equally
 * high.
 */
#include "home/AtlasNewsItemFrame.h"

// Worked example: title 10..30, thumbnails y 35..105 at x 10, 112 and 214 (98 wide, 4 apart), info
// line y 110..125, separator at y 135, so m_cellHeight is 135.5 for any width.
void AtlasNewsItemFrame::setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics)
{
    m_item = std::move(item);
    const double w = metrics.screenWidth;
    const double iw = metrics.viewIcon.width();
    const double ih = metrics.viewIcon.height();

    m_titleLabelF = QRectF(10, 10, 320, 20);
    const double thumbY = m_titleLabelF.bottom() + 5;
    m_atlasIconViewOneF = QRectF(10, thumbY, 98, 70);
    m_atlasIconViewTwoF = QRectF(m_atlasIconViewOneF.right() + 4, thumbY, 98, 70);
    m_atlasIconViewThreeF = QRectF(m_atlasIconViewTwoF.right() + 4, thumbY, 98, 70);
    const double lineY = m_atlasIconViewThreeF.bottom() + 5;
    m_sourceLabelF = QRectF(10, lineY, 80, 15);
    m_atlasNumLabelF = QRectF(w - 100, lineY, 25, 15);
    m_atlasTagIconViewF = QRectF(w - 75, lineY, 13, 11);
    // The view count starts iw to the right of w − 48, so a wider icon pushes the count further
    // right.
    m_timeLabelF = QRectF(w - 48 + iw, lineY, 40, 15);
    // The icon sits 3 below the info line's top (105 + 8 = 113), beside the view count.
    m_yueImageViewF = QRectF(w - 52, m_atlasIconViewThreeF.bottom() + 8, iw, ih);
    m_lineImageViewF = QRectF(10, m_timeLabelF.bottom() + 10, 300, 0.5);
    m_cellHeight = m_lineImageViewF.bottom();
}
