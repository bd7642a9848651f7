/*
 * Makes and fills the standard news row with a tag. A cell is reused from the table or made, and
 * its widgets are set up once in the constructor. setNewsItemFrame then places the picture, title,
 * source, view count, tag and separator line at the rects its IndexNewsItemFrame computed.
 */
#include "home/GeneralNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"

using namespace RowCellParts;

GeneralNewsTableViewCell *GeneralNewsTableViewCell::cellWithTableView(TableView *table)
{
    return dequeueOrMake<GeneralNewsTableViewCell>(table, identifier());
}

GeneralNewsTableViewCell::GeneralNewsTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : BaseTableViewCell(reuseIdentifier, parent)
    , m_newsIconView(pictureView(contentView()))
    , m_titleLabel(label(contentView(), 15))
    , m_sourceLabel(greyLabel(contentView(), 11, Qt::AlignLeft))
    , m_tagLabel(RowCellParts::tagLabel(contentView()))
    , m_timeLabel(greyLabel(contentView(), 10, Qt::AlignLeft))
    , m_yueImageView(pictureView(contentView()))
    , m_lineImageView(pictureView(contentView()))
{
    // The title may take two lines and shrinks its font to fit before the tail is cut off.
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::TruncateTail);
}

void GeneralNewsTableViewCell::setNewsItemFrame(std::shared_ptr<IndexNewsItemFrame> frame)
{
    m_frame = std::move(frame);
    // With no frame the widgets keep whatever the cell showed before.
    if (!m_frame)
        return;
    const auto &item = m_frame->newsItemModel();

    fillStandardRow(*m_frame, m_newsIconView, m_titleLabel, m_sourceLabel);

    fillViewCount(item.get(), m_timeLabel, m_yueImageView, m_frame->timeLabelF(), m_frame->yueImageViewF());

    // An item that is missing or has no biaoqian passes nullopt, so placeText gets no tag text.
    placeText(m_tagLabel, m_frame->tagLabelF(), item ? item->biaoqian : std::nullopt);

    placeLine(m_lineImageView, m_frame->lineImageViewF());
}
