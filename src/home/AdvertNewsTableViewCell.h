/*
 * Declares the advert row cell, which keeps a shared AdvertNewsItemFrame and five widgets: a title
 * label, a tag label, a wide picture view and the image views named qunyiView and lineImageView.
 * Its reuse pool is named "advertPictureNewsCell", and the constructor uses that name when none is
 * given.
 */
#pragma once

#include "home/AdvertNewsItemFrame.h"
#include "home/BaseTableViewCell.h"

class FittedLabel;
class ImageView;

// Advert row: title with the "推广" tag over the wide picture.
class AdvertNewsTableViewCell : public BaseTableViewCell
{
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("advertPictureNewsCell"); }
    static AdvertNewsTableViewCell *cellWithTableView(TableView *table);

    explicit AdvertNewsTableViewCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);

    // Keeps the frame in m_frame; advertItemFrame() returns that same shared pointer.
    void setAdvertItemFrame(std::shared_ptr<AdvertNewsItemFrame> frame);
    const std::shared_ptr<AdvertNewsItemFrame> &advertItemFrame() const { return m_frame; }

    FittedLabel *titleLabel() const { return m_titleLabel; }
    FittedLabel *tagLabel() const { return m_tagLabel; }
    ImageView *newsBigPictureView() const { return m_newsBigPictureView; }
    ImageView *qunyiView() const { return m_qunyiView; }
    ImageView *lineImageView() const { return m_lineImageView; }

private:
    std::shared_ptr<AdvertNewsItemFrame> m_frame;
    FittedLabel *m_titleLabel;
    FittedLabel *m_tagLabel;
    ImageView *m_newsBigPictureView;
    ImageView *m_qunyiView;
    ImageView *m_lineImageView;
};
