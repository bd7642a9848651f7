/*
 * Lays out the standard row for the given item and screen metrics. The left picture, title and
 * source have fixed frames. The time label and view icon are placed from the right edge and move
 * further left when the item has a tag. The row height is the bottom of the hairline under the
 * time.
 */
#include "home/IndexNewsItemFrame.h"

void IndexNewsItemFrame::setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics)
{
    m_item = std::move(item);
    const double w = metrics.screenWidth;
    const double iw = metrics.viewIcon.width();
    const double ih = metrics.viewIcon.height();

    m_newsIconViewF = QRectF(10, 10, 90, 66);
    m_titleLabelF = QRectF(110, 10, 202, 36);
    m_sourceLabelF = QRectF(110, 65, 80, 15);
    // A null item, a missing tag or an empty tag all take the no-tag geometry, and the tag frame
    // is left empty. With w = 320 and an icon 12 wide, a tagged row puts the tag at x 290, the
    // time at 247 and the icon at 233; an untagged row puts the time at 282 and the icon at 268.
    const bool hasTag = m_item && !m_item->biaoqian.value_or(QString()).isEmpty();
    if (hasTag) {
        m_tagLabelF = QRectF(w - 30, 65.5, 20, 12);
        m_timeLabelF = QRectF(w - 85 + iw, 65, 40, 15);
        m_yueImageViewF = QRectF(w - 87, 68, iw, ih);
    } else {
        m_tagLabelF = QRectF();
        m_timeLabelF = QRectF(w - 50 + iw, 65, 40, 15);
        m_yueImageViewF = QRectF(w - 52, 68, iw, ih);
    }
    // The time label always ends at y 80, so the line sits at 90, and every row is 90.5 high
    // whatever the item.
    m_lineImageViewF = QRectF(10, m_timeLabelF.bottom() + 10, 300, 0.5);
    m_cellHeight = m_lineImageViewF.bottom();
}
