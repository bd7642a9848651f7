/*
 * Declares the photo-set row cell. It keeps a shared AtlasNewsItemFrame, and the three thumbnails
 * live in one array. The One/Two/Three getters expose slots 0, 1 and 2 of that array.
 */
#pragma once

#include "home/AtlasNewsItemFrame.h"
#include "home/BaseTableViewCell.h"

class FittedLabel;
class ImageView;

// Photo-set row: the first three pictures of the set and its picture count.
class AtlasNewsTableViewCell : public BaseTableViewCell
{
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("atlasNewsCell"); }
    static AtlasNewsTableViewCell *cellWithTableView(TableView *table);

    explicit AtlasNewsTableViewCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);

    // The cell keeps the frame it is given, and atlasNewsItemFrame() returns it.
    void setAtlasNewsItemFrame(std::shared_ptr<AtlasNewsItemFrame> frame);
    const std::shared_ptr<AtlasNewsItemFrame> &atlasNewsItemFrame() const { return m_frame; }

    FittedLabel *titleLabel() const { return m_titleLabel; }
    ImageView *atlasIconViewOne() const { return m_atlasIconViews[0]; }
    ImageView *atlasIconViewTwo() const { return m_atlasIconViews[1]; }
    ImageView *atlasIconViewThree() const { return m_atlasIconViews[2]; }
    FittedLabel *sourceLabel() const { return m_sourceLabel; }
    FittedLabel *atlasNumLabel() const { return m_atlasNumLabel; }
    ImageView *atlasTagIconView() const { return m_atlasTagIconView; }
    FittedLabel *timeLabel() const { return m_timeLabel; }
    ImageView *yueImageView() const { return m_yueImageView; }
    ImageView *lineImageView() const { return m_lineImageView; }

private:
    std::shared_ptr<AtlasNewsItemFrame> m_frame;
    FittedLabel *m_titleLabel;
    // Filled in order from the frame's first, second and third thumbnail rects.
    ImageView *m_atlasIconViews[3];
    FittedLabel *m_sourceLabel;
    FittedLabel *m_atlasNumLabel;
    ImageView *m_atlasTagIconView;
    FittedLabel *m_timeLabel;
    ImageView *m_yueImageView;
    ImageView *m_lineImageView;
};
