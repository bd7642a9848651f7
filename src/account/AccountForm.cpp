/*
 * Builds the shared pieces of the account screens: input lines, underlines, buttons, the
 * navigation bar setup, and server addresses joined from AppConfig settings. post is the blocking
 * form request. send and runOffMain move a request onto Dispatch::network and hand its result back
 * through Dispatch::main. QPointer guards there make sure a screen or button destroyed meanwhile
 * is skipped instead of touched. Each widget made here is created as a child of the given parent.
 */
#include "account/AccountForm.h"

#include "account/AccountPictures.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/NavigationBar.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ViewController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace AccountForm {

namespace {
const QColor kRed(231, 0, 18);

// Reads one configuration value by its Latin-1 key; the address helpers below put it in front of
// their paths.
QString setting(const char *key) { return AppConfig::instance().value(QString::fromLatin1(key)); }
}

QLineEdit *field(QWidget *parent, const QRect &frame, const QString &placeholder, bool secure)
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setGeometry(frame);
    edit->setPlaceholderText(placeholder);
    edit->setFont(Fonts::system(16));
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    Qt::InputMethodHints hints = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    // A secure field gets both the hidden input hints and Password echo. The keyboard and the
    // display therefore both treat its text as hidden.
    if (secure)
        hints |= Qt::ImhSensitiveData | Qt::ImhHiddenText;
    edit->setInputMethodHints(hints);
    // The transparent background lets whatever lies behind the borderless field show through.
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    if (secure)
        edit->setEchoMode(QLineEdit::Password);
    // The return key only ends editing.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
    return edit;
}

void underline(QWidget *parent, const QRect &frame)
{
    auto *line = new ImageView(Images::named(QStringLiteral("bor_a1")), parent);
    // qMax keeps the line at least 1 pixel high, so a frame of height 0 still draws a line.
    line->setGeometry(frame.x(), frame.y(), frame.width(), qMax(1, frame.height()));
}

Button *outlinedButton(QWidget *parent, const QRect &frame, const QString &title)
{
    auto *button = new Button(parent);
    button->setGeometry(frame);
    button->setTitle(title);
    button->setTitleColor(kRed);
    button->setBorder(1, kRed);
    button->setCornerRadius(5);
    HitArea::extend(button);
    return button;
}

Button *linkButton(QWidget *parent, const QRect &frame, const QString &title, const QColor &colour)
{
    auto *button = new Button(parent);
    button->setGeometry(frame);
    button->setTitle(title);
    button->setTitleColor(colour);
    button->setTitleFont(Fonts::system(16));
    button->setContentHorizontalAlignment(Button::HorizontalAlignment::Right);
    HitArea::extend(button); // a line of text is lower than a finger
    return button;
}

Button *backgroundButton(QWidget *parent, const QRect &frame)
{
    auto *button = new Button(parent);
    button->setGeometry(frame);
    button->setAdjustsImageWhenHighlighted(false);
    // Ending editing on the whole window, not just on parent, clears a focused field anywhere in
    // that window.
    QObject::connect(button, &Button::clicked, button, [parent] { endEditing(parent->window()); });
    KeyFocus::markBackdrop(button); // the keyboard leaves a field by Tab
    // lower() places the backdrop under its siblings, so the fields and buttons above it still
    // receive their clicks.
    button->lower();
    return button;
}

void setUpBar(ViewController *screen, const QString &title, TitleStyle style, std::function<void()> back)
{
    // A screen without a navigation controller still gets its item set up; only the bar styling is
    // skipped.
    NavigationController *nav = screen->navigationController();
    if (nav) {
        nav->navigationBar()->setBackgroundColor(QColor(248, 248, 248));
        nav->setNavigationBarHidden(false);
    }
    NavigationItem *item = screen->navigationItem();
    // An existing left widget or title view is kept, so calling this again on the same screen adds
    // no second back button or title.
    if (!item->leftWidget()) {
        auto *backButton = new Button;
        const QPixmap picture = Images::named(QStringLiteral("icon_a15"));
        backButton->setBackgroundImage(picture);
        backButton->setTitleColor(Qt::white);
        // A missing picture falls back to 13 x 20; otherwise the button takes the picture's size
        // in points.
        backButton->resize(picture.isNull() ? QSize(13, 20) : Images::pointSize(picture));
        // The connection's context is screen, so the click stops calling `back` once the screen is
        // destroyed.
        QObject::connect(backButton, &Button::clicked, screen, [back] { back(); });
        DesktopInput::markBack(backButton);
        item->setLeftWidget(backButton);
    }
    if (item->titleView())
        return;
    if (style == TitleStyle::Red) {
        auto *label = new Label(title);
        label->setFont(Fonts::system(19));
        label->setTextColor(kRed);
        label->setAlignment(Qt::AlignCenter);
        label->resize(120, 35);
        item->setTitleView(label);
    } else {
        auto *button = new Button;
        button->resize(80, 35);
        button->setTitle(title);
        button->setTitleColor(Qt::black);
        item->setTitleView(button);
    }
    item->setTitle(title);
}

void endEditing(QWidget *view)
{
    QWidget *focused = QApplication::focusWidget();
    // Only a focus on view itself or inside it is cleared. A null view, or a focus elsewhere, is
    // left alone.
    if (focused && view && (focused == view || view->isAncestorOf(focused)))
        focused->clearFocus();
}

QString bbsScript(const QString &script)
{
    // With API_BASE set to B and script `login.php`, the text becomes
    // B/app/mobile/bbsapi/login.php before it passes through rebased.
    return AppConfig::instance().rebased(setting("API_BASE") + QStringLiteral("/app/mobile/bbsapi/") + script);
}

QString avatarUploadUrl()
{
    return AppConfig::instance().rebased(setting("FORUM_BASE")
                                         + QStringLiteral("/api/web/webapi.php?action=web_update_avatar"));
}

QString mobileWebPage(const QString &path) { return AppConfig::instance().rebased(setting("MOBILE_WEB_BASE") + path); }

QString productWebPage(const QString &path)
{
    return AppConfig::instance().rebased(setting("PRODUCT_WEB_BASE") + path);
}

QString downloadLink() { return productWebPage(QStringLiteral("/app/appIndex.html")); }

std::optional<QJsonObject> post(const QString &url, const QVariantMap &form)
{
    const auto reply = NetRequestUtils::requestServerByPost(url, form);
    // A missing reply and a non-object reply, such as an array, both give nothing, so callers only
    // ever see objects.
    if (!reply || !reply->isObject())
        return std::nullopt;
    return reply->toObject();
}

void send(QObject *context, Button *button, std::function<std::optional<QJsonObject>()> request,
          std::function<void(const std::optional<QJsonObject> &)> done)
{
    // The QPointer lets the completion skip re-enabling a button that was deleted while the
    // request ran.
    QPointer<Button> control(button);
    if (control)
        control->setEnabled(false);
    // This wrapper runs only inside runOffMain's guarded call. If context is gone it never runs,
    // and the button stays disabled.
    runOffMain(context, std::move(request), [control, done = std::move(done)](const std::optional<QJsonObject> &reply) {
        if (control)
            control->setEnabled(true);
        done(reply);
    });
}

void runOffMain(QObject *context, std::function<std::optional<QJsonObject>()> request,
                std::function<void(const std::optional<QJsonObject> &)> done)
{
    // The guard is checked on the main thread, after the request, and tells whether context was
    // destroyed while the request ran.
    QPointer<QObject> guard(context);
    Dispatch::network([guard, request = std::move(request), done = std::move(done)] {
        const std::optional<QJsonObject> reply = request();
        // reply is captured by value into the main-thread task, so the network task can finish
        // before done runs.
        Dispatch::main([guard, reply, done] {
            if (guard)
                done(reply);
        });
    });
}

}
