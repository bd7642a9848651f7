/*
 * Runs the personal centre: a table of three one-row sections (favourites, about, store version)
 * under a header and above a footer. The header holds the avatar, name, camera badge, back and
 * password buttons; the footer holds the sign-out button. createViews builds all of it and starts
 * the version lookup. Each appearance calls refreshHeader, which switches the header between its
 * signed-out and signed-in forms. A new avatar goes from cameraAction through takePhoto or
 * LocalPhoto, editPicked and imagePickerController to an upload on the network queue. Its reply
 * comes back to requestFinished on the main thread. Each asynchronous callback holds a QPointer
 * and does nothing once the controller is gone.
 */
#include "account/RightViewController.h"

#include "account/AccountPictures.h"
#include "account/AvatarChange.h"
#include "account/ZorvDL.h"
#include "account/ZorvGRZXMimaxiugai.h"
#include "account/ZorvSZAboutUs.h"
#include "DBHelper/DBUtils.h"
#include "net/HttpTransport.h"
#include "net/ReplyDecoder.h"
#include "net/SignInState.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/PictureCropPanel.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PhotoLibrary.h"
#include "platform/core/Preferences.h"
#include "platform/core/ShownText.h"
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
#include "platform/widgets/TextMeasurer.h"
#include "platform/widgets/ViewTag.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "ui/CameraHelper.h"
#include "utils/ApplicationUtils.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

// The static Registration enters this class in ClassRegistry at static initialisation.
static const ClassRegistry::Registration<RightViewController> registrationRightViewController;

namespace {
const QColor kGround(248, 248, 248);
const QColor kRed(231, 0, 18);
constexpr int kHeaderHeight = 180;
constexpr int kFooterHeight = 75;
constexpr int kRowHeight = 60;
constexpr int kAvatarSide = 100;

QPixmap picture(const char *name) { return AccountPictures::named(QString::fromLatin1(name)); }

// A number stored by the start-up switches; a text "1" does not count.
bool versionRowWanted()
{
    const QVariant state = Preferences::instance().value(QStringLiteral("checkState"));
    bool isNumber = false;
    // An absent key gives an invalid QVariant, which falls to default: no version row.
    switch (state.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        isNumber = true;
        break;
    default:
        break;
    }
    return isNumber && state.toDouble() == 1.0;
}

// A camera badge on the avatar's rim, low on the right, whatever the width of the screen: its
// left edge 25 points in from the avatar's right edge, its bottom on the avatar's bottom.
QRect badgeFrame(const QRect &avatar, QSize picture)
{
    // On the 320-point header the avatar is (110, 40, 100, 100): right() is 209, so the badge's x
    // is 185; a picture 30 points high puts its top at 110.
    return QRect(QPoint(avatar.right() + 1 - 25, avatar.bottom() + 1 - picture.height()), picture);
}

Button *headerButton(QWidget *parent, const QRect &frame, const QPixmap &image)
{
    auto *button = new Button(parent);
    button->setGeometry(frame);
    button->setImage(image);
    button->setContentHorizontalAlignment(Button::HorizontalAlignment::Left);
    HitArea::extend(button);
    return button;
}
}

RightViewController::RightViewController(QObject *parent) : JovNavigationController(parent)
{
    setTitle(QStringLiteral("个人中心"));
}

bool RightViewController::isValidateMobile(const QString &name)
{
    // Built once, on the first call. It matches the whole name, e.g. 13812345678; 15412345678
    // fails on its third digit, and any length other than 11 characters fails.
    static const QRegularExpression mobile(QStringLiteral("^((13[0-9])|(15[^4,\\D])|(18[0,0-9]))\\d{8}$"));
    return mobile.match(name).hasMatch();
}

QString RightViewController::shownName(const QString &userName)
{
    // ShownText::bounded runs first, so the mobile test and the masking both see its result.
    const QString name = ShownText::bounded(userName);
    if (!isValidateMobile(name))
        return name;
    // 13812345678 becomes 138****5678: the first three characters, four stars, then everything
    // from the eighth on.
    return name.left(3) + QStringLiteral("****") + name.mid(7);
}

std::optional<QString> RightViewController::versionText(const std::optional<QJsonObject> &reply,
                                                        const QString &ownVersion)
{
    // A missing reply, or "results" that is empty or not an array, leaves the version row without
    // text.
    if (!reply)
        return std::nullopt;
    const JsonView results = JsonView(*reply)[QStringLiteral("results")];
    if (results.count() == 0 || !results.isArray())
        return std::nullopt;
    // Only the first result is compared: the same version text as ownVersion gives Latest, any
    // other text gives Newer.
    return results.at(0).text(QStringLiteral("version")) == ownVersion ? Latest : Newer;
}

std::optional<QString> RightViewController::onCheckVersion(const QString &ownVersion)
{
    const AppConfig &config = AppConfig::instance();
    const QString lookup = config.value(QStringLiteral("STORE_LOOKUP_URL"));
    if (lookup.isEmpty())
        return std::nullopt; // no store on this platform unless one is configured
    // The configured address is passed through rebased() and given the store id as its "id" query
    // item.
    QUrl url(config.rebased(lookup));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("id"), config.value(QStringLiteral("STORE_APP_ID")));
    url.setQuery(query);
    HttpRequest request;
    request.url = url.toString(QUrl::FullyEncoded);
    // Blocks on the transport; lookUpVersion runs this on the network queue.
    const HttpResponse response = HttpTransport::perform(request);
    std::optional<QJsonObject> reply;
    // A failed request, or a body that is not a JSON object, leaves reply empty, so versionText
    // returns nothing; the body is read as UTF-8 whatever its content type.
    if (response.ok) {
        const auto json = ReplyDecoder::parseJson(QString::fromUtf8(response.body));
        if (json && json->isObject())
            reply = json->toObject();
    }
    return versionText(reply, ownVersion);
}

void RightViewController::createViews()
{
    JovNavigationController::createViews();
    setNavHidden(true);
    QWidget *v = view();
    v->setStyleSheet(QString());
    const int w = v->width();

    m_table = new TableView(TableView::Style::Plain, v);
    m_table->setGeometry(v->rect());
    m_table->setBackgroundColor(kGround);
    m_table->setScrollsToTop(false);
    m_table->setRowHeight(kRowHeight);

    auto *header = new QWidget;
    header->resize(w, kHeaderHeight);
    fillBackground(header, kGround);
    m_header = header;

    // On a 320-point view: x = (320 − 100) / 2 = 110, y = (180 − 100) / 2 = 40.
    const QRect avatarFrame((w - kAvatarSide) / 2, (kHeaderHeight - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
    m_avatar = new ImageView(picture("user_a1"), header);
    m_avatar->setGeometry(avatarFrame);
    m_avatar->setCornerRadius(kAvatarSide / 2.0);
    m_avatar->setContentMode(ImageView::ContentMode::AspectFill);
    m_avatarButton = new Button(header);
    m_avatarButton->setGeometry(avatarFrame);
    const QPixmap cameraPicture = picture("camera");
    m_camera = new Button(header);
    m_camera->setImage(cameraPicture);
    // m_camera is the signed-out badge; the signed-in form hides it and adds a separate badge
    // through addCameraBadge.
    m_camera->setGeometry(badgeFrame(avatarFrame, Images::pointSize(cameraPicture)));
    HitArea::extend(m_camera);
    m_name = new Button(header);
    // Half the width, centred under the avatar (x 80 on the 320-point screen) at every width.
    m_name->setGeometry(w / 4, avatarFrame.bottom() + 1 + 12, w / 2, 20);
    // Its top is the avatar's bottom plus 12: y 152 on the 180-point header.
    m_name->setTitleColor(Qt::black);
    m_name->setTitleFont(Fonts::system(20));
    m_back = headerButton(header, QRect(10, 30, 90, 30), Images::named(QStringLiteral("icon_a15")));
    m_password = headerButton(header, QRect(Screen::width() - 35, 30, 90, 30), picture("modifyPassword"));
    Accessible::setName(m_password, QStringLiteral("修改密码"));
    // The avatar and the camera badge change the picture (signed in) or sign in first.
    Accessible::setName(m_avatarButton, QStringLiteral("头像"));
    Accessible::setName(m_camera, QStringLiteral("更换头像"));
    // All three lead to LoginAction, which chooses between picture change and sign-in at the
    // moment of the tap.
    for (Button *target : {m_avatarButton.data(), m_camera.data(), m_name.data()})
        connect(target, &Button::clicked, this, &RightViewController::LoginAction);
    connect(m_back, &Button::clicked, this, &RightViewController::backAction);
    DesktopInput::markBack(m_back);
    connect(m_password, &Button::clicked, this, &RightViewController::modifyPasswordAction);
    m_table->setTableHeaderView(header);
    HitArea::extend(m_name, m_table); // a line of text low in the header: the place reaches past it

    auto *footer = new QWidget;
    footer->resize(w, kFooterHeight);
    fillBackground(footer, kGround);
    m_signOut = new Button(footer);
    m_signOut->setGeometry(20, 10, w - 40, 45);
    m_signOut->setBackgroundColor(kRed);
    m_signOut->setTitle(QStringLiteral("退出登录"));
    m_signOut->setTitleColor(Qt::white);
    m_signOut->setCornerRadius(5);
    // Stays hidden until refreshHeader finds a signed-in reader; showSignedOut hides it again.
    m_signOut->hide();
    connect(m_signOut, &Button::clicked, this, &RightViewController::LoginOut);
    m_table->setTableFooterView(footer);

    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->reloadData();
    m_table->show();
    lookUpVersion();
}

void RightViewController::viewDidAppear(bool)
{
    // Runs on every appearance, so a sign-in or sign-out made on another screen shows when the
    // reader comes back.
    refreshHeader();
}

void RightViewController::refreshHeader()
{
    if (!AppDelegate::ChekInfo()) {
        showSignedOut();
        return;
    }
    m_name->setTitle(shownName(SignInState::userName()));
    const QString photo = SignInState::photo();
    // A picture chosen in this visit wins over photo, which may still hold the older server
    // address. An empty photo or an http address goes to setImageUrl together with the defaulticon
    // picture. Any other value is read as a local file.
    if (!m_preview.isNull())
        m_avatar->setImage(QPixmap::fromImage(m_preview));
    else if (photo.isEmpty() || photo.startsWith(QLatin1String("http")))
        m_avatar->setImageUrl(photo, picture("defaulticon"));
    else
        m_avatar->setImage(QPixmap(photo)); // an avatar file kept from before
    m_avatar->setCornerRadius(kAvatarSide / 2.0);
    m_signOut->show();
    // The signed-in badge takes the place of the sign-in one: the avatar carries one camera.
    m_camera->hide();
    addCameraBadge();
}

void RightViewController::addCameraBadge()
{
    // Once: coming back to the screen must not pile badges up.
    if (ViewTag::find(m_header, CameraBadgeTag))
        return;
    // The badge's frame is computed from the avatar's current geometry, the same way as
    // m_camera's.
    const QPixmap badgePicture = picture("modifyCamera");
    auto *badge = new Button(m_header);
    // The tag is how addCameraBadge and showSignedOut find this badge again.
    ViewTag::set(badge, CameraBadgeTag);
    badge->setImage(badgePicture);
    badge->setGeometry(badgeFrame(m_avatar->geometry(), Images::pointSize(badgePicture)));
    HitArea::extend(badge);
    connect(badge, &Button::clicked, this, &RightViewController::cameraAction);
    badge->show();
}

void RightViewController::showSignedOut()
{
    m_name->setTitle(SignInInvitation);
    m_name->setTitleFont(Fonts::system(20));
    m_avatar->setImage(picture("user_a1"));
    m_avatar->setCornerRadius(kAvatarSide / 2.0);
    m_signOut->hide();
    m_camera->show();
    // deleteLater deletes only later, so each badge is also taken out of m_header at once; the
    // loop runs while find still returns a badge.
    while (QWidget *badge = ViewTag::find(m_header, CameraBadgeTag)) {
        badge->hide();
        badge->setParent(nullptr);
        badge->deleteLater();
    }
}

void RightViewController::presentSignIn()
{
    auto *signIn = new ZorvDL;
    signIn->pushType = QStringLiteral("1");
    // The sign-in screen is wrapped in its own NavigationController and presented, not pushed.
    presentViewController(new NavigationController(signIn), true);
}

void RightViewController::LoginAction()
{
    // Signed in: the tap opens the picture choice; otherwise it opens the sign-in screen.
    if (AppDelegate::ChekInfo())
        cameraAction();
    else
        presentSignIn();
}

void RightViewController::modifyPasswordAction()
{
    if (AppDelegate::ChekInfo())
        presentViewController(new NavigationController(new ZorvGRZXMimaxiugai), true);
    else
        presentSignIn();
}

void RightViewController::backAction()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RightViewController::LoginOut()
{
    Analytics::current().event(QStringLiteral("ClickLogout"));
    // Only index 1, the 注销 button, goes on to sign out; any other index leaves everything as it
    // was.
    auto *alert = new AlertView(QStringLiteral("温馨提示"), QStringLiteral("是否注销"), QStringLiteral("取消"),
                                {QStringLiteral("注销")});
    connect(alert, &AlertView::clicked, this, [this](int index) {
        if (index == 1)
            signOutConfirmed();
    });
    alert->show(view());
}

void RightViewController::signOutConfirmed()
{
    // The registered number goes only once the reader has confirmed.
    Preferences::instance().remove(QStringLiteral("myTel"));
    AppDelegate::ClearPersonInfo();
    // The preview is cleared so a later sign-in during the same visit does not show this reader's
    // picked picture.
    m_preview = QImage();
    showSignedOut();
    // After the state is cleared, the side bar closes and the column lists are updated.
    // ColumnChangeNotification then goes out with the object "logoutColumnChange".
    QHSliderViewController::sharedSliderController()->closeSideBar();
    DBUtils::updateColumnListsSubcenter();
    NotificationCenter::instance().post(ColumnChangeNotification, this,
                                        {{QStringLiteral("object"), QStringLiteral("logoutColumnChange")}});
}

void RightViewController::cameraAction()
{
    auto *sheet = new ActionSheet(QString(), QStringLiteral("取消"), QStringLiteral("拍照"), {QStringLiteral("相册")});
    // The destructive button (拍照) leads to takePhoto; any other button except cancel (相册) leads to
    // LocalPhoto.
    connect(sheet, &ActionSheet::clicked, this, [this, sheet](int index) {
        if (index == sheet->destructiveButtonIndex())
            takePhoto();
        else if (index != sheet->cancelButtonIndex())
            LocalPhoto();
    });
    sheet->showIn(view());
}

void RightViewController::takePhoto()
{
    // Without a camera the reader is told so ("该设备不支持拍照") rather than left with a dead tap.
    MediaPicker &picker = MediaPicker::current();
    if (!CameraHelper::checkCameraAuthorizationStatus())
        return;
    QPointer<RightViewController> self(this);
    // A null picture is ignored, as is any reply once the controller is gone.
    picker.takePicture(view(), [self](const QImage &taken) {
        if (self && !taken.isNull())
            self->editPicked(taken);
    });
}

void RightViewController::LocalPhoto()
{
    if (!CameraHelper::checkPhotoLibraryAuthorizationStatus())
        return;
    QPointer<RightViewController> self(this);
    MediaPicker::current().pickPhotos(view(), 1, [self](const QList<PhotoAsset> &photos) {
        if (!self || photos.isEmpty())
            return;
        // A library photo may be far larger than the editing step can show: decoded off the main
        // thread, for the step at its largest zoom.
        const int side = PictureCropPanel::sharpPictureSide(self->view());
        Dispatch::global([self, photo = photos.first(), side] {
            const QImage picture = PhotoLibrary::scaledImage(photo, [side](QSize full) {
                // The wanted size covers side×side with the aspect kept: a 4000×3000 photo and a
                // side of 1000 give 1333×1000.
                return full.scaled(QSize(side, side), Qt::KeepAspectRatioByExpanding);
            });
            Dispatch::main([self, picture] {
                if (!self)
                    return;
                // A photo that did not decode comes back null and shows a toast instead of the
                // editing step.
                if (picture.isNull())
                    ApplicationUtils::showToast(self->view(), UnreadablePictureText);
                else
                    self->editPicked(picture);
            });
        });
    });
}

void RightViewController::editPicked(const QImage &picked)
{
    // The picker allows editing: the reader moves and zooms the picture under the square, and
    // the square they choose is the avatar.
    QPointer<RightViewController> self(this);
    // m_cropper holds the panel while it exists and reads null once it is destroyed; a null square
    // never reaches the upload.
    m_cropper = PictureCropPanel::present(view(), picked, [self](const QImage &square) {
        if (self && !square.isNull())
            self->imagePickerController(square);
    });
}

void RightViewController::imagePickerController(const QImage &chosen)
{
    // The square shrinks to a quarter or a half of its size, depending on the view (see
    // AvatarChange::scaleFor); a null picture stops here.
    const QImage small = AvatarChange::scaled(chosen, view()->size());
    if (small.isNull())
        return;
    // The picture shows at once; `photo` keeps the server's address until the server has the
    // new one, as other screens load it from there.
    m_preview = small;
    m_avatar->setImage(QPixmap::fromImage(small));
    // The file is named by today's date; if it cannot be written, the preview stays but nothing is
    // uploaded.
    const QString path = AvatarChange::store(small, QDate::currentDate());
    if (path.isEmpty())
        return;
    QPointer<RightViewController> self(this);
    // The upload blocks, so it runs on the network queue, and its reply is handed back on the main
    // thread.
    Dispatch::network([self, path] {
        const std::optional<QJsonObject> reply = AvatarChange::upload(path);
        Dispatch::main([self, reply] {
            if (self)
                self->requestFinished(reply);
        });
    });
}

void RightViewController::requestFinished(const std::optional<QJsonObject> &reply)
{
    const AvatarChange::Outcome outcome = AvatarChange::readReply(reply);
    switch (outcome.kind) {
    case AvatarChange::Outcome::Stored:
        // A success without an address leaves the stored photo unchanged; with no reply at all,
        // the preview simply stays.
        if (!outcome.url.isEmpty())
            SignInState::setPhoto(outcome.url);
        break;
    case AvatarChange::Outcome::Refused:
        (new AlertView(QStringLiteral("提示"), outcome.message, QStringLiteral("确定")))->show(view());
        break;
    case AvatarChange::Outcome::NoReply:
        break;
    }
}

void RightViewController::lookUpVersion()
{
    // Asked only when the start-up switch stored the number 1, and only once per controller.
    if (m_versionAsked || !versionRowWanted())
        return;
    // The flag is set before the request, so a later createViews does not ask again, whether the
    // first lookup is still running or returned nothing.
    m_versionAsked = true;
    const QString own = AppConfig::instance().value(QStringLiteral("APP_VERSION"));
    QPointer<RightViewController> self(this);
    Dispatch::network([self, own] {
        const std::optional<QString> text = onCheckVersion(own);
        Dispatch::main([self, text] {
            // With no answer, m_versionText stays empty, so the version row stays blank and takes
            // no focus.
            if (!self || !text)
                return;
            self->m_versionText = *text;
            if (self->m_table)
                self->m_table->reloadData();
        });
    });
}

// Three sections of one row each: 0 favourites, 1 about, 2 version.
int RightViewController::numberOfSections(TableView *) { return 3; }

int RightViewController::numberOfRows(TableView *, int) { return 1; }

int RightViewController::heightForRow(TableView *, const IndexPath &) { return kRowHeight; }

TableViewCell *RightViewController::cellForRow(TableView *, const IndexPath &index)
{
    auto *cell = new TableViewCell;
    cell->setBackgroundColor(Qt::transparent);
    // Each row's icon, its title and its least label width; the version row's title is the
    // lookup's text.
    const struct { const char *icon; QString title; int labelWidth; } rows[] = {
        {"icon_a24", QStringLiteral("收藏"), 100},
        {"icon_a29", QStringLiteral("关于我们"), 100},
        {"update", m_versionText, 160},
    };
    const auto &row = rows[qBound(0, index.section, 2)];
    if (index.section == 2 && m_versionText.isEmpty())
        return cell; // the version row has content only with a lookup answer
    const QPixmap icon = picture(row.icon);
    auto *iconView = new ImageView(icon, cell);
    // The icon sits at (40, 18), and the label starts 16 points past its right edge: at x 86 for a
    // 30-point-wide icon.
    iconView->setGeometry(QRect(QPoint(40, 18), Images::pointSize(icon)));
    auto *label = new Label(row.title, cell);
    label->setFont(Fonts::system(18));
    // "当前版本为最新版本" is a little wider than its row's label at 18 points: it gets the room
    // it needs rather than ending in "…".
    const int needed = int(std::ceil(TextMeasurer::width(row.title, label->font())));
    label->setGeometry(iconView->geometry().right() + 1 + 16, 0, qMax(row.labelWidth, needed), kRowHeight);
    return cell;
}

void RightViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &index)
{
    // The version row before the lookup's answer shows nothing and opens nothing: no stop.
    if (index.section == 2 && m_versionText.isEmpty())
        cell->setFocusPolicy(Qt::NoFocus);
}

void RightViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    if (index.section == 0) {
        Analytics::current().event(QStringLiteral("PersonalCenterCollection"));
        // The favourites screen is created by its registered name; if the registry returns null,
        // nothing is presented.
        if (ViewController *favourites = ClassRegistry::create(QStringLiteral("ZorvzixunShoucang")))
            presentViewController(new NavigationController(favourites), true);
    } else if (index.section == 1) {
        Analytics::current().event(QStringLiteral("ClickSettingAbout"));
        presentViewController(new NavigationController(new ZorvSZAboutUs), true);
    }
    // Every selection is cleared, including one on the version row, which opens nothing.
    table->deselectRow(index, true);
}
