#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class Button;
class QLineEdit;
class QWidget;
class ViewController;

// What the sign-in, registration and password screens share: their fields and buttons, their
// bar, where their scripts are, and the blocking post they make off the main thread.
namespace AccountForm {

// A borderless input line; `secure` masks what is typed.
QLineEdit *field(QWidget *parent, const QRect &frame, const QString &placeholder, bool secure);
// The thin line under a field.
void underline(QWidget *parent, const QRect &frame);
// A transparent button with a red title and a red 1-point border, corners of 5.
Button *outlinedButton(QWidget *parent, const QRect &frame, const QString &title);
// A right-aligned text link in the 16-point system font.
Button *linkButton(QWidget *parent, const QRect &frame, const QString &title, const QColor &colour);
// A transparent button behind the fields that ends editing.
Button *backgroundButton(QWidget *parent, const QRect &frame);

// Shows the navigation controller's bar (background 248) with the back picture on the left
// running `back`, and `title` in the middle: red 19-point text, or black in an 80 x 35 button.
enum class TitleStyle { Red, BlackButton };
void setUpBar(ViewController *screen, const QString &title, TitleStyle style, std::function<void()> back);

// Ends editing on the screen: no field keeps the focus.
void endEditing(QWidget *view);

// Addresses. Forum scripts sit under /app/mobile/bbsapi/ on the API host.
QString bbsScript(const QString &script);
QString avatarUploadUrl();
QString mobileWebPage(const QString &path);
QString productWebPage(const QString &path);
QString downloadLink();

// The blocking form post; an object reply, or nothing (no reply, not an object).
std::optional<QJsonObject> post(const QString &url, const QVariantMap &form);

// Sends with `button` disabled while the request runs off the main thread; `done` takes the
// result on the main thread unless `context` is gone by then.
void send(QObject *context, Button *button, std::function<std::optional<QJsonObject>()> request,
          std::function<void(const std::optional<QJsonObject> &)> done);

// Runs `request` on the network pool and hands its result to `done` on the main thread, unless
// `context` is gone by then.
void runOffMain(QObject *context, std::function<std::optional<QJsonObject>()> request,
                std::function<void(const std::optional<QJsonObject> &)> done);

}
