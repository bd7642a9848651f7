/*
 * Builds one chip of the column editor. A ColumnChipLabel fills the whole cell, and a 10 × 10
 * delete badge lies over its top-left corner. configCell records the cell's position and title,
 * and the badge's tap passes that position to the delete delegate. Showing or hiding the badge is
 * left to the caller.
 */
#include "home/CoclumnCollectionViewCell.h"

#include "home/ColumnChipLabel.h"
#include "home/HomePictures.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Button.h"

CoclumnCollectionViewCell::CoclumnCollectionViewCell(QWidget *parent)
    : CollectionViewCell(ReuseIdentifier, parent)
{
    m_contentLabel = new ColumnChipLabel(this);
    m_deleteButton = new Button(this);
    m_deleteButton->setObjectName(QStringLiteral("deleteBadge"));
    // The badge is fixed at the top-left corner and is never moved on resize.
    m_deleteButton->setGeometry(0, 0, 10, 10);
    m_deleteButton->setBackgroundImage(HomePictures::named(QStringLiteral("delete")));
    // Hidden until the controller shows it in sort mode.
    m_deleteButton->hide();
    // Queued: the removal reloads the collection, which may take this cell away.
    connect(m_deleteButton, &Button::clicked, this, &CoclumnCollectionViewCell::deleteAction, Qt::QueuedConnection);
}

void CoclumnCollectionViewCell::resizeEvent(QResizeEvent *event)
{
    CollectionViewCell::resizeEvent(event);
    // The label covers the whole cell, and raise() keeps the badge drawn above the label.
    m_contentLabel->setGeometry(rect());
    // Half the height makes a pill; for example, a 30-high cell gets radius 15.
    m_contentLabel->setCornerRadius(height() / 2.0);
    m_deleteButton->raise();
}

void CoclumnCollectionViewCell::configCell(const QStringList &titles, const IndexPath &indexPath)
{
    m_indexPath = indexPath;
    m_contentLabel->show();
    // A row outside titles gives an empty title rather than failing.
    m_contentLabel->setText(titles.value(indexPath.row));
    Accessible::setName(m_deleteButton, QStringLiteral("删除栏目") + titles.value(indexPath.row));
    m_contentLabel->setTextColor(QColor(101, 101, 101));
    // Repeated here because a reused cell may already have its final height; the resize handler
    // only runs when the size changes.
    m_contentLabel->setCornerRadius(height() / 2.0);
    m_contentLabel->setChipBorder(0.45, QColor(211, 211, 211));
}

void CoclumnCollectionViewCell::deleteAction()
{
    // With no delegate set, as on optional or fixed chips, the tap does nothing.
    if (deleteDelegate)
        deleteDelegate->deleteItemWithIndexPath(m_indexPath);
}
