/*
 * Creates the shared widgets of a board row once and refills them from a TipOffItemFrame on each
 * setNewsItemFrame. The frame gives every rectangle, and its politicsItemModel gives the texts.
 * Place and view count go through tipShowWhenSet, so each label and its icon are shown or hidden
 * together. fillPicture is the hook a subclass overrides to lay out its picture before the shared
 * parts are filled.
 */
#include "affairs/TipOffRowCell.h"

#include "affairs/TipOffPictures.h"
#include "home/RowCellParts.h"
#include "platform/core/ShownText.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "ui/VerticallyAlignedLabel.h"

using namespace RowCellParts;

namespace {

// Shows a text with its icon only when the text is there.
void tipShowWhenSet(const std::optional<QString> &text, FittedLabel *label, const QRectF &labelFrame, ImageView *icon,
                    const QRectF &iconFrame, const QString &picture)
{
    const QString value = ShownText::bounded(text);
    // A text that is empty after bounding counts as absent, which hides both the label and its
    // icon.
    const bool shown = !value.isEmpty();
    label->setVisible(shown);
    icon->setVisible(shown);
    // The text is cleared when hidden, so a reused cell keeps none of its former item's text.
    label->setText(shown ? value : QString());
    // Hidden parts are not placed, so they keep their previous geometry.
    if (!shown)
        return;
    place(icon, iconFrame);
    icon->setImage(TipOffPictures::named(picture));
    place(label, labelFrame);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

}

TipOffRowCell::TipOffRowCell(const QString &reuseIdentifier, QWidget *parent)
    : BaseTableViewCell(reuseIdentifier, parent)
    , m_titleLabel(new VerticallyAlignedLabel(contentView()))
    , m_sourceLabel(greyLabel(contentView(), 11, Qt::AlignLeft))
    , m_locationIconView(pictureView(contentView()))
    , m_locationLabel(greyLabel(contentView(), 10, Qt::AlignLeft))
    , m_viewIconView(pictureView(contentView()))
    , m_viewCountLabel(greyLabel(contentView(), 10, Qt::AlignLeft))
    , m_lineImageView(pictureView(contentView()))
{
    // The title has no size until a frame places it.
    m_titleLabel->setGeometry(QRect());
    m_titleLabel->setFont(Fonts::named(QStringLiteral("Arial"), 15));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_titleLabel->setVerticalAlignment(0);
    // Titles wrap at words over at most two lines.
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setLineBreakMode(FittedLabel::LineBreak::WordWrap);
    m_titleLabel->setLineSpacing(2);
    // A long place shrinks a little, then ends in "…", rather than going too small to read.
    m_locationLabel->setMinimumScaleFactor(0.8);
}

void TipOffRowCell::setNewsItemFrame(std::shared_ptr<TipOffItemFrame> frame)
{
    m_frame = std::move(frame);
    // With no frame, or a frame without an item, the frame is still stored, but the widgets keep
    // whatever the previous fill left.
    if (!m_frame || !m_frame->politicsItemModel())
        return;
    const PoliticsItem &item = *m_frame->politicsItemModel();

    // The subclass's picture is laid out before the shared texts.
    fillPicture(*m_frame);
    place(m_titleLabel, m_frame->titleLabelF());
    m_titleLabel->setText(ShownText::bounded(item.title));
    placeText(m_sourceLabel, m_frame->sourceLabelF(), item.cat_name);
    tipShowWhenSet(item.location, m_locationLabel, m_frame->locationF(), m_locationIconView, m_frame->locationIconF(),
                   QStringLiteral("weizhi"));
    tipShowWhenSet(item.views, m_viewCountLabel, m_frame->viewsF(), m_viewIconView, m_frame->viewsIconF(),
                   QStringLiteral("liulan"));
    placeLine(m_lineImageView, m_frame->lineImageViewF());
}
