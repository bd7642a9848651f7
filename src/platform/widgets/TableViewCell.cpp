/*
 * A cell with a content area narrowed by its accessory, inside which text, detail and image
 * widgets are created on first request. Each creation, resize or accessory change re-runs
 * layoutSubviews(), which places the widgets according to the cell's style. paintEvent() draws the
 * background, the selection fill, the accessory glyph and a one-pixel separator along the bottom
 * edge.
 */
#include "platform/widgets/TableViewCell.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"

#include <QPainter>

TableViewCell::TableViewCell(const QString &reuseIdentifier, Style style, QWidget *parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
    , m_style(style)
    , m_content(new QWidget(this))
{
    resize(320, 44);
}

Label *TableViewCell::textLabel()
{
    // Created on first request and laid out at once, so a label added after the cell was sized is
    // placed correctly.
    if (!m_text) {
        m_text = new Label(m_content);
        m_text->setFont(Fonts::system(17));
        m_text->show();
        layoutSubviews();
    }
    return m_text;
}

Label *TableViewCell::detailTextLabel()
{
    if (!m_detail) {
        m_detail = new Label(m_content);
        // Subtitle details are smaller, and Value1 details are grey and right-aligned opposite the
        // text.
        m_detail->setFont(Fonts::system(m_style == Style::Subtitle ? 12 : 17));
        m_detail->setTextColor(m_style == Style::Value1 ? QColor(142, 142, 147) : Qt::black);
        if (m_style == Style::Value1)
            m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_detail->show();
        layoutSubviews();
    }
    return m_detail;
}

ImageView *TableViewCell::imageView()
{
    if (!m_image) {
        m_image = new ImageView(m_content);
        m_image->setContentMode(ImageView::ContentMode::Center);
        m_image->show();
        layoutSubviews();
    }
    return m_image;
}

void TableViewCell::setSelected(bool selected, bool)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TableViewCell::setAccessoryType(Accessory accessory)
{
    m_accessory = accessory;
    layoutSubviews();
    update();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TableViewCell::setSeparatorInset(int left)
{
    m_separatorInset = left;
    update();
}

void TableViewCell::setSeparator(bool visible, const QColor &color)
{
    m_separatorVisible = visible;
    m_separatorColor = color;
    update();
}

void TableViewCell::resizeEvent(QResizeEvent *) { layoutSubviews(); }

void TableViewCell::layoutSubviews()
{
    // An accessory takes 33 points on the right, which the content area gives up, so labels never
    // run under the glyph that paintEvent() draws there.
    const int accessoryWidth = m_accessory == Accessory::None ? 0 : 33;
    m_content->setGeometry(0, 0, width() - accessoryWidth, height());
    const int h = m_content->height(), w = m_content->width();
    int x = 15;
    // An image without pixels takes no room; otherwise the text starts 15 past its natural width.
    if (m_image && !m_image->image().isNull()) {
        const QSize is = m_image->image().deviceIndependentSize().toSize();
        m_image->setGeometry(x, (h - is.height()) / 2, is.width(), is.height());
        x += is.width() + 15;
    }
    if (m_style == Style::Subtitle && m_detail) {
        // In a 44-high cell, the text fills 0–22 and the detail 22–40 around the middle.
        if (m_text)
            m_text->setGeometry(x, h / 2 - 22, w - x - 15, 22);
        m_detail->setGeometry(x, h / 2, w - x - 15, 18);
        return;
    }
    if (m_style == Style::Value1 && m_detail) {
        if (m_text)
            m_text->setGeometry(x, 0, (w - x) / 2, h);
        // Value1 halves the width after the image. In a 320 cell with an accessory, w is 287 and x
        // is 15, so the text is 136 wide and the detail starts at 151 with width 121.
        m_detail->setGeometry(x + (w - x) / 2, 0, (w - x) / 2 - 15, h);
        return;
    }
    if (m_text)
        m_text->setGeometry(x, 0, w - x - 15, h);
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (m_selected && m_selectionStyle != SelectionStyle::None)
        p.fillRect(rect(), QColor(217, 217, 217));
    if (m_accessory == Accessory::DisclosureIndicator) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(199, 199, 204), 2));
        const QPointF c(width() - 20, height() / 2.0);
        p.drawPolyline(QList<QPointF>{c + QPointF(-4, -7), c, c + QPointF(-4, 7)});
    } else if (m_accessory == Accessory::Checkmark) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(231, 0, 18), 2));
        const QPointF c(width() - 22, height() / 2.0);
        p.drawPolyline(QList<QPointF>{c + QPointF(-6, 0), c + QPointF(-2, 5), c + QPointF(7, -6)});
    }
    // A negative inset hides the separator even when it is enabled.
    if (m_separatorVisible && m_separatorInset >= 0)
        p.fillRect(QRect(m_separatorInset, height() - 1, width() - m_separatorInset, 1), m_separatorColor);
}
