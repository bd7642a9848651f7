/*
 * Declares the big-picture row cell. It keeps a shared BigPictureNewsItemFrame and the six widgets
 * that setBigPictureItemFrame places from it.
 */
#pragma once

#include "home/BaseTableViewCell.h"
#include "home/BigPictureNewsItemFrame.h"

class FittedLabel;
class ImageView;

// Big-picture row.
class BigPictureNewsTableViewCell : public BaseTableViewCell
{
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("bigPictureNewsCell"); }
    static BigPictureNewsTableViewCell *cellWithTableView(TableView *table);

    explicit BigPictureNewsTableViewCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);

    // The frame is kept in m_frame and returned unchanged by bigPictureItemFrame().
    void setBigPictureItemFrame(std::shared_ptr<BigPictureNewsItemFrame> frame);
    const std::shared_ptr<BigPictureNewsItemFrame> &bigPictureItemFrame() const { return m_frame; }

    FittedLabel *titleLabel() const { return m_titleLabel; }
    ImageView *newsBigPictureView() const { return m_newsBigPictureView; }
    FittedLabel *sourceLabel() const { return m_sourceLabel; }
    FittedLabel *timeLabel() const { return m_timeLabel; }
    ImageView *yueImageView() const { return m_yueImageView; }
    ImageView *lineImageView() const { return m_lineImageView; }

private:
    // Shared ownership: the list and the cell may both hold the same frame.
    std::shared_ptr<BigPictureNewsItemFrame> m_frame;
    FittedLabel *m_titleLabel;
    ImageView *m_newsBigPictureView;
    FittedLabel *m_sourceLabel;
    FittedLabel *m_timeLabel;
    ImageView *m_yueImageView;
    ImageView *m_lineImageView;
};
