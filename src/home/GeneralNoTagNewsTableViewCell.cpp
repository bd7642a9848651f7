/*
 * Fills the standard row without a tag. setNewsItemFrame first lays out the picture, title and
 * source from the frame. It then chooses what sits at the right edge: the logo mark for iswpp
 * items, otherwise the view count with its eye picture, otherwise nothing. Last it draws the
 * separator. The logo and the eye picture share one image view and one position.
 */
#include "home/GeneralNoTagNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "platform/core/TextNumbers.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"

using namespace RowCellParts;

GeneralNoTagNewsTableViewCell *GeneralNoTagNewsTableViewCell::cellWithTableView(TableView *table)
{
    return dequeueOrMake<GeneralNoTagNewsTableViewCell>(table, identifier());
}

GeneralNoTagNewsTableViewCell::GeneralNoTagNewsTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : BaseTableViewCell(reuseIdentifier, parent)
    , m_newsIconView(pictureView(contentView()))
    , m_titleLabel(label(contentView(), 15))
    , m_sourceLabel(greyLabel(contentView(), 11, Qt::AlignLeft))
    , m_timeLabel(greyLabel(contentView(), 10, Qt::AlignLeft))
    , m_yueImageView(pictureView(contentView()))
    , m_lineImageView(pictureView(contentView()))
{
}

void GeneralNoTagNewsTableViewCell::setNewsItemFrame(std::shared_ptr<IndexNewsItemFrame> frame)
{
    m_frame = std::move(frame);
    if (!m_frame)
        return;
    const auto &item = m_frame->newsItemModel();

    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::TruncateTail);
    m_titleLabel->setNumberOfLines(2);
    fillStandardRow(*m_frame, m_newsIconView, m_titleLabel, m_sourceLabel);

    // This row puts the mark or the count's icon at the right edge itself.
    const auto showMark = [this](const char *name) {
        // The rect is not taken from the frame: it is sized from the picture's device-independent
        // size and pinned 52 points left of the screen's right edge at y 68.
        const QPixmap mark = Images::named(QString::fromLatin1(name));
        place(m_yueImageView, QRectF(RowMetrics::current().screenWidth - 52, 68, mark.deviceIndependentSize().width(),
                                     mark.deviceIndependentSize().height()));
        m_yueImageView->setImage(mark);
        m_yueImageView->show();
    };
    // An item with no show value gives an empty string, which leads to the last branch unless the
    // logo applies.
    const QString shown = item ? item->show.value_or(QString()) : QString();
    // Only an iswpp whose leading integer is 1 gets the logo; the count is then hidden even when
    // show has a value.
    if (item && TextNumbers::leadingInt(item->iswpp.value_or(QString())) == 1) {
        showMark("logo");
        m_timeLabel->hide();
    } else if (!shown.isEmpty()) {
        // The count's frame comes from the IndexNewsItemFrame, while its eye picture is placed by
        // showMark.
        placeText(m_timeLabel, m_frame->timeLabelF(), shown);
        m_timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_timeLabel->setAccessibleName(QStringLiteral("浏览 ") + m_timeLabel->text()); // what the eye's number counts
        m_timeLabel->show();
        showMark("liulan");
    } else {
        // Both are hidden so that a reused cell does not keep the previous row's count or mark.
        m_timeLabel->hide();
        m_yueImageView->hide();
    }

    placeLine(m_lineImageView, m_frame->lineImageViewF());
}
