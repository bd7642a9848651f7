#pragma once

#include "home/BaseNewsItemFrame.h"
#include "net/models/PoliticsItem.h"

#include <QRectF>
#include <QSizeF>

#include <memory>

// The layout of one board row, computed once when the item is set: picture at the left (rows
// of items with pictures), title beside it or across the row, then category, place and view
// count on the bottom line, above a separator. Every row is 88.5 points high. The place text is
// at most 80 points wide and ends before the view count.
class TipOffItemFrame : public BaseNewsItemFrame
{
public:
    // What the layout takes from its surroundings: the screen width and the natural sizes of
    // the place icon "weizhi" and the view-count icon "liulan".
    struct Metrics
    {
        double screenWidth = 320;
        QSizeF placeIcon;
        QSizeF viewIcon;

        // The phone screen's width and the shipped icons (main thread: reads pictures).
        static Metrics current();
    };

    // The room between the end of the place text and the view count's eye.
    static constexpr double PlaceGap = 4;

    void setPoliticsItemModel(std::shared_ptr<PoliticsItem> item, const Metrics &metrics);
    const std::shared_ptr<PoliticsItem> &politicsItemModel() const { return m_item; }
    // The item has at least one picture: the row with the picture.
    bool hasPictures() const { return m_item && !m_item->imgs.isEmpty(); }

    void setNewsItemType(qint32 type) { m_newsItemType = type; }
    qint32 newsItemType() const { return m_newsItemType; }

    QRectF complainsIconViewF() const { return m_complainsIconViewF; }
    QRectF titleLabelF() const { return m_titleLabelF; }
    QRectF sourceLabelF() const { return m_sourceLabelF; }
    QRectF locationIconF() const { return m_locationIconF; }
    QRectF locationF() const { return m_locationF; }
    QRectF viewsIconF() const { return m_viewsIconF; }
    QRectF viewsF() const { return m_viewsF; }
    QRectF lineImageViewF() const { return m_lineImageViewF; }
    double cellHeight() const override { return m_cellHeight; }

private:
    std::shared_ptr<PoliticsItem> m_item;
    QRectF m_complainsIconViewF, m_titleLabelF, m_sourceLabelF, m_locationIconF, m_locationF, m_viewsIconF, m_viewsF,
        m_lineImageViewF;
    double m_cellHeight = 0;
    qint32 m_newsItemType = 0;
};
