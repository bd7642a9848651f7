#pragma once

#include "platform/widgets/CollectionView.h"

#include <QStringList>

class Button;
class ColumnChipLabel;

// Receives a tap on a column's delete badge.
class DeleteDelegate
{
public:
    virtual ~DeleteDelegate() = default;
    virtual void deleteItemWithIndexPath(const IndexPath &indexPath) = 0;
};

// One column slot of the column editor: its title and, in sort mode, a 10 × 10 delete badge
// at the top-left corner.
class CoclumnCollectionViewCell : public CollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("CoclumnCollectionViewCell");

    explicit CoclumnCollectionViewCell(QWidget *parent = nullptr);

    ColumnChipLabel *contentLabel() const { return m_contentLabel; }
    Button *deleteButton() const { return m_deleteButton; }
    IndexPath indexPath() const { return m_indexPath; }
    DeleteDelegate *deleteDelegate = nullptr;

    // Shows `titles[indexPath.row]` in the plain style (grey text in a grey rounded border).
    void configCell(const QStringList &titles, const IndexPath &indexPath);
    // The badge's action: hands the cell's position to the delegate.
    void deleteAction();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ColumnChipLabel *m_contentLabel = nullptr;
    Button *m_deleteButton = nullptr;
    IndexPath m_indexPath;
};
