/*
 * Builds one row of the transfer list from a picture view, four labels and a thin progress bar,
 * all made once in the constructor as children of the content view. layoutSubviews then places
 * them at fixed offsets, with the widths that stretch derived from the row's current width. The
 * list fills the parts through the header's accessors.
 */
#include "participation/ShangchuanCell.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"

#include <QProgressBar>

namespace {
// Makes a label that shows its text literally (plain text, so markup in a title is not rendered)
// in the system font of the given size and colour.
Label *scLabel(QWidget *parent, qreal size, const QColor &colour)
{
    auto *label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::system(size));
    label->setTextColor(colour);
    return label;
}
}

ShangchuanCell::ShangchuanCell() : TableViewCell(Identifier)
{
    QWidget *content = contentView();
    m_img = new ImageView(content);
    m_img->setContentMode(ImageView::ContentMode::AspectFill);
    m_img->setClipsToBounds(true);
    m_img->setBackgroundColor(QColor(238, 238, 238));
    m_title = scLabel(content, 15, QColor(40, 40, 40));
    m_kind = scLabel(content, 12, QColor(120, 120, 120));
    m_state = scLabel(content, 12, QColor(200, 30, 30));
    m_state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_file = scLabel(content, 11, QColor(150, 150, 150));
    m_progress = new QProgressBar(content);
    // A range of 0 to 100 makes the value a percentage: a value of 40 fills 40 of every 100 points
    // of the bar.
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: rgb(230,230,230); } "
                                             "QProgressBar::chunk { background: rgb(200,30,30); }"));
}

void ShangchuanCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int w = width();
    m_img->setGeometry(10, 8, 70, 60);
    // The title runs from x 90 to 10 points short of the right edge; at a width of 320 it is 220
    // wide.
    m_title->setGeometry(90, 8, w - 100, 20);
    // The kind and the state take the room of their longest texts ("图片投诉", "未发送成功"), so
    // that the picture count between them keeps room for "图片 6/6" at the narrowest width.
    m_kind->setGeometry(90, 32, 60, 16);
    m_state->setGeometry(w - 80, 32, 70, 16);
    // The file label starts 5 points past the kind's end (150) and stops 5 before the state's
    // start (w - 80); at a width of 320 it is 80 wide.
    m_file->setGeometry(155, 32, w - 240, 16);
    m_progress->setGeometry(90, 56, w - 100, 4);
}
