#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// Pictures shipped with the app, by name as the screens call them ("blankpage_image_Hi",
// "icon_a15.png"). Looked up in the compiled-in resources under :/pictures/, in the screen's
// pixel density where the picture ships in it (NAME@2x.png, NAME@3x.png); a missing picture
// is a null pixmap and a warning (kMissingPictureWarning), as a name without a picture is a
// fault of the app.
namespace Images {
QPixmap named(const QString &name);
// The same lookup without the warning, for callers that try other places next.
QPixmap find(const QString &name);
// Pictures drawn by the app rather than shipped: the back chevron ("icon_a15") and the
// platform's "logo" mark, drawn at the screen's pixel ratio so they stay sharp.
QPixmap drawn(const QString &name, qreal pixelRatio);
// A picture's size in points: the drawn ones hold more pixels than points.
inline QSize pointSize(const QPixmap &picture) { return picture.deviceIndependentSize().toSize(); }
// Pixels a point on the app's screen (1 where there is none).
qreal screenRatio();
// A transparent picture of `points` to draw on, holding the screen's pixels: what is drawn on it
// stays sharp on a dense screen.
QPixmap canvas(QSize points);
// A picture of `size` points filled with `color`, holding the screen's pixels.
QPixmap filled(const QColor &color, QSize size);

// While one lives on this thread, a missing name is not warned about: an area's lookup that
// tries several places holds one and warns once, with missing(), when all of them failed.
class Fallbacks
{
public:
    Fallbacks();
    ~Fallbacks();
    Fallbacks(const Fallbacks &) = delete;
    Fallbacks &operator=(const Fallbacks &) = delete;
};
// Warns that `name` has no picture when `found` is null (and no Fallbacks is alive); answers
// `found` unchanged.
QPixmap missing(const QString &name, const QPixmap &found = QPixmap());
}
