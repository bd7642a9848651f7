#pragma once

#include "net/models/PoliticsItem.h"
#include "platform/widgets/TableViewCell.h"

class FittedLabel;
class ImageView;

// A row of the reader's own items: the complaint mark, the title, the place with its mark (the
// mark hidden when there is no place) and the time. Rows are 90 points high.
class MyTipOffCell : public TableViewCell
{
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("MyTipOffCell"); }

    explicit MyTipOffCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);

    void setItem(const PoliticsItem &item);

    FittedLabel *titleLable() const { return m_titleLable; }
    FittedLabel *typeLable() const { return m_typeLable; }
    FittedLabel *addressLable() const { return m_addressLable; }
    ImageView *tousuView() const { return m_tousuView; }
    ImageView *diliView() const { return m_diliView; }

protected:
    void layoutSubviews() override;

private:
    FittedLabel *m_titleLable;
    FittedLabel *m_typeLable;
    FittedLabel *m_addressLable;
    ImageView *m_tousuView;
    ImageView *m_diliView;
};
