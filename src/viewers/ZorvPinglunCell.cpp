/*
 * Lays out a comment cell by hand. layoutParts places the picture, name, time and wrapped text at
 * fixed offsets from the cell's current width, and runs again on every resize. contentHeight
 * measures through the content label itself, so measuring replaces that label's text.
 * initLblContent then grows the cell to BaseHeight plus the measured height.
 */
#include "viewers/ZorvPinglunCell.h"

#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"

#include <algorithm>

namespace {
constexpr int kSide = 10;
constexpr int kHeaderSide = 34;
constexpr int kTimeWidth = 100;
}

ZorvPinglunCell::ZorvPinglunCell(QWidget *parent)
    : TableViewCell(Identifier, Style::Default, parent),
      m_userHeader(new ImageView(contentView())),
      m_lbName(new Label(contentView())),
      m_lbContent(new Label(contentView())),
      m_lbTime(new Label(contentView())),
      m_readerPicture(new ImageView(contentView()))
{
    setSelectionStyle(SelectionStyle::None);
    m_userHeader->setContentMode(ImageView::ContentMode::AspectFill);
    QFont nameFont = m_lbName->font();
    nameFont.setPixelSize(14);
    m_lbName->setFont(nameFont);
    m_lbName->setTextColor(QColor(80, 110, 160));
    QFont timeFont = m_lbTime->font();
    timeFont.setPixelSize(12);
    m_lbTime->setFont(timeFont);
    m_lbTime->setTextColor(QColor(150, 150, 150));
    m_lbTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont contentFont = m_lbContent->font();
    contentFont.setPixelSize(15);
    m_lbContent->setFont(contentFont);
    m_lbContent->setTextColor(QColor(51, 51, 51));
    m_lbContent->setNumberOfLines(0);
    m_lbContent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_readerPicture->hide();
    resize(Width, BaseHeight);
    layoutParts();
}

// Clamped at 0, so a cell narrower than 64 points gets an empty label instead of a negative width.
// A 320-point cell gives 256.
int ZorvPinglunCell::contentWidth(int cellWidth) { return qMax(0, cellWidth - ContentLeft - kSide); }

int ZorvPinglunCell::contentHeight(const QString &text, int limit)
{
    if (text.isEmpty())
        return 0;
    m_lbContent->setText(text);
    // By the cell's width, not the label's: a hidden cell is not laid out again when resized.
    return std::min(m_lbContent->heightForWidth(contentWidth(width())), limit);
}

void ZorvPinglunCell::initLblContent()
{
    // The cell is reset to the base size first, so the text is measured at 320 points. The label
    // gets 10 spare points, and the cell grows by exactly the text's height.
    resize(Width, BaseHeight);
    layoutParts();
    const int h = contentHeight(m_lbContent->text(), 3000);
    m_lbContent->resize(m_lbContent->width(), h + 10);
    resize(Width, h + BaseHeight);
}

void ZorvPinglunCell::resizeEvent(QResizeEvent *event)
{
    TableViewCell::resizeEvent(event);
    layoutParts();
}

void ZorvPinglunCell::layoutParts()
{
    const int w = width();
    m_userHeader->setGeometry(kSide, kSide, kHeaderSide, kHeaderSide);
    // The name takes what the 100-point time leaves: 320 - 54 - 100 - 10 = 156 points.
    m_lbName->setGeometry(ContentLeft, kSide, qMax(0, w - ContentLeft - kTimeWidth - kSide), 20);
    m_lbTime->setGeometry(w - kTimeWidth - kSide, kSide, kTimeWidth, 20);
    m_lbContent->setGeometry(ContentLeft, ContentTop, contentWidth(w),
                             qMax(0, height() - ContentTop - kSide));
    // Placed over the commenter's picture, though it stays hidden.
    m_readerPicture->setGeometry(kSide, kSide, kHeaderSide, kHeaderSide);
}
