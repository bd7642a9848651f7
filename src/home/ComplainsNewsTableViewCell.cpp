/*
 * Builds and fills complaint rows. The table hands out a cell by the frame's picture kind, and the
 * constructor makes the picture, title, time and rule views. setComplainsItemFrame then places
 * those views at the frame's rectangles and sets their content.
 */
#include "home/ComplainsNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "home/RowPictures.h"
#include "platform/core/TextNumbers.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "utils/DateHelpers.h"

using namespace RowCellParts;

ComplainsNewsTableViewCell *ComplainsNewsTableViewCell::cellWithTableView(TableView *table,
                                                                          const ComplainsItemFrame &frame)
{
    // Rows with a picture and rows without one are dequeued under separate identifiers.
    return dequeueOrMake<ComplainsNewsTableViewCell>(table, frame.hasPicture() ? imageIdentifier()
                                                                               : notImageIdentifier());
}

ComplainsNewsTableViewCell::ComplainsNewsTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : BaseTableViewCell(reuseIdentifier, parent)
    , m_complainsIconView(pictureView(contentView()))
    , m_titleLabel(label(contentView(), 15))
    , m_timeLabel(greyLabel(contentView(), 10, Qt::AlignLeft))
    , m_lineImageView(pictureView(contentView()))
{
    // Titles take two lines, wrapped at words, with two points between lines.
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::WordWrap);
    m_titleLabel->setLineSpacing(2);
}

void ComplainsNewsTableViewCell::setComplainsItemFrame(std::shared_ptr<ComplainsItemFrame> frame)
{
    m_frame = std::move(frame);
    // A null frame leaves the cell's views as they were.
    if (!m_frame)
        return;
    const auto &item = m_frame->complainsItemModel();

    // Only picture rows place and load the icon. A missing picture URL is passed as an empty
    // string, with the placeholder image alongside.
    if (m_frame->hasPicture()) {
        place(m_complainsIconView, m_frame->complainsIconViewF());
        RowPictures::current().show(m_complainsIconView, item->pic.value_or(QString()),
                                    Images::named(QStringLiteral("liebiaoplaceholder")), {});
    }

    placeText(m_titleLabel, m_frame->titleLabelF(), item ? item->title : std::nullopt);

    // The publication time as the lists show times: "刚刚", "5分钟前", ..., then "MM月dd日".
    place(m_timeLabel, m_frame->timeLabelF());
    // publishTime holds epoch seconds as text, and leadingInt reads its leading number. A missing
    // model or an empty time leaves the label blank.
    const QString seconds = item ? item->publishTime.value_or(QString()) : QString();
    m_timeLabel->setText(seconds.isEmpty()
                             ? QString()
                             : DateCommon::stringTimesAgo(QDateTime::fromSecsSinceEpoch(TextNumbers::leadingInt(seconds))));

    placeLine(m_lineImageView, m_frame->lineImageViewF());
}
