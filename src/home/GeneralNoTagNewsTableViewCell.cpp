#include "home/GeneralNoTagNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "platform/core/TextNumbers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"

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

    place(m_newsIconView, m_frame->newsIconViewF());
    showPicture(m_newsIconView, item, rowPictureUrl(item.get()), QStringLiteral("liebiaoplaceholder"));

    place(m_titleLabel, m_frame->titleLabelF());
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::TruncateTail);
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setText(item ? item->title.value_or(QString()) : QString());

    place(m_sourceLabel, m_frame->sourceLabelF());
    m_sourceLabel->setText(item ? item->ClassCn.value_or(QString()) : QString());

    // This row puts the mark or the count's icon at the right edge itself.
    const QPointF markAt(RowMetrics::current().screenWidth - 52, 68);
    const QString shown = item ? item->show.value_or(QString()) : QString();
    if (item && TextNumbers::leadingInt(item->iswpp.value_or(QString())) == 1) {
        const QPixmap logo = Images::named(QStringLiteral("logo"));
        place(m_yueImageView, QRectF(markAt, logo.deviceIndependentSize()));
        m_yueImageView->setImage(logo);
        m_yueImageView->show();
        m_timeLabel->hide();
    } else if (!shown.isEmpty()) {
        place(m_timeLabel, m_frame->timeLabelF());
        m_timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_timeLabel->setText(shown);
        m_timeLabel->show();
        const QPixmap eye = Images::named(QStringLiteral("liulan"));
        place(m_yueImageView, QRectF(markAt, eye.deviceIndependentSize()));
        m_yueImageView->setImage(eye);
        m_yueImageView->show();
    } else {
        m_timeLabel->hide();
        m_yueImageView->hide();
    }

    place(m_lineImageView, m_frame->lineImageViewF());
    m_lineImageView->setImage(Images::named(QStringLiteral("bor_a1")));
}
