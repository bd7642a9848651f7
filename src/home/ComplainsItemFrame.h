#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/ComplainsItemModel.h"

#include <QRectF>

#include <memory>

// Complaint row: optional picture at the left, the title beside it (or across the row without a
// picture) and the publication time at the right.
class ComplainsItemFrame : public BaseNewsItemFrame
{
public:
    void setComplainsItemModel(std::shared_ptr<ComplainsItemModel> item, const RowMetrics &metrics);
    const std::shared_ptr<ComplainsItemModel> &complainsItemModel() const { return m_item; }
    bool hasPicture() const { return m_item && m_item->isPic == 1; }

    void setNewsItemType(qint32 type) { m_newsItemType = type; }
    qint32 newsItemType() const { return m_newsItemType; }

    QRectF complainsIconViewF() const { return m_complainsIconViewF; }
    QRectF titleLabelF() const { return m_titleLabelF; }
    QRectF timeLabelF() const { return m_timeLabelF; }
    QRectF lineImageViewF() const { return m_lineImageViewF; }
    double cellHeight() const override { return m_cellHeight; }

private:
    std::shared_ptr<ComplainsItemModel> m_item;
    QRectF m_complainsIconViewF, m_titleLabelF, m_timeLabelF, m_lineImageViewF;
    double m_cellHeight = 0;
    qint32 m_newsItemType = 0;
};
