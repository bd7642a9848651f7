#include "home/BaseTableViewCell.h"

BaseTableViewCell::BaseTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, Style::Default, parent)
{
    setBackgroundColor(Qt::white);
    setSelectionStyle(SelectionStyle::None);
    // The rows draw their own separator line.
    setSeparatorInset(-1);
}
