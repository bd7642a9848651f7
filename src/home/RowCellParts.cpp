/*
 * Builds the labels and picture views of the news row cells, then places and fills them from a
 * layout's rectangles and item model. Creators return views with empty geometry, so nothing shows
 * until a fill function sets their frame and content. Pictures load through RowPictures, and rows
 * whose item has an impression tracker check the report once loading finishes.
 */
#include "home/RowCellParts.h"

#include "home/RowPictures.h"
#include "platform/core/ShownText.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "utils/ApplicationUtils.h"
#include "utils/UserMgrInfo.h"

namespace RowCellParts {

QColor grey()
{
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}

QColor tagBlue()
{
    return QColor(0, 114, 198);
}

FittedLabel *label(QWidget *parent, qreal size)
{
    auto *l = new FittedLabel(parent);
    l->setGeometry(QRect()); // nothing shows until a filling places it
    l->setFont(Fonts::named(QStringLiteral("Arial"), size));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

FittedLabel *greyLabel(QWidget *parent, qreal size, Qt::Alignment alignment)
{
    auto *l = label(parent, size);
    l->setTextColor(grey());
    // The caller picks the horizontal alignment; vertical centring is always added.
    l->setAlignment(alignment | Qt::AlignVCenter);
    l->setAdjustsFontSizeToFitWidth(true);
    return l;
}

FittedLabel *tagLabel(QWidget *parent, const QColor &colour)
{
    auto *l = label(parent, 10);
    l->setTextColor(colour);
    l->setAlignment(Qt::AlignCenter);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setBorder(0.5, colour);
    // Off the border: two characters fill the frame's width exactly and would touch it.
    l->setContentsMargins(1, 0, 1, 0);
    return l;
}

ImageView *pictureView(QWidget *parent)
{
    auto *v = new ImageView(parent);
    v->setGeometry(QRect());
    // Pictures larger than the frame are cut at its edges.
    v->setClipsToBounds(true);
    return v;
}

void place(QWidget *view, const QRectF &frame)
{
    // toRect rounds each coordinate to the nearest integer.
    view->setGeometry(frame.toRect());
}

void placeText(FittedLabel *label, const QRectF &frame, const std::optional<QString> &text)
{
    place(label, frame);
    label->setText(ShownText::bounded(text));
}

void placeLine(ImageView *line, const QRectF &frame)
{
    place(line, frame);
    line->setImage(Images::named(QStringLiteral("bor_a1")));
}

QString cutTitle(const std::optional<QString> &title, int limit)
{
    const QString text = title.value_or(QString());
    // Length is counted in QChar units. For example, limit 5 turns "abcdefg" into "abcde...",
    // while a five-character title stays as it is.
    return text.size() > limit ? text.left(limit) + QStringLiteral("...") : text;
}

void fillViewCount(const IndexNewsItemModel *item, FittedLabel *count, ImageView *icon, const QRectF &countFrame,
                   const QRectF &iconFrame)
{
    // A null item or an empty show text hides both the count and the icon, and their frames are
    // left as they were.
    const QString shown = item ? ShownText::bounded(item->show) : QString();
    if (shown.isEmpty()) {
        count->hide();
        icon->hide();
        return;
    }
    place(count, countFrame);
    count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    count->setText(shown);
    count->setAccessibleName(QStringLiteral("浏览 ") + shown); // the eye beside it says what the number counts
    place(icon, iconFrame);
    icon->setImage(Images::named(QStringLiteral("liulan")));
    count->show();
    icon->show();
}

void reportImpressionIfDue(const IndexNewsItemModel *item)
{
    if (!item || !item->hasImpTracker())
        return;
    // Every row goes through take on the same shared advSend flag, and the tracker request goes
    // out with an empty second argument.
    if (UserMgrInfo::take(UserMgrInfo::instance()->advSend))
        ApplicationUtils::requestAdServer(*item->imptracker, QString());
}

QString rowPictureUrl(const IndexNewsItemModel *item)
{
    if (!item)
        return {};
    // Rows with a tracker use BigPic, the others ypic; a missing field gives an empty URL.
    return (item->hasImpTracker() ? item->BigPic : item->ypic).value_or(QString());
}

void showPicture(ImageView *view, const std::shared_ptr<IndexNewsItemModel> &item, const QString &url,
                 const QString &placeholder)
{
    RowPictures::Done done;
    // Only tracked items get a callback. It holds a shared_ptr, keeping the item alive until the
    // picture is done.
    if (item && item->hasImpTracker())
        done = [item] { reportImpressionIfDue(item.get()); };
    RowPictures::current().show(view, url, Images::named(placeholder), std::move(done));
}

void fillStandardRow(const IndexNewsItemFrame &frame, ImageView *icon, FittedLabel *title, FittedLabel *source)
{
    const auto &item = frame.newsItemModel();
    place(icon, frame.newsIconViewF());
    showPicture(icon, item, rowPictureUrl(item.get()), QStringLiteral("liebiaoplaceholder"));
    placeText(title, frame.titleLabelF(), item ? item->title : std::nullopt);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The source label shows the item's column name, ClassCn.
    placeText(source, frame.sourceLabelF(), item ? item->ClassCn : std::nullopt);
}

}
