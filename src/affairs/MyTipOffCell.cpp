/*
 * Builds and places one row of the reader's own items. The constructor makes two picture views and
 * three labels, setItem fills the title, place and formatted time, and layoutSubviews places them
 * from the content width. The field typeLable holds the time here, right-aligned, not a category.
 */
#include "affairs/MyTipOffCell.h"
#include "platform/widgets/Images.h"

#include "affairs/TipOffPictures.h"
#include "home/RowCellParts.h"
#include "platform/core/ShownText.h"
#include "platform/widgets/ImageView.h"

using namespace RowCellParts;

MyTipOffCell::MyTipOffCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, Style::Default, parent)
    , m_titleLable(label(contentView(), 15))
    , m_typeLable(greyLabel(contentView(), 12, Qt::AlignRight))
    , m_addressLable(greyLabel(contentView(), 12, Qt::AlignLeft))
    , m_tousuView(pictureView(contentView()))
    , m_diliView(pictureView(contentView()))
{
    setSeparatorInset(-1);
    m_titleLable->setNumberOfLines(2);
    m_titleLable->setLineSpacing(2);
    m_tousuView->setImage(TipOffPictures::named(QStringLiteral("tousu")));
    m_diliView->setImage(TipOffPictures::named(QStringLiteral("weizhi")));
}

void MyTipOffCell::setItem(const PoliticsItem &item)
{
    m_titleLable->setText(ShownText::bounded(item.title));
    m_typeLable->setText(ShownText::bounded(item.format_time));
    m_addressLable->setText(ShownText::bounded(item.location));
    // An absent place and an empty one both hide the mark; the place label still gets its bounded
    // text.
    m_diliView->setHidden(item.location.value_or(QString()).isEmpty());
}

void MyTipOffCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int w = contentView()->width();
    const QSize mark = Images::pointSize(m_diliView->image());
    m_tousuView->setGeometry(15, 14, 18, 18);
    m_titleLable->setGeometry(40, 10, w - 55, 42);
    m_diliView->setGeometry(40, 63, mark.width(), mark.height());
    m_addressLable->setGeometry(40 + mark.width() + 4, 58, w / 2 - 20, 20);
    // The time sits in a 120-wide box that ends 15 points from the right edge: on a 320-wide row
    // it spans 185 to 305.
    m_typeLable->setGeometry(w - 135, 58, 120, 20);
}
