/*
 * Holds the layout of a photo-set row. setNewsItemModel stores the item and computes every rect
 * and the height at once; the cell then reads the rects through the getters. The same frame
 * instance is what the list keeps through BaseNewsItemFrame.
 */
#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/IndexNewsItemModel.h"

#include <QRectF>

#include <memory>

// Photo-set row: title, three thumbnails, then source, picture count, set mark and view count.
class AtlasNewsItemFrame : public BaseNewsItemFrame
{
public:
    // Must run before any getter is read; until then every rect is empty and cellHeight() is 0.
    void setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics);
    const std::shared_ptr<IndexNewsItemModel> &newsItemModel() const { return m_item; }

    // Only stored and returned; the layout does not read it.
    void setNewsItemType(qint32 type) { m_newsItemType = type; }
    qint32 newsItemType() const { return m_newsItemType; }

    QRectF titleLabelF() const { return m_titleLabelF; }
    QRectF atlasIconViewOneF() const { return m_atlasIconViewOneF; }
    QRectF atlasIconViewTwoF() const { return m_atlasIconViewTwoF; }
    QRectF atlasIconViewThreeF() const { return m_atlasIconViewThreeF; }
    QRectF sourceLabelF() const { return m_sourceLabelF; }
    QRectF atlasNumLabelF() const { return m_atlasNumLabelF; }
    QRectF atlasTagIconViewF() const { return m_atlasTagIconViewF; }
    QRectF timeLabelF() const { return m_timeLabelF; }
    QRectF yueImageViewF() const { return m_yueImageViewF; }
    QRectF lineImageViewF() const { return m_lineImageViewF; }
    // The bottom of the separator rect, e.g. 135.5; 0 before setNewsItemModel.
    double cellHeight() const override { return m_cellHeight; }

private:
    std::shared_ptr<IndexNewsItemModel> m_item;
    QRectF m_titleLabelF, m_atlasIconViewOneF, m_atlasIconViewTwoF, m_atlasIconViewThreeF, m_sourceLabelF,
        m_atlasNumLabelF, m_atlasTagIconViewF, m_timeLabelF, m_yueImageViewF, m_lineImageViewF;
    // Zero until the first layout, so a row asked for its height too early gets no space.
    double m_cellHeight = 0;
    qint32 m_newsItemType = 0;
};
