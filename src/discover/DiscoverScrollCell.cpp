/*
 * Builds the discover tab's sideways icon row. Each entry becomes a tile with a picture and a
 * name, and each tile is a keyboard stop. A tile reports a tap with its own index. The cell checks
 * that index against the list it was given, and raises openEntry only for entries that have an
 * address.
 */
#include "discover/DiscoverScrollCell.h"

#include "discover/DiscoverPictures.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TapGestureRecognizer.h"

NewShow::NewShow(QWidget *parent) : QWidget(parent)
{
    HeadView = new ImageView(this);
    HeadView->setGeometry(0, 0, 65, 65);
    HeadView->setCornerRadius(1);
    HeadView->setClipsToBounds(true);
    Name = new Label(this);
    Name->setGeometry(0, 65, 67, 25);
    Name->setAlignment(Qt::AlignCenter);
    Name->setFont(Fonts::system(11));
    auto *tap = new TapGestureRecognizer(this);
    // A mouse tap, an accessibility press and keyboard activation all end in the same tapped
    // signal, so each way of opening runs the same path.
    connect(tap, &TapGestureRecognizer::tapped, this, &NewShow::tapped);
    // A tile: a button named by the name under its picture, a stop of the keyboard that Enter and
    // Space open.
    Accessible::setRole(this, QAccessible::Button);
    Accessible::setPress(this, [this] { emit tapped(); });
    setFocusPolicy(Qt::TabFocus);
    KeyFocus::setActivate(this, [this] { emit tapped(); });
}

DiscoverScrollCell::DiscoverScrollCell(int width, QWidget *parent) : TableViewCell(QString(), Style::Default, parent)
{
    setSelectionStyle(SelectionStyle::None);
    // Called with -1 for the icon row.
    setSeparatorInset(-1);
    m_scroll = new ScrollView(contentView());
    m_scroll->setGeometry(0, 0, width, 100);
    m_scroll->setBounces(false);
    m_scroll->setPagingEnabled(false);
    KeyFocus::setStrip(m_scroll->contentWidget()); // ← and → go from one service to the next
    // A 1-point line on the last pixel row of the 100-point cell.
    filledView(contentView(), QRect(0, 99, width, 1), QColor(230, 230, 230));
}

void DiscoverScrollCell::setContentView(const QList<DiscoverItem> &items)
{
    m_items = items;
    // Tiles from an earlier call are deleted before new ones are made, so calling this again
    // replaces the row instead of adding to it.
    qDeleteAll(m_icons);
    m_icons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *icon = new NewShow(m_scroll->contentWidget());
        // Tiles start every 75 points from x = 5 and are 100 wide. Four entries start at 5, 80,
        // 155 and 230.
        icon->setGeometry(5 + 75 * i, 10, 100, 85);
        icon->HeadView->setImageUrl(items.at(i).picurl.value_or(QString()),
                                    DiscoverPictures::named(QStringLiteral("bigplaceholder")));
        icon->Name->setText(ShownText::bounded(items.at(i).title));
        icon->show();
        // The index is captured by value, so each tile reports its own position in m_items.
        connect(icon, &NewShow::tapped, this, [this, i] { tapOneNewView(i); });
        m_icons << icon;
    }
    // Content width is 75 per entry plus 10: four entries give 310.
    m_scroll->setContentSize(QSize(75 * int(items.size()) + 10, 100));
}

void DiscoverScrollCell::tapOneNewView(int index)
{
    // Indices outside the current list are ignored.
    if (index < 0 || index >= m_items.size())
        return;
    // An entry with no address or an empty one does nothing when tapped.
    if (!m_items.at(index).url.value_or(QString()).isEmpty())
        emit openEntry(m_items.at(index));
}
