/*
 * Computes every rectangle of a board row once, when the item is set, from the screen width and
 * two icon sizes; the cells then only read the stored rectangles. Metrics::current gathers those
 * inputs.
 */
#include "affairs/TipOffItemFrame.h"
#include "platform/widgets/Images.h"

#include "affairs/TipOffPictures.h"
#include "home/RowMetrics.h"
#include "platform/widgets/Screen.h"

TipOffItemFrame::Metrics TipOffItemFrame::Metrics::current()
{
    return Metrics{double(Screen::width()), QSizeF(Images::pointSize(TipOffPictures::named(QStringLiteral("weizhi")))),
                   RowMetrics::viewIconSize()};
}

void TipOffItemFrame::setPoliticsItemModel(std::shared_ptr<PoliticsItem> item, const Metrics &metrics)
{
    m_item = std::move(item);
    const double w = metrics.screenWidth;
    const QSizeF place = metrics.placeIcon;
    const QSizeF views = metrics.viewIcon;

    m_complainsIconViewF = QRectF(10, 10, 90, 66);
    // Rows with pictures put the title to the right of the 90-wide picture; other rows give it the
    // full 300 points.
    m_titleLabelF = hasPictures() ? QRectF(110, 12, 202, 36) : QRectF(10, 10, 300, 36);
    m_sourceLabelF = QRectF(m_titleLabelF.x(), 63, 60, 15);
    m_locationIconF = QRectF(m_sourceLabelF.x() + 60 + 5, 65, place.width(), place.height());
    m_viewsIconF = QRectF(w - 62, 66, views.width(), views.height());
    // A long place name stops short of the view count's eye.
    const double placeX = m_locationIconF.x() + place.width() + 3;
    // The place text gets the room up to the eye, less PlaceGap, kept between 0 and 80. On 320
    // with 12-wide icons and no picture, placeX is 10 + 65 + 12 + 3 = 90 and the eye is at 258, so
    // 258 - 4 - 90 = 164, which is clamped to 80.
    m_locationF = QRectF(placeX, 61, qBound(0.0, m_viewsIconF.x() - PlaceGap - placeX, 80.0), 20);
    m_viewsF = QRectF(w - 60 + views.width(), 63, 80, 15);
    m_lineImageViewF = QRectF(10, m_viewsF.bottom() + 10, 300, 0.5);
    // The height ends at the separator's bottom: the views end at 63 + 15 = 78, the line runs from
    // 88 to 88.5, so the row is 88.5 high.
    m_cellHeight = m_lineImageViewF.bottom();
}
