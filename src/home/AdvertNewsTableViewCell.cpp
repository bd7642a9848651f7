#include "home/AdvertNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"

#include <cmath>

using namespace RowCellParts;

namespace {
// Space between the title's text and the square beside it.
constexpr int kAdvertTitleGap = 4;
}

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
    // The row has room for one line: a title that does not fit it shrinks a little, then is cut
    // at its tail, never at the frame's edge.
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::TruncateTail);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.8);
}

void AdvertNewsTableViewCell::setAdvertItemFrame(std::shared_ptr<AdvertNewsItemFrame> frame)
{
    m_frame = std::move(frame);
    if (!m_frame)
        return;
    const auto &item = m_frame->newsItemModel();

    placeText(m_titleLabel, m_frame->titleLabelF(), cutTitle(item ? item->title : std::nullopt, 17));
    // The square and the tag lie at the right of the title's frame: its text ends before them.
    const int covered = int(std::ceil(m_frame->titleLabelF().right() - m_frame->qunliImgViewF().left()));
    m_titleLabel->setContentsMargins(0, 0, qMax(0, covered + kAdvertTitleGap), 0);

    placeText(m_tagLabel, m_frame->tagLabelF(), QStringLiteral("推广"));

    place(m_newsBigPictureView, m_frame->newsBigPictureViewF());
    showPicture(m_newsBigPictureView, item, rowPictureUrl(item.get()), QStringLiteral("bigplaceholder"));

    placeLine(m_lineImageView, m_frame->lineImageViewF());

    // The square shows the rows' rule picture, stretched over it: a plain square of the rule's grey.
    place(m_qunyiView, m_frame->qunliImgViewF());
    m_qunyiView->setImage(Images::named(QStringLiteral("bor_a1")));
}
