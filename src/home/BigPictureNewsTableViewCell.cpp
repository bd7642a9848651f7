/*
 * Fills a big-picture row from its frame. The widgets are built once in the constructor, and each
 * setBigPictureItemFrame places every widget again and sets its content, so a reused cell shows
 * only the new item.
 */
#include "home/BigPictureNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"

using namespace RowCellParts;

BigPictureNewsTableViewCell *BigPictureNewsTableViewCell::cellWithTableView(TableView *table)
{
    // Reuses a pooled "bigPictureNewsCell" when the table has one; otherwise it makes a new cell.
    return dequeueOrMake<BigPictureNewsTableViewCell>(table, identifier());
}

BigPictureNewsTableViewCell::BigPictureNewsTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : BaseTableViewCell(reuseIdentifier, parent)
    , m_titleLabel(label(contentView(), 15))
    , m_newsBigPictureView(pictureView(contentView()))
    , m_sourceLabel(greyLabel(contentView(), 11, Qt::AlignLeft))
    , m_timeLabel(greyLabel(contentView(), 10, Qt::AlignLeft))
    , m_yueImageView(pictureView(contentView()))
    , m_lineImageView(pictureView(contentView()))
{
    m_titleLabel->setNumberOfLines(1);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::WordWrap);
}

void BigPictureNewsTableViewCell::setBigPictureItemFrame(std::shared_ptr<BigPictureNewsItemFrame> frame)
{
    // With a null frame the cell returns early and keeps its previous content.
    m_frame = std::move(frame);
    if (!m_frame)
        return;
    const auto &item = m_frame->newsItemModel();

    // The title is limited to one line and passed through cutTitle with a limit of 20.
    placeText(m_titleLabel, m_frame->titleLabelF(), cutTitle(item ? item->title : std::nullopt, 20));

    place(m_newsBigPictureView, m_frame->newsBigPictureViewF());
    // Without an item, or without BigPic, the URL is empty and "bigplaceholder" is the fallback
    // picture.
    showPicture(m_newsBigPictureView, item, item ? item->BigPic.value_or(QString()) : QString(),
                QStringLiteral("bigplaceholder"));

    placeText(m_sourceLabel, m_frame->sourceLabelF(), item ? item->ClassCn : std::nullopt);

    fillViewCount(item.get(), m_timeLabel, m_yueImageView, m_frame->timeLabelF(), m_frame->yueImageViewF());

    placeLine(m_lineImageView, m_frame->lineImageViewF());
}
