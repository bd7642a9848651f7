/*
 * Gives the board row for items without pictures, taking a queued cell of its identifier from the
 * table or making one; TipOffRowCell does all the filling.
 */
#include "affairs/TipOffNoImageTableViewCell.h"

TipOffNoImageTableViewCell *TipOffNoImageTableViewCell::cellWithTableView(TableView *table)
{
    return dequeueOrMake<TipOffNoImageTableViewCell>(table, identifier());
}

TipOffNoImageTableViewCell::TipOffNoImageTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TipOffRowCell(reuseIdentifier, parent)
{
}
