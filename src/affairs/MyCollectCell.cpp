/*
 * Builds and places one favourites row. The constructor makes the labels, two picture views and
 * the delete button on the content view. setItem fills the texts and tags the button with its row,
 * and layoutSubviews places everything from the content width. A tap on the button is passed on as
 * deleteTapped with the button itself, so the receiver reads the row back from its tag.
 */
#include "affairs/MyCollectCell.h"
#include "platform/widgets/Images.h"

#include "affairs/TipOffPictures.h"
#include "home/RowCellParts.h"
#include "platform/core/ShownText.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ViewTag.h"

using namespace RowCellParts;

MyCollectCell::MyCollectCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, Style::Default, parent)
    , m_titleLable(label(contentView(), 15))
    , m_typeLable(greyLabel(contentView(), 12, Qt::AlignLeft))
    , m_addressLable(greyLabel(contentView(), 12, Qt::AlignLeft))
    , m_tousuView(pictureView(contentView()))
    , m_diliView(pictureView(contentView()))
    , m_deleteBtn(new Button(contentView()))
{
    setSeparatorInset(-1);
    m_titleLable->setNumberOfLines(2);
    m_titleLable->setLineSpacing(2);
    m_tousuView->setImage(TipOffPictures::named(QStringLiteral("tousu")));
    m_diliView->setImage(TipOffPictures::named(QStringLiteral("weizhi")));
    m_deleteBtn->setImage(TipOffPictures::named(QStringLiteral("shanchu")));
    // The row goes in the button's tag, not in the signal, so a reused cell reports whatever row
    // setItem last gave it.
    connect(m_deleteBtn, &Button::clicked, this, [this] { emit deleteTapped(m_deleteBtn); });
}

void MyCollectCell::setItem(const PoliticsItem &item, int row)
{
    m_titleLable->setText(ShownText::bounded(item.title));
    m_typeLable->setText(ShownText::bounded(item.cat_name));
    m_addressLable->setText(ShownText::bounded(item.location));
    // The tag is set on every fill, so a reused cell's button always names its current row.
    ViewTag::set(m_deleteBtn, row);
}

void MyCollectCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int w = contentView()->width();
    // The place mark's width moves the place text: with a mark 12 points wide, the text starts at
    // 95 + 12 + 4 = 111.
    const QSize mark = Images::pointSize(m_diliView->image());
    m_tousuView->setGeometry(15, 14, 18, 18);
    // The title leaves 55 points on the right for the delete button. On a 320-wide row it is 225
    // wide and ends at 265, one point before the button at 266.
    m_titleLable->setGeometry(40, 10, w - 95, 42);
    m_typeLable->setGeometry(40, 58, 50, 20);
    m_diliView->setGeometry(95, 63, mark.width(), mark.height());
    m_addressLable->setGeometry(95 + mark.width() + 4, 58, w - 180, 20);
    m_deleteBtn->setGeometry(w - 54, 23, 44, 44); // a finger's width, the picture centred in it
}
