#include "home/ColumnReusableView.h"

#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Label.h"

#include <QEvent>
#include <QFontMetrics>

ColumnReusableView::ColumnReusableView(const QString &reuseIdentifier, int width, int height, QWidget *parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
{
    resize(width, height);
    m_titleLabel = new Label(this);
    m_titleLabel->setGeometry(10, 0, 200, height);
    m_titleLabel->setFont(Fonts::system(14));
    m_titleLabel->setTextColor(QColor(51, 51, 51));
    m_clickButton = new Button(this);
    m_clickButton->setGeometry(width - 80, 10, 60, 20);
    m_clickButton->setTitleFont(pillFont({QStringLiteral("排序|删除"), QStringLiteral("完成")}, 60));
    m_clickButton->setBackgroundColor(Qt::white);
    m_clickButton->setCornerRadius(PillRadius);
    const QColor red(214, 39, 48);
    m_clickButton->setBorder(0.7, red);
    m_clickButton->setTitle(QStringLiteral("排序|删除"), Button::Normal);
    m_clickButton->setTitle(QStringLiteral("完成"), Button::Selected);
    m_clickButton->setTitleColor(red, Button::Normal);
    m_clickButton->setTitleColor(red, Button::Selected);
    // Queued: the closure reloads the collection, which replaces this header.
    connect(m_clickButton, &Button::clicked, this, &ColumnReusableView::clickAction, Qt::QueuedConnection);
}

QFont ColumnReusableView::pillFont(const QStringList &titles, int pillWidth)
{
    // The words stay in the straight part of the pill, out of its rounded ends.
    const int room = pillWidth - 2 * (PillRadius - 2);
    for (int size = 11; size > 8; --size) {
        const QFontMetrics metrics(Fonts::system(size));
        bool fits = true;
        for (const QString &title : titles)
            fits = fits && metrics.horizontalAdvance(title) <= room;
        if (fits)
            return Fonts::system(size);
    }
    return Fonts::system(8);
}

bool ColumnReusableView::event(QEvent *event)
{
    // Once in the collection, the small pill gets a finger-sized place there: the header itself
    // is lower than a finger.
    if (event->type() == QEvent::ParentChange && parentWidget())
        HitArea::extend(m_clickButton, parentWidget());
    return QWidget::event(event);
}

void ColumnReusableView::setButtonHidden(bool hidden)
{
    m_buttonHidden = hidden;
    m_clickButton->setVisible(!hidden);
}

void ColumnReusableView::clickWithBlock(std::function<void(bool)> block)
{
    if (block)
        m_clickBlock = std::move(block);
}

void ColumnReusableView::clickAction()
{
    m_clickButton->setSelected(!m_clickButton->isSelected());
    // Copied first: the closure may delete this header.
    const std::function<void(bool)> block = m_clickBlock;
    const bool selected = m_clickButton->isSelected();
    if (block)
        block(selected);
}
