#pragma once

#include "home/IndexNewsItemFrame.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/widgets/FittedLabel.h"

#include <QColor>
#include <QRectF>

class ImageView;
class QWidget;

// The pieces the row cells are made of and the fillings they share.
namespace RowCellParts {

// The grey of sources, counts and times.
QColor grey();
// The blue of tags.
QColor tagBlue();

// Labels in the rows' font family at `size`.
FittedLabel *label(QWidget *parent, qreal size);
FittedLabel *greyLabel(QWidget *parent, qreal size, Qt::Alignment alignment);
// The framed kind text of rows and captions ("专题", "直播", ...): Arial 10 in `colour`, centred,
// framed by a 0.5 line of the same colour, its font shrunk until the words fit the frame.
FittedLabel *tagLabel(QWidget *parent, const QColor &colour = tagBlue());
ImageView *pictureView(QWidget *parent);

void place(QWidget *view, const QRectF &frame);
// A label in its frame with a text from the item (empty when the item has none).
void placeText(FittedLabel *label, const QRectF &frame, const std::optional<QString> &text);
// The separator line at the bottom of a row.
void placeLine(ImageView *line, const QRectF &frame);

// The title as shown when it may take at most `limit` characters: the first `limit` and "...".
QString cutTitle(const std::optional<QString> &title, int limit);

// The view count and its icon: shown with the item's `show` text, hidden without one.
void fillViewCount(const IndexNewsItemModel *item, FittedLabel *count, ImageView *icon, const QRectF &countFrame,
                   const QRectF &iconFrame);

// Sends the item's impression report when one is due and the item has a tracker; at most one
// report per raising of the flag, whichever row gets here first.
void reportImpressionIfDue(const IndexNewsItemModel *item);

// The icon with its picture, the title and the column name of the two standard rows.
void fillStandardRow(const IndexNewsItemFrame &frame, ImageView *icon, FittedLabel *title, FittedLabel *source);

// The picture of a standard or advert row: the wide picture for rows with a tracker.
QString rowPictureUrl(const IndexNewsItemModel *item);
// Loads a row's picture; a row with a tracker checks the impression report once it has loaded.
void showPicture(ImageView *view, const std::shared_ptr<IndexNewsItemModel> &item, const QString &url,
                 const QString &placeholder);

}
