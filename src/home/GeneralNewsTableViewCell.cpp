#include "home/GeneralNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"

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
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::TruncateTail);
}

void GeneralNewsTableViewCell::setNewsItemFrame(std::shared_ptr<IndexNewsItemFrame> frame)
{
    m_frame = std::move(frame);
    if (!m_frame)
        return;
    const auto &item = m_frame->newsItemModel();

    place(m_newsIconView, m_frame->newsIconViewF());
    showPicture(m_newsIconView, item, rowPictureUrl(item.get()), QStringLiteral("liebiaoplaceholder"));

    place(m_titleLabel, m_frame->titleLabelF());
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLabel->setText(item ? item->title.value_or(QString()) : QString());

    place(m_sourceLabel, m_frame->sourceLabelF());
    m_sourceLabel->setText(item ? item->ClassCn.value_or(QString()) : QString());

    fillViewCount(item.get(), m_timeLabel, m_yueImageView, m_frame->timeLabelF(), m_frame->yueImageViewF());

    place(m_tagLabel, m_frame->tagLabelF());
    m_tagLabel->setText(item ? item->biaoqian.value_or(QString()) : QString());

    place(m_lineImageView, m_frame->lineImageViewF());
    m_lineImageView->setImage(Images::named(QStringLiteral("bor_a1")));
}
