/*
 * Builds and fills the board row that shows an item's first picture. The cell comes from the
 * table's reuse queue or is made new, and each fill places the picture view in the frame's
 * rectangle and hands it that picture's address.
 */
#include "affairs/TipOffTableViewCell.h"

#include "home/RowCellParts.h"
#include "home/RowPictures.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"

TipOffTableViewCell *TipOffTableViewCell::cellWithTableView(TableView *table)
{
    return dequeueOrMake<TipOffTableViewCell>(table, identifier());
}

TipOffTableViewCell::TipOffTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TipOffRowCell(reuseIdentifier, parent)
    , m_newsIconView(RowCellParts::pictureView(contentView()))
{
}

void TipOffTableViewCell::fillPicture(const TipOffItemFrame &frame)
{
    RowCellParts::place(m_newsIconView, frame.complainsIconViewF());
    const auto &item = frame.politicsItemModel();
    // A missing item, an item with no pictures or a first picture without an address all give an
    // empty address, passed on together with the placeholder.
    const QString url = item && !item->imgs.isEmpty() ? item->imgs.first().url.value_or(QString()) : QString();
    RowPictures::current().show(m_newsIconView, url, Images::named(QStringLiteral("liebiaoplaceholder")), {});
}
