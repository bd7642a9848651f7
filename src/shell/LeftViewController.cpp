/*
 * Builds the left side menu: a white header with the avatar and name button, a two-section table
 * of menu entries, and a grey footer with a settings button and an optional recommend button.
 * viewDidLoad lays these out from the width it measures once into m_tableWidth. It shows the
 * entries cached by LeftViewDao at once, then fetches fresh ones on the network queue and swaps
 * them in on the main thread. The table's data source and delegate calls read m_leftData through
 * entries(): section 0 holds the top entries and section 1 the foot links. Row selections and the
 * header and footer buttons all reach other screens through push(), which hands a screen to the
 * slider's navigation controller.
 */
#include "shell/LeftViewController.h"

#include "DBHelper/LeftViewDao.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewManager.h"
#include "shell/MainTabViewController.h"
#include "shell/QHSliderViewController.h"
#include "shell/ShellPictures.h"
#include "shell/ZaravevViewController.h"
#include "utils/ApplicationUtils.h"

#include <QFile>
#include <QPainter>

// A static object that registers LeftViewController with ClassRegistry when the program starts.
static const ClassRegistry::Registration<LeftViewController> registrationLeftViewController;

namespace {
const QColor kLineGrey(239, 239, 239);

// A thin line of the menu's grey; at least one pixel so it shows.
QWidget *hairline(QWidget *parent, int y, int width, const QColor &colour = kLineGrey)
{
    // filledView gives a strip one pixel high across `width`. It is shown here because Qt keeps
    // children added to an already visible parent hidden until they are shown.
    QWidget *line = filledView(parent, QRect(0, y, width, 1), colour);
    line->show();
    return line;
}

void paint(QWidget *w, const QColor &colour)
{
    fillBackground(w, colour);
}

// Separators follow the screen width, not the view's width; for example 320 * 0.8125 = 260 points.
int lineWidth() { return qRound(Screen::width() * LeftViewController::TableWidthRatio); }

// The round avatar with its grey ring.
class AvatarView : public ImageView
{
public:
    using ImageView::ImageView;

protected:
    // The image is drawn first and the ring on top of it. The half-pixel inset keeps the whole
    // 1-pixel stroke inside the widget, so no edge of the ring is clipped.
    void paintEvent(QPaintEvent *event) override
    {
        ImageView::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(233, 233, 233), 1));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// A missing description and an empty one are treated alike, and either gives the one-line,
// vertically centred title in cellForRow.
bool isBlank(const std::optional<QString> &text) { return !text || text->isEmpty(); }

// The same picture serves as the placeholder while a logo loads and as the size the logo's view
// takes.
QPixmap logoPlaceholder() { return ShellPictures::named(QStringLiteral("icon_a28")); }
}

LeftViewController::LeftViewController(QObject *parent)
    : ViewController(parent)
{
}

LeftViewController::~LeftViewController() { dispose(); }

// Detaches the table from this controller, so a table that outlives the controller makes no more
// data-source or delegate calls into it.
void LeftViewController::teardown()
{
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void LeftViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *v = view();
    v->setAutoFillBackground(false);

    // Measured before start-up narrows the view: the full screen width.
    m_tableWidth = qRound(v->width() * TableWidthRatio);
    // Screens 480 high leave 190 points below the table and all others 170; for example, a
    // 568-high view gets a table 398 high, starting at HeaderHeight.
    const int cut = Screen::height() == 480 ? 190 : 170;
    m_table = new TableView(TableView::Style::Plain, v);
    m_table->setGeometry(0, HeaderHeight, m_tableWidth, v->height() - cut);
    paint(m_table, Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    // Data source and delegate are set before any reload, so the first reloadData already asks
    // this controller.
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->show();

    // Cached entries come first. A missing or non-object cache leaves m_leftData empty, and the
    // table then shows no rows.
    m_leftData = LeftViewManager::modelFromData(LeftViewDao::getLeftViewData());
    if (m_leftData)
        m_table->reloadData();

    // The guarded pointer lets the main-thread step see that the controller was destroyed while
    // the blocking request ran.
    QPointer<LeftViewController> self(this);
    // loadLeftItems blocks, so it runs on the network queue. Its result is moved into a closure
    // that runs back on the main thread, where widgets may be touched.
    Dispatch::network([self] {
        std::optional<LeftModel> fetched = LeftViewManager().loadLeftItems();
        Dispatch::main([self, fetched = std::move(fetched)] {
            if (!self || !fetched)
                return; // the cached entries stay
            self->m_leftData = fetched;
            if (self->m_table)
                self->m_table->reloadData();
        });
    });

    // The header and footer are built after m_tableWidth is set, because both size themselves from
    // it.
    settabheader();
    setTableFooter();
}

void LeftViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The sign-in state may have changed while the menu was hidden, so the header is redrawn each
    // time the menu shows.
    refreshHeader();
    reloadFailedLogos();
}

void LeftViewController::reloadFailedLogos()
{
    if (!m_table)
        return;
    // Finds the logo views by the object name cellForRow gives them. Only those whose load failed
    // are asked again, with the same placeholder.
    for (ImageView *icon : m_table->findChildren<ImageView *>(QStringLiteral("icon")))
        if (icon->imageUrlFailed())
            icon->setImageUrl(icon->imageUrl(), logoPlaceholder());
}

void LeftViewController::settabheader()
{
    QWidget *v = view();
    auto *header = new QWidget(v);
    paint(header, Qt::white);
    header->setGeometry(0, 0, m_tableWidth, HeaderHeight);

    // A centred 70-point square; with a table width of 260 it spans x 95 to 164 and y 30 to 99,
    // and the name then starts at y 108.
    const QRect avatar(m_tableWidth / 2 - 35, 30, 70, 70);
    m_userImageView = new AvatarView(header);
    m_userImageView->setGeometry(avatar);
    m_userImageView->setCornerRadius(35);
    // A button laid over the avatar makes the picture tappable; the avatar and the name both run
    // LoginAction.
    m_avatarButton = new Button(header);
    m_avatarButton->setGeometry(avatar);
    connect(m_avatarButton, &Button::clicked, this, &LeftViewController::LoginAction);

    m_userName = new Button(header);
    // Tall enough for "登录/注册" in its 18-point font; the header has room down to its line.
    m_userName->setGeometry(0, avatar.bottom() + 1 + 8, m_tableWidth, NameHeight);
    HitArea::extend(m_userName);
    m_userName->setTitleColor(Qt::black);
    connect(m_userName, &Button::clicked, this, &LeftViewController::LoginAction);

    hairline(header, HeaderHeight - 1, lineWidth());
    header->show();
    // Sets the header's text and picture for the current sign-in state at once.
    refreshHeader();
}

QString LeftViewController::shownName(const QString &name)
{
    // The name is bounded by ShownText first, and only a value that passes the mobile check is
    // masked. For example, 13812345678 becomes 138****5678, because the four characters from index
    // 3 are replaced.
    const QString userName = ShownText::bounded(name);
    if (!ApplicationUtils::isValidateMobile(userName))
        return userName;
    QString masked = userName;
    return masked.replace(3, 4, QStringLiteral("****"));
}

void LeftViewController::refreshHeader()
{
    // Does nothing until settabheader has built the header widgets.
    if (!m_userName || !m_userImageView)
        return;
    Preferences &prefs = Preferences::instance();
    // Signed in: the name in 15-point black with the stored photo. Signed out: a grey 18-point
    // prompt with the fixed user_a1 picture.
    if (AppDelegate::ChekInfo()) {
        m_userName->setTitle(shownName(prefs.string(QStringLiteral("UserName"))));
        // The avatar does what the name under it does: the reader's own page.
        Accessible::setName(m_avatarButton, QStringLiteral("头像，") + m_userName->title());
        m_userName->setTitleColor(Qt::black);
        m_userName->setTitleFont(Fonts::system(15));
        const QString photo = prefs.string(QStringLiteral("photo"));
        // An empty value or a value starting with http goes through the URL path with defaulticon
        // as the placeholder; any other value is read as a local file path.
        if (photo.isEmpty() || photo.startsWith(QLatin1String("http")))
            m_userImageView->setImageUrl(photo, ShellPictures::named(QStringLiteral("defaulticon")));
        else
            m_userImageView->setImage(QPixmap(photo)); // a picture that cannot be read leaves it empty
    } else {
        m_userName->setTitle(QStringLiteral("登录/注册"));
        Accessible::setName(m_avatarButton, QStringLiteral("头像，登录/注册"));
        m_userName->setTitleFont(Fonts::system(18));
        m_userName->setTitleColor(Qt::gray);
        m_userImageView->setImage(ShellPictures::named(QStringLiteral("user_a1")));
    }
}

void LeftViewController::setTableFooter()
{
    QWidget *v = view();
    auto *footer = new QWidget(v);
    paint(footer, kLineGrey);
    // As wide as the open menu rather than the table under it, so the recommend button's title
    // is not cut by the main screen's edge.
    const int width = qMin(m_tableWidth, int(qRound(Screen::width() * PanelWidthRatio)));
    // For example, on a 320 screen the width is min(260, 240) = 240, and the footer sits 40 points
    // from the bottom.
    footer->setGeometry(0, Screen::height() - FooterHeight, width, FooterHeight);

    // Both buttons share one look; only the title, picture and action differ.
    auto makeButton = [footer](const QString &title, const QString &picture) {
        auto *b = new Button(footer);
        b->setTitle(title);
        b->setImage(ShellPictures::named(picture));
        b->setTitleColor(Qt::black);
        b->setTitleFont(Fonts::system(14));
        b->setBackgroundColor(QColor(248, 248, 248));
        return b;
    };
    m_settingButton = makeButton(QStringLiteral("  设置"), QStringLiteral("icon_a1"));
    m_recommendButton = makeButton(QStringLiteral("  推荐给朋友"), QStringLiteral("icon_a28"));
    connect(m_settingButton, &Button::clicked, this, &LeftViewController::settingAction);
    connect(m_recommendButton, &Button::clicked, this, &LeftViewController::tuijianAction);

    // A shareState of 1 splits the footer into halves with a 1-pixel gap of footer grey between
    // them. For example, width 240 gives half = 119, with settings at x 0 and recommend at x 120.
    // Otherwise settings takes the whole width. Both buttons start at y 1, so the grey shows as a
    // line along the top.
    if (Preferences::instance().integer(QStringLiteral("shareState")) == 1) {
        const int half = (width - 1) / 2;
        m_settingButton->setGeometry(0, 1, half, FooterHeight - 1);
        m_recommendButton->setGeometry(half + 1, 1, half, FooterHeight - 1);
        m_recommendButton->show();
    } else {
        m_settingButton->setGeometry(0, 1, width, FooterHeight - 1);
        m_recommendButton->hide();
    }
    // The footer is lower than a finger: the places reach a little over the list above it.
    HitArea::extend(m_settingButton, v);
    HitArea::extend(m_recommendButton, v);
    m_settingButton->show();
    footer->show();
}

const QList<LeftViewModel> &LeftViewController::entries(int section) const
{
    // A static empty list keeps the returned reference valid when nothing has loaded.
    static const QList<LeftViewModel> none;
    if (!m_leftData)
        return none;
    // Section 0 maps to top, and any other section maps to foot.
    return section == 0 ? m_leftData->top : m_leftData->foot;
}

int LeftViewController::numberOfSections(TableView *) { return 2; }

int LeftViewController::numberOfRows(TableView *, int section) { return int(entries(section).size()); }

// Rows are 55 and 35 points high; each cell draws its separator on its own last pixel row, at 54
// or 34.
int LeftViewController::heightForRow(TableView *, const IndexPath &index) { return index.section == 0 ? 55 : 35; }

int LeftViewController::heightForHeader(TableView *, int section) { return section == 0 ? 0 : 30; }

QWidget *LeftViewController::viewForHeader(TableView *, int section)
{
    if (section == 0)
        return nullptr;
    // Section 0 has no header. Section 1 gets a 30-point band: a 29-point centred label with grey
    // lines at y 0 and y 29.
    auto *header = new QWidget;
    header->resize(m_tableWidth, 30);
    auto *label = new Label(QStringLiteral("热门活动"), header);
    label->setGeometry(0, 0, m_tableWidth, 29);
    label->setAlignment(Qt::AlignCenter);
    label->setBackgroundColor(QColor(233, 233, 233));
    const QColor edge(204, 204, 204);
    hairline(header, 0, lineWidth(), edge);
    hairline(header, 29, lineWidth(), edge);
    return header;
}

TableViewCell *LeftViewController::cellForRow(TableView *, const IndexPath &index)
{
    auto *cell = new TableViewCell; // a fresh cell per row: the rows differ too much to reuse
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    QWidget *content = cell->contentView();
    // at() needs the row to lie within entries(section); numberOfRows keeps this by reporting that
    // list's size.
    const LeftViewModel &entry = entries(index.section).at(index.row);
    const QString name = ShownText::bounded(entry.Name);
    if (index.section == 0) {
        const QPixmap placeholder = logoPlaceholder();
        auto *icon = new ImageView(content);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setGeometry(QRect(QPoint(20, 15), placeholder.deviceIndependentSize().toSize()));
        icon->setImageUrl(entry.Logo.value_or(QString()), placeholder);
        // The text starts 16 points right of the icon; for example, a 25-point-wide icon ends at x
        // 44, so the text starts at x 61.
        const int x = icon->geometry().right() + 1 + 16;
        auto *title = new Label(name, content);
        title->setObjectName(QStringLiteral("title"));
        title->setFont(Fonts::system(18));
        title->setGeometry(x, 0, 180, 30);
        // Without a description, the 30-point title is moved so that its centre lines up with the
        // icon's centre. Otherwise a 12-point light grey line goes under it at y 30.
        if (isBlank(entry.desc)) {
            QRect centred = title->geometry();
            centred.moveCenter(QPoint(centred.center().x(), icon->geometry().center().y()));
            title->setGeometry(centred);
        } else {
            auto *subtitle = new Label(ShownText::bounded(entry.desc), content);
            subtitle->setObjectName(QStringLiteral("subtitle"));
            subtitle->setFont(Fonts::system(12));
            subtitle->setTextColor(Qt::lightGray);
            subtitle->setGeometry(x, 30, 180, 15);
        }
        hairline(content, 54, lineWidth());
    } else {
        auto *title = new Label(name, content);
        title->setObjectName(QStringLiteral("title"));
        title->setFont(Fonts::system(14));
        title->setTextColor(Qt::gray);
        title->setGeometry(10, 0, lineWidth() - 10, 35);
        hairline(content, 34, lineWidth());
    }
    return cell;
}

void LeftViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // value() copies the entry and returns a default-built one for a row out of range, instead of
    // failing.
    const LeftViewModel entry = entries(index.section).value(index.row);
    table->deselectRow(index, true);
    // Any row of the foot section opens its Url in a page screen.
    if (index.section != 0) {
        openPage(entry.Url);
        return;
    }
    // The leading number of the entry's type string chooses the action.
    switch (TextNumbers::leadingInt(entry.type.value_or(QString()))) {
    case 1: {
        // Type 1 calls the slider's showLeftViewController, then switches the tab controller to
        // tab 0 and marks that tab's button.
        QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
        slider->showLeftViewController();
        if (auto *tabs = qobject_cast<MainTabViewController *>(slider->MainVC())) {
            tabs->setSelectedIndex(0);
            tabs->selectedIndex(0);
        }
        break;
    }
    case 3:
        push(ClassRegistry::create(QStringLiteral("SubscribeViewController")));
        break;
    case 4:
        push(ClassRegistry::create(QStringLiteral("PushInfoViewController")));
        break;
    case 5:
        openPage(entry.Url);
        break;
    case 6:
        push(ClassRegistry::create(QStringLiteral("ZorvYJFK")));
        break;
    default:
        break; // 2 and the kinds this build does not know open nothing
    }
}

void LeftViewController::openPage(const std::optional<QString> &url)
{
    // The entry's address comes from the menu reply.
    if (!WebAddress::isOpenable(url.value_or(QString())))
        return;
    // Reached only for an address that WebAddress::isOpenable accepted; any other value opens
    // nothing.
    auto *page = new ZaravevViewController;
    page->urllink = url.value_or(QString());
    push(page);
}

void LeftViewController::push(ViewController *screen)
{
    // ClassRegistry::create can return null for a name it does not know, and then nothing is
    // pushed.
    if (!screen)
        return;
    NavigationController *nav = QHSliderViewController::sharedSliderController()->navigationController();
    // Without a navigation controller the new screen would have no owner, so it is deleted later
    // instead.
    if (!nav) {
        screen->deleteLater();
        return;
    }
    nav->pushViewController(screen, true);
}

// The header's name and avatar both open the class registered as RightViewController.
void LeftViewController::LoginAction() { push(ClassRegistry::create(QStringLiteral("RightViewController"))); }

void LeftViewController::settingAction() { push(ClassRegistry::create(QStringLiteral("ZorvSZ"))); }

void LeftViewController::tuijianAction() { push(ClassRegistry::create(QStringLiteral("RecommendViewController"))); }
