/*
 * Lays out the advert row's fixed frames from the screen width.
 */
#include "home/AdvertNewsItemFrame.h"

void AdvertNewsItemFrame::setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics)
{
    m_item = std::move(item);
    const double w = metrics.screenWidth;

    m_titleLabelF = QRectF(10, 10, w - 40, 20);
    m_tagLabelF = QRectF(w - 30, 14, 20, 12);
    m_qunliImgViewF = QRectF(w - 60, 14, 20, 20);
    m_newsBigPictureViewF = QRectF(10, m_titleLabelF.bottom() + 5, 300, 120);
    m_lineImageViewF = QRectF(10, m_newsBigPictureViewF.bottom() + 5, 300, 0.5);
    // Height stops at the rule and never depends on width: title bottom 30, picture 35 to 155,
    // rule 160, so 160.5.
    m_cellHeight = m_lineImageViewF.bottom();
}
