#pragma once

#include "affairs/TipOffItemFrame.h"
#include "home/BaseTableViewCell.h"

#include <memory>

class FittedLabel;
class ImageView;
class VerticallyAlignedLabel;

// What the two board rows share: the title, the category, place and view count with their
// icons and the separator, filled from a layout. Filling a reused cell hides the place and the
// count of its former item unless the new one has them.
class TipOffRowCell : public BaseTableViewCell
{
    Q_OBJECT
public:
    void setNewsItemFrame(std::shared_ptr<TipOffItemFrame> frame);
    const std::shared_ptr<TipOffItemFrame> &newsItemFrame() const { return m_frame; }

    VerticallyAlignedLabel *titleLabel() const { return m_titleLabel; }
    FittedLabel *sourceLabel() const { return m_sourceLabel; }
    ImageView *locationIconView() const { return m_locationIconView; }
    FittedLabel *locationLabel() const { return m_locationLabel; }
    ImageView *viewIconView() const { return m_viewIconView; }
    FittedLabel *viewCountLabel() const { return m_viewCountLabel; }
    ImageView *lineImageView() const { return m_lineImageView; }

protected:
    explicit TipOffRowCell(const QString &reuseIdentifier, QWidget *parent = nullptr);
    // The picture of the picture row; nothing here.
    virtual void fillPicture(const TipOffItemFrame &frame) { Q_UNUSED(frame); }

private:
    std::shared_ptr<TipOffItemFrame> m_frame;
    VerticallyAlignedLabel *m_titleLabel;
    FittedLabel *m_sourceLabel;
    ImageView *m_locationIconView;
    FittedLabel *m_locationLabel;
    ImageView *m_viewIconView;
    FittedLabel *m_viewCountLabel;
    ImageView *m_lineImageView;
};
