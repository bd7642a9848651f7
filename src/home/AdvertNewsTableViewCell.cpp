#include "home/AdvertNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"

using namespace RowCellParts;

AdvertNewsTableViewCell *AdvertNewsTableViewCell::cellWithTableView(TableView *table)
{
    return dequeueOrMake<AdvertNewsTableViewCell>(table, identifier());
}

AdvertNewsTableViewCell::AdvertNewsTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : BaseTableViewCell(reuseIdentifier, parent)
    , m_titleLabel(label(contentView(), 15))
    , m_tagLabel(RowCellParts::tagLabel(contentView()))
    , m_newsBigPictureView(pictureView(contentView()))
    , m_qunyiView(pictureView(contentView()))
    , m_lineImageView(pictureView(contentView()))
{
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::WordWrap);
}

void AdvertNewsTableViewCell::setAdvertItemFrame(std::shared_ptr<AdvertNewsItemFrame> frame)
{
    m_frame = std::move(frame);
    if (!m_frame)
        return;
    const auto &item = m_frame->newsItemModel();

    placeText(m_titleLabel, m_frame->titleLabelF(), cutTitle(item ? item->title : std::nullopt, 17));

    placeText(m_tagLabel, m_frame->tagLabelF(), QStringLiteral("推广"));

    place(m_newsBigPictureView, m_frame->newsBigPictureViewF());
    showPicture(m_newsBigPictureView, item, rowPictureUrl(item.get()), QStringLiteral("bigplaceholder"));

    placeLine(m_lineImageView, m_frame->lineImageViewF());

    place(m_qunyiView, m_frame->qunliImgViewF());
    m_qunyiView->setImage(Images::named(QStringLiteral("bor_a1")));
}
