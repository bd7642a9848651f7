#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/IndexNewsItemModel.h"

#include <QRectF>

#include <memory>

// Standard row: picture at the left, two-line title, source, optional tag and the view count.
class IndexNewsItemFrame : public BaseNewsItemFrame
{
public:
    // Stores the item and computes every rectangle; no item gives the no-tag geometry.
    void setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics);
    const std::shared_ptr<IndexNewsItemModel> &newsItemModel() const { return m_item; }

    void setNewsItemType(qint32 type) { m_newsItemType = type; }
    qint32 newsItemType() const { return m_newsItemType; }

    QRectF newsIconViewF() const { return m_newsIconViewF; }
    QRectF titleLabelF() const { return m_titleLabelF; }
    QRectF sourceLabelF() const { return m_sourceLabelF; }
    QRectF tagLabelF() const { return m_tagLabelF; }
    QRectF timeLabelF() const { return m_timeLabelF; }
    QRectF yueImageViewF() const { return m_yueImageViewF; }
    QRectF lineImageViewF() const { return m_lineImageViewF; }
    double cellHeight() const override { return m_cellHeight; }

private:
    std::shared_ptr<IndexNewsItemModel> m_item;
    QRectF m_newsIconViewF, m_titleLabelF, m_sourceLabelF, m_tagLabelF, m_timeLabelF, m_yueImageViewF,
        m_lineImageViewF;
    double m_cellHeight = 0;
    qint32 m_newsItemType = 0;
};
