/*
 * Builds and runs the sharing sheet: a dimmed overlay over the whole window, whose panel of
 * service buttons slides up from below and later slides back down before the sheet deletes itself.
 * Two file-wide lists hold shared state. sheets() tracks the sheets that are open, from show until
 * close or destruction. requests() records each share handed to a social service, and sentRequests
 * reads it. show builds the panel below the window's bottom edge and animates it up; choose and
 * cancel both end in close, which runs only once. send is shared by sheet taps and direct shares:
 * unavailable services get an alert, text messages go to the current SmsComposer, and the rest are
 * recorded.
 */
#include "platform/controllers/ShareSheet.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/controllers/AlertView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/Clipboard.h"
#include "platform/controllers/SmsComposer.h"
#include "platform/controllers/SocialApps.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
// Four icons per row; CellHeight is the vertical step from one row to the next.
constexpr int ShareColumns = 4;
constexpr int IconSide = 57;
constexpr int CellHeight = 95;
constexpr int CancelHeight = 50;

// Function-local statics, so each list is created on first use.
QList<ShareSheet *> &sheets()
{
    static QList<ShareSheet *> list;
    return list;
}

QList<ShareSheet::Request> &requests()
{
    static QList<ShareSheet::Request> list;
    return list;
}

struct ServiceLook {
    QColor colour;
    QString mark;
};

// The colour and short mark drawn on a generated icon; CopyLink gets an invalid colour and an
// empty mark, so it is drawn grey when no copy picture is found.
ServiceLook lookOf(ShareSheet::Service s)
{
    switch (s) {
    case ShareSheet::Service::WechatSession: return {QColor(68, 176, 53), QStringLiteral("微信")};
    case ShareSheet::Service::WechatTimeline: return {QColor(68, 176, 53), QStringLiteral("朋友圈")};
    case ShareSheet::Service::Sina: return {QColor(230, 22, 45), QStringLiteral("微博")};
    case ShareSheet::Service::QQ: return {QColor(18, 183, 245), QStringLiteral("QQ")};
    case ShareSheet::Service::Qzone: return {QColor(255, 190, 0), QStringLiteral("空间")};
    case ShareSheet::Service::Sms: return {QColor(90, 200, 90), QStringLiteral("短信")};
    case ShareSheet::Service::CopyLink: break;
    }
    return {};
}

// The services bring their own icons; the copy entry uses the app's picture "copy".
QPixmap iconOf(ShareSheet::Service s)
{
    // The app's copy picture wins when it exists; otherwise CopyLink falls through to the
    // generated grey square.
    if (s == ShareSheet::Service::CopyLink) {
        const QPixmap copy = Images::find(QStringLiteral("copy"));
        if (!copy.isNull())
            return copy;
    }
    const ServiceLook look = lookOf(s);
    QPixmap pm = Images::canvas(QSize(IconSide, IconSide));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.colour.isValid() ? look.colour : QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(0, 0, IconSide, IconSide), 12, 12);
    p.setPen(Qt::white);
    // Marks longer than two characters get the smaller 13-point font so they fit the 57-point
    // square.
    p.setFont(Fonts::boldSystem(look.mark.size() > 2 ? 13 : 17));
    p.drawText(QRectF(QPointF(), pm.deviceIndependentSize()), Qt::AlignCenter, look.mark);
    return pm;
}

// This differs from isAvailable: Sina and SMS are always shown even when they cannot work, so a
// tap on them reaches the unavailable alert.
bool isShown(ShareSheet::Service s)
{
    switch (s) {
    case ShareSheet::Service::WechatSession:
    case ShareSheet::Service::WechatTimeline: return SocialApps::isInstalled(SocialApps::App::WeChat);
    case ShareSheet::Service::QQ:
    case ShareSheet::Service::Qzone: return SocialApps::isInstalled(SocialApps::App::QQ);
    default: return true;
    }
}
}

ShareSheet::ShareSheet(const Content &content) : m_content(content)
{
    OverlayFocus::keep(this);
    // The entries keep this fixed order, filtered by isShown.
    for (Service s : {Service::WechatSession, Service::WechatTimeline, Service::Sina, Service::QQ, Service::Qzone,
                      Service::Sms, Service::CopyLink})
        if (isShown(s))
            m_services << s;
}

// Removing the sheet here also covers a sheet that is deleted without going through close.
ShareSheet::~ShareSheet() { sheets().removeAll(this); }

QString ShareSheet::titleOf(Service service)
{
    switch (service) {
    case Service::WechatSession: return QStringLiteral("微信好友");
    case Service::WechatTimeline: return QStringLiteral("微信朋友圈");
    case Service::Sina: return QStringLiteral("新浪微博");
    case Service::QQ: return QStringLiteral("QQ");
    case Service::Qzone: return QStringLiteral("QQ空间");
    case Service::Sms: return QStringLiteral("短信");
    case Service::CopyLink: return QStringLiteral("拷贝链接");
    }
    return {};
}

ShareSheet *ShareSheet::show(const Content &content, QWidget *host)
{
    auto *sheet = new ShareSheet(content);
    // With no host the app window is used; the sheet covers that window's whole rectangle.
    QWidget *window = host ? host->window() : AppWindow::instance();
    sheet->setParent(window);
    sheet->setGeometry(window->rect());
    // build reads the sheet's width, so the geometry has to be set first.
    sheet->build();
    sheets().append(sheet);
    sheet->raise();
    Accessible::setRole(sheet, QAccessible::Dialog);
    Accessible::setName(sheet, QStringLiteral("分享"));
    sheet->QWidget::show();
    // The focus goes to the first Button found in the panel.
    OverlayFocus::enter(sheet, sheet->m_panel->findChild<Button *>());
    // The panel slides from y = height (where build leaves it) until its bottom meets the sheet's
    // bottom.
    Animator::animate(SlideMs, sheet->m_panel, "pos", QPoint(0, sheet->height() - sheet->m_panel->height()), {},
                      Animator::Curve::EaseOut);
    return sheet;
}

void ShareSheet::build()
{
    m_panel = new QWidget(this);
    fillBackground(m_panel, QColor(240, 240, 240));
    const int w = width();
    const int cellW = w / ShareColumns;
    // Rows are rounded up: seven entries make 2 rows, three entries (no WeChat and no QQ) make 1
    // row.
    const int rows = (int(m_services.size()) + ShareColumns - 1) / ShareColumns;
    for (int i = 0; i < m_services.size(); ++i) {
        const Service s = m_services[i];
        // Entry i goes to column i % 4 and row i / 4; for example, i = 5 is column 1 at y = 15 +
        // 95 = 110.
        const int x = (i % ShareColumns) * cellW, y = 15 + (i / ShareColumns) * CellHeight;
        auto *icon = new Button(m_panel);
        icon->setImage(iconOf(s));
        icon->setGeometry(x + (cellW - IconSide) / 2, y, IconSide, IconSide);
        Accessible::setName(icon, titleOf(s));
        connect(icon, &Button::clicked, this, [this, s] { choose(s); });
        auto *label = new Label(titleOf(s), m_panel);
        label->setFont(Fonts::system(12));
        label->setTextColor(QColor(80, 80, 80));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(x, y + IconSide + 6, cellW, 18);
    }
    // With 2 rows the cancel button sits at 15 + 190 + 5 = 210, so the panel is 260 high.
    const int cancelY = 15 + rows * CellHeight + 5;
    auto *cancelButton = new Button(m_panel);
    cancelButton->setTitle(QStringLiteral("取消"));
    cancelButton->setTitleFont(Fonts::system(18));
    cancelButton->setTitleColor(Qt::black);
    cancelButton->setBackgroundColor(Qt::white);
    cancelButton->setGeometry(0, cancelY, w, CancelHeight);
    connect(cancelButton, &Button::clicked, this, &ShareSheet::cancel);
    DesktopInput::markBack(cancelButton);
    // The panel starts just below the sheet's bottom edge, out of sight until show animates it up.
    m_panel->setGeometry(0, height(), w, cancelY + CancelHeight);
}

void ShareSheet::choose(Service service)
{
    // Taps after closing has begun, and services that are not shown, are ignored.
    if (m_closing || !m_services.contains(service))
        return;
    if (service == Service::CopyLink) {
        Clipboard::setText(m_content.copyText);
        // The confirmation appears only when the clipboard reports text after the copy.
        if (Clipboard::hasText()) {
            auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("拷贝成功"), QStringLiteral("确定"));
            alert->show(parentWidget());
        }
    } else {
        send(service, m_content, parentWidget());
    }
    // Every accepted choice closes the sheet, including one answered with the unavailable alert.
    close();
}

void ShareSheet::cancel() { close(); }

void ShareSheet::close()
{
    if (m_closing)
        return;
    m_closing = true;
    // The sheet leaves sheets() and emits closed at once, before the slide-out finishes.
    sheets().removeAll(this);
    emit closed();
    // The QPointer lets the callback skip a sheet already deleted during the slide.
    QPointer<ShareSheet> self(this);
    Animator::animate(SlideMs, m_panel, "pos", QPoint(0, height()), [self](bool) {
        if (self) {
            self->hide();
            self->deleteLater();
        }
    }, Animator::Curve::EaseIn);
}

void ShareSheet::shareDirectly(Service service, const Content &content, QWidget *host)
{
    // A direct share of CopyLink does nothing.
    if (service == Service::CopyLink)
        return;
    send(service, content, host);
}

void ShareSheet::send(Service service, const Content &content, QWidget *host)
{
    if (!isAvailable(service)) {
        showUnavailable(service, host);
        return;
    }
    if (service == Service::Sms) {
        // What becomes of the message is the composer's business; the sheet does not report it.
        SmsComposer::current().present(host ? host->window() : AppWindow::instance(), content.text,
                                       [](SmsComposer::Result) {});
        return;
    }
    // Available services other than SMS are only recorded.
    requests().append(Request{service, content});
}

bool ShareSheet::isAvailable(Service service)
{
    switch (service) {
    case Service::WechatSession:
    case Service::WechatTimeline: return SocialApps::isInstalled(SocialApps::App::WeChat);
    case Service::QQ:
    case Service::Qzone: return SocialApps::isInstalled(SocialApps::App::QQ);
    case Service::Sina: return SocialApps::isInstalled(SocialApps::App::Weibo);
    case Service::Sms: return SmsComposer::current().canSendText();
    case Service::CopyLink: return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

QString ShareSheet::unavailableText(Service service)
{
    if (service == Service::Sms)
        return QStringLiteral("设备没有短信功能");
    // For example, Sina gives the title "新浪微博" followed by the shared suffix.
    return QStringLiteral("%1在本设备上不可用").arg(titleOf(service));
}

void ShareSheet::showUnavailable(Service service, QWidget *host)
{
    (new AlertView(QStringLiteral("提示"), unavailableText(service), QStringLiteral("关闭")))->show(host);
}

QList<ShareSheet *> ShareSheet::visibleSheets() { return sheets(); }

const QList<ShareSheet::Request> &ShareSheet::sentRequests() { return requests(); }

void ShareSheet::clearSentRequests() { requests().clear(); }

// Accepting the press lets the release arrive here; releases inside the panel but off its buttons
// do nothing.
void ShareSheet::mousePressEvent(QMouseEvent *event) { event->accept(); }

// A release outside the panel, over the dimmed area, cancels the sheet.
void ShareSheet::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint()))
        cancel();
}

void ShareSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Dims the whole window with black at alpha 102 of 255, behind the panel.
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}
