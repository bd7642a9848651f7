#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/IndexNewsItemModel.h"

#include <QRectF>

#include <memory>

// Advert row: title with the "推广" tag, a square mark at the top right, the wide picture. It has
// no detail kind.
class AdvertNewsItemFrame : public BaseNewsItemFrame
{
public:
    void setNewsItemModel(std::shared_ptr<IndexNewsItemModel> item, const RowMetrics &metrics);
    const std::shared_ptr<IndexNewsItemModel> &newsItemModel() const { return m_item; }

    QRectF titleLabelF() const { return m_titleLabelF; }
    QRectF tagLabelF() const { return m_tagLabelF; }
    QRectF newsBigPictureViewF() const { return m_newsBigPictureViewF; }
    QRectF lineImageViewF() const { return m_lineImageViewF; }
    QRectF qunliImgViewF() const { return m_qunliImgViewF; }
    double cellHeight() const override { return m_cellHeight; }

private:
    std::shared_ptr<IndexNewsItemModel> m_item;
    QRectF m_titleLabelF, m_tagLabelF, m_newsBigPictureViewF, m_lineImageViewF, m_qunliImgViewF;
    double m_cellHeight = 0;
};
