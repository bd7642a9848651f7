/*
 * Fills a photo-set row from its AtlasNewsItemFrame. The constructor creates every widget once
 * inside contentView(). setAtlasNewsItemFrame places each widget in the frame's rect and sets its
 * text or picture from the frame's item, so a reused cell is fully rewritten by each call.
 */
#include "home/AtlasNewsTableViewCell.h"

#include "home/RowCellParts.h"
#include "home/RowPictures.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"

using namespace RowCellParts;

AtlasNewsTableViewCell *AtlasNewsTableViewCell::cellWithTableView(TableView *table)
{
    // Takes a free cell from the table's pool under "atlasNewsCell", or builds a new one when the
    // table is null or the pool has none.
    return dequeueOrMake<AtlasNewsTableViewCell>(table, identifier());
}

AtlasNewsTableViewCell::AtlasNewsTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : BaseTableViewCell(reuseIdentifier, parent)
    , m_titleLabel(label(contentView(), 15))
    , m_atlasIconViews{pictureView(contentView()), pictureView(contentView()), pictureView(contentView())}
    , m_sourceLabel(greyLabel(contentView(), 11, Qt::AlignLeft))
    , m_atlasNumLabel(greyLabel(contentView(), 11, Qt::AlignRight))
    , m_atlasTagIconView(pictureView(contentView()))
    , m_timeLabel(greyLabel(contentView(), 10, Qt::AlignLeft))
    , m_yueImageView(pictureView(contentView()))
    , m_lineImageView(pictureView(contentView()))
{
    m_titleLabel->setNumberOfLines(1);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::WordWrap);
    // The photo-set mark follows the count at once: the count's text keeps clear of it.
    m_atlasNumLabel->setContentsMargins(0, 0, 3, 0);
}

void AtlasNewsTableViewCell::setAtlasNewsItemFrame(std::shared_ptr<AtlasNewsItemFrame> frame)
{
    // A null frame returns at once, so the widgets keep whatever the previous frame put there.
    m_frame = std::move(frame);
    if (!m_frame)
        return;
    const auto &item = m_frame->newsItemModel();

    // A missing item or title passes nullopt on, and the title is cut with a limit of 20.
    placeText(m_titleLabel, m_frame->titleLabelF(), cutTitle(item ? item->title : std::nullopt, 20));

    const QRectF thumbs[3] = {m_frame->atlasIconViewOneF(), m_frame->atlasIconViewTwoF(), m_frame->atlasIconViewThreeF()};
    const QPixmap placeholder = Images::named(QStringLiteral("liebiaoplaceholder"));
    for (int i = 0; i < 3; ++i) {
        // Slots beyond the set's picture count, or any slot without an item, get an empty URL. For
        // example, a set of two pictures gives the third view "".
        const QString url = item && i < item->tuji.size() ? item->tuji[i].ImageUrl.value_or(QString()) : QString();
        // Placed before show(), so the picture request is made for a view that already has its
        // final size.
        place(m_atlasIconViews[i], thumbs[i]);
        RowPictures::current().show(m_atlasIconViews[i], url, placeholder, {});
    }

    placeText(m_sourceLabel, m_frame->sourceLabelF(), item ? item->ClassCn : std::nullopt);

    place(m_atlasNumLabel, m_frame->atlasNumLabelF());
    // For example, tnum 12 shows "12张"; without an item it shows "0张".
    m_atlasNumLabel->setText(QStringLiteral("%1张").arg(item ? item->tnum : 0));

    place(m_atlasTagIconView, m_frame->atlasTagIconViewF());
    m_atlasTagIconView->setImage(Images::named(QStringLiteral("tuji")));

    // The view count and its icon share one helper with the big-picture row.
    fillViewCount(item.get(), m_timeLabel, m_yueImageView, m_frame->timeLabelF(), m_frame->yueImageViewF());

    placeLine(m_lineImageView, m_frame->lineImageViewF());

    // Runs after every widget has been filled.
    reportImpressionIfDue(item.get());
}
