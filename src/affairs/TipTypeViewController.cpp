/*
 * Shows the screen for choosing which kind of message to send the board: three fixed rows, each
 * with a painted round mark, a title and a short description, under the screen's own top bar with
 * a back button. The constructor fills m_titleArray and m_iconimgArray in the same order, and
 * cellForRow pairs them by row index, so both lists must keep the same length and order. Tapping a
 * row pushes a ConsultViewController made with that row's index; back pops this screen.
 */
#include "affairs/TipTypeViewController.h"

#include "affairs/ConsultViewController.h"
#include "affairs/TipOffPictures.h"
#include "platform/controllers/NavigationController.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "shell/ClassRegistry.h"

#include <QPainter>

static const ClassRegistry::Registration<TipTypeViewController> registrationTipTypeViewController;

TipTypeViewController::TipTypeViewController(QObject *parent) : ViewController(parent)
{
    // The row order here is the index passed to ConsultViewController::initWithType, so reordering
    // changes which kind each row opens.
    m_titleArray = {
        {{QStringLiteral("title"), QStringLiteral("投诉")}, {QStringLiteral("description"), QStringLiteral("不平则鸣")}},
        {{QStringLiteral("title"), QStringLiteral("咨询")}, {QStringLiteral("description"), QStringLiteral("你问我答")}},
        {{QStringLiteral("title"), QStringLiteral("建议")}, {QStringLiteral("description"), QStringLiteral("建言献策")}},
    };
    // These names are the ones kindIcon matches; any other name falls to its last mark and colour.
    m_iconimgArray = {QStringLiteral("xuanzetousu"), QStringLiteral("zixun"), QStringLiteral("jianyi")};
}

QPixmap TipTypeViewController::kindIcon(const QString &name)
{
    // Round marks in the board's colours with the kind's first character.
    const QString mark = name == QLatin1String("xuanzetousu") ? QStringLiteral("诉")
                         : name == QLatin1String("zixun")     ? QStringLiteral("询")
                                                              : QStringLiteral("议");
    // The same three-way choice as the mark: an unknown name gets the last colour.
    const QColor colour = name == QLatin1String("xuanzetousu") ? QColor(231, 0, 18)
                          : name == QLatin1String("zixun")     ? QColor(66, 131, 204)
                                                               : QColor(46, 160, 90);
    // The circle fills the whole 20 by 20 canvas and the character is centred in the same square.
    QPixmap p = Images::canvas(QSize(20, 20));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawEllipse(QRectF(0, 0, 20, 20));
    g.setPen(Qt::white);
    g.setFont(Fonts::system(12));
    g.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, mark);
    return p;
}

TableView *TipTypeViewController::table_view()
{
    view();
    return m_table;
}

void TipTypeViewController::loadView()
{
    // The root is sized to the whole screen and painted white; viewDidLoad lays out against its
    // width and height.
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void TipTypeViewController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();
    // The table starts right under the BarHeight bar and fills the rest: on an 800-high screen it
    // is 736 high.
    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    const QPixmap back = TipOffPictures::named(QStringLiteral("icon_a15"));
    m_back = new Button(bar);
    m_back->setImage(back);
    // The back button is 45 wide at y 30 and as high as its picture.
    m_back->setGeometry(0, 30, 45, Images::pointSize(back).height());
    HitArea::extend(m_back);
    connect(m_back, &Button::clicked, this, &TipTypeViewController::backHome);
    DesktopInput::markBack(m_back);
    auto *title = new Button(bar);
    // The title sits in the middle third of the bar: on a width of 375, at x 125 and 125 wide.
    title->setGeometry(w / 3, 30, w / 3, Images::pointSize(back).height());
    HitArea::extend(title);
    title->setTitle(QStringLiteral("选择类型"));
    title->setTitleColor(Qt::black);
    Accessible::markTitle(title);
    setProperty("qiyuBarTitle", title->title()); // what a screen reader says as the screen opens
    // A one-pixel line along the bar's bottom row.
    filledView(bar, QRect(0, BarHeight - 1, w, 1), QColor(220, 220, 220));

    m_table = new TableView(TableView::Style::Plain, root);
    m_table->setGeometry(0, BarHeight, w, root->height() - BarHeight);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setBackgroundColor(Qt::white);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->reloadData();
}

void TipTypeViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    // The screen draws its own bar, so the navigation bar is hidden each time it appears.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

// The row count follows m_titleArray; m_iconimgArray is read at the same index, so it must be at
// least as long.
int TipTypeViewController::numberOfRows(TableView *, int) { return int(m_titleArray.size()); }

int TipTypeViewController::heightForRow(TableView *, const IndexPath &) { return RowHeight; }

TableViewCell *TipTypeViewController::cellForRow(TableView *table, const IndexPath &index)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("cell"));
    if (!cell)
        cell = new TableViewCell(QStringLiteral("cell"));
    // A reused row is emptied first.
    qDeleteAll(cell->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Widths come from the table, not the cell: with a 375-wide table the description spans x 185
    // to 333.
    const int w = m_table->width();
    const QVariantMap &kind = m_titleArray.at(index.row);
    // The mark is painted anew for each cell rather than kept.
    const QPixmap icon = kindIcon(m_iconimgArray.at(index.row));
    auto *mark = new ImageView(cell->contentView());
    mark->setImage(icon);
    mark->setGeometry(QRect(QPoint(10, 20), Images::pointSize(icon)));
    auto *title = new Label(kind.value(QStringLiteral("title")).toString(), cell->contentView());
    // The title starts 5 past the mark: 10 + 20 + 5 = 35 when the mark measures 20 points wide.
    title->setGeometry(10 + Images::pointSize(icon).width() + 5, 10, 50, 40);
    auto *description = new Label(kind.value(QStringLiteral("description")).toString(), cell->contentView());
    // Ends clear of the disclosure mark, which narrows the row's content.
    description->setGeometry(w - 190, 10, 148, 40);
    description->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    description->setTextColor(Qt::gray);
    description->setFont(Fonts::system(12));
    // A half-point separator at y 59, aligned out to one pixel on the last row of the 60-high row.
    filledView(cell->contentView(), QRectF(0, 59, w, 0.5).toAlignedRect(), QColor(241, 241, 241));
    // Children added to a widget that is already shown stay hidden until shown, so each new child
    // is shown here.
    for (QWidget *child : cell->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    return cell;
}

void TipTypeViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // Deselecting before the push keeps the row from staying highlighted when the reader comes
    // back.
    table->deselectRow(index, true);
    selectKind(index.row);
}

void TipTypeViewController::selectKind(int index)
{
    // Without a navigation controller a tap does nothing.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ConsultViewController::initWithType(index), true);
}

void TipTypeViewController::backHome()
{
    // Without a navigation controller back does nothing.
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}
