/*
 * Holds the big-picture row's layout. setNewsItemModel stores the item and computes all six rects
 * and the height together, and the cell reads them back through the getters.
 */
#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/IndexNewsItemModel.h"

#include <QRectF>

#include <memory>

// Big-picture row: one-line title over a wide picture, then source and view count.
class BigPictureNewsItemFrame : public BaseNewsItemFrame
{
public:
    // Must be called before the rects are read; until then all of them are empty.
    void setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics);
    const std::shared_ptr<IndexNewsItemModel> &newsItemModel() const { return m_item; }

    // Stored only; the layout ignores it.
    void setNewsItemType(qint32 type) { m_newsItemType = type; }
    qint32 newsItemType() const { return m_newsItemType; }

    QRectF titleLabelF() const { return m_titleLabelF; }
    QRectF newsBigPictureViewF() const { return m_newsBigPictureViewF; }
    QRectF sourceLabelF() const { return m_sourceLabelF; }
    QRectF timeLabelF() const { return m_timeLabelF; }
    QRectF yueImageViewF() const { return m_yueImageViewF; }
    QRectF lineImageViewF() const { return m_lineImageViewF; }
    // The separator's bottom, 185.5 after a layout, and 0 before one.
    double cellHeight() const override { return m_cellHeight; }

private:
    std::shared_ptr<IndexNewsItemModel> m_item;
    QRectF m_titleLabelF, m_newsBigPictureViewF, m_sourceLabelF, m_timeLabelF, m_yueImageViewF, m_lineImageViewF;
    double m_cellHeight = 0;
    qint32 m_newsItemType = 0;
};
