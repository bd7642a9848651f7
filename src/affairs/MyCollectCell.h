#pragma once

#include "net/models/PoliticsItem.h"
#include "platform/widgets/TableViewCell.h"

class Button;
class FittedLabel;
class ImageView;

// A row of the reader's board favourites: the complaint mark, the title, the category, the
// place with its mark, and a delete button whose tag is the row. Rows are 90 points high.
class MyCollectCell : public TableViewCell
{
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("MyCollectCell"); }

    explicit MyCollectCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);

    void setItem(const PoliticsItem &item, int row);

    FittedLabel *titleLable() const { return m_titleLable; }
    FittedLabel *typeLable() const { return m_typeLable; }
    FittedLabel *addressLable() const { return m_addressLable; }
    ImageView *tousuView() const { return m_tousuView; }
    ImageView *diliView() const { return m_diliView; }
    Button *DeleteBtn() const { return m_deleteBtn; }

signals:
    // The delete button was tapped; carries the button, whose tag is the row.
    void deleteTapped(Button *sender);

protected:
    void layoutSubviews() override;

private:
    FittedLabel *m_titleLable;
    FittedLabel *m_typeLable;
    FittedLabel *m_addressLable;
    ImageView *m_tousuView;
    ImageView *m_diliView;
    Button *m_deleteBtn;
};
