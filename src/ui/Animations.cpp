/*
 * Runs one-shot property animations on views through Animator. Each helper sets the start value on
 * the view and hands one change to run, which can block until completion. Layer decorations read
 * the view's stored LayerStyle, change some fields and write it back through setLayerStyle, which
 * keeps a drop-shadow effect in step. UIUtils forwards to DataFolders and DateHelper.
 */
#include "ui/Animations.h"

#include "platform/core/DataFolders.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Animator.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

// Converts seconds to whole milliseconds, rounded: 0.25 gives 250 and 0.0004 gives 0.
int ms(float seconds) { return int(std::lround(double(seconds) * 1000.0)); }

void run(float duration, std::vector<Animator::Change> changes, bool wait)
{
    // The flag is shared with the completion callback, which may run after run has returned, so it
    // cannot be a plain local.
    auto done = std::make_shared<bool>(false);
    const Animator::Id id = Animator::animate(ms(duration), std::move(changes), [done](bool) { *done = true; });
    if (!wait || *done)
        return;
    // Under a manual clock, time moves on 10 ms at a time up to the duration plus one second: a
    // 0.3 s animation gets at most 131 steps, from 0 to 1300 ms.
    if (auto *manual = dynamic_cast<ManualScheduler *>(&Scheduler::current())) {
        // Bounded: an animation that never reports back is ended after its own length has passed.
        for (qint64 spent = 0; !*done && spent <= ms(duration) + 1000; spent += 10)
            manual->advance(10);
    }
    // On the real clock, or when stepping did not reach completion, the animation is ended at
    // once, so a waiting caller still returns after completion.
    if (!*done)
        Animator::finish(id);
}

void move(QWidget *view, float duration, bool wait, QPointF by)
{
    // The target is the position at call time plus the offset, rounded to whole pixels: moving
    // left by 10.6 from x 100 ends at 89.
    run(duration, {{view, "pos", view->pos() + by.toPoint()}}, wait);
}

qreal rotationOf(const QWidget *view)
{
    const QVariant v = view->property("rotation");
    return v.isValid() ? v.toDouble() : 0.0;
}

} // namespace

void Animations::zoomIn(QWidget *view, float duration, bool wait)
{
    view->setProperty("scale", 0.0);
    run(duration, {{view, "scale", 1.0}}, wait);
}

void Animations::buttonPressAnimate(QWidget *view, float duration, bool wait)
{
    // The enlarged scale is set and undone in the same animation: the view ends at identity.
    view->setProperty("scale", 1.05);
    run(duration, {{view, "scale", 1.0}}, wait);
}

void Animations::fadeIn(QWidget *view, float duration, bool wait)
{
    Animator::setOpacity(view, 0);
    run(duration, {{view, "opacity", 1.0}}, wait);
}

void Animations::fadeOut(QWidget *view, float duration, bool wait)
{
    Animator::setOpacity(view, 1);
    run(duration, {{view, "opacity", 0.0}}, wait);
}

void Animations::moveLeft(QWidget *view, float duration, bool wait, float length) { move(view, duration, wait, {-length, 0}); }
void Animations::moveRight(QWidget *view, float duration, bool wait, float length) { move(view, duration, wait, {length, 0}); }
void Animations::moveUp(QWidget *view, float duration, bool wait, float length) { move(view, duration, wait, {0, -length}); }
void Animations::moveDown(QWidget *view, float duration, bool wait, float length) { move(view, duration, wait, {0, length}); }

void Animations::rotate(QWidget *view, float duration, bool wait, int angle)
{
    // Starting from the current angle makes rotations add up: two 90-degree calls end at 180.
    // Writing the angle back creates the property on a view that was never rotated.
    const qreal from = rotationOf(view);
    view->setProperty("rotation", from);
    run(duration, {{view, "rotation", from + angle}}, wait);
}

LayerStyle Animations::layerStyle(const QWidget *view)
{
    return view->property("layerStyle").value<LayerStyle>();
}

void Animations::setLayerStyle(QWidget *view, const LayerStyle &style)
{
    view->setProperty("layerStyle", QVariant::fromValue(style));
    // An effect is made only when the view has no graphics effect at all and the shadow is
    // visible. An effect of another type leaves shadow null, so only the property is stored.
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(view->graphicsEffect());
    if (!view->graphicsEffect() && style.shadowOpacity > 0 && style.shadowColor.alpha() > 0) {
        shadow = new QGraphicsDropShadowEffect(view);
        view->setGraphicsEffect(shadow);
    }
    if (shadow) {
        QColor c = style.shadowColor;
        // Opacity scales the colour's own alpha: black at 0.8 gives alpha 0.8, and
        // half-transparent black gives 0.4. The blur radius is twice the style's radius.
        c.setAlphaF(float(c.alphaF() * style.shadowOpacity));
        shadow->setColor(c);
        shadow->setOffset(style.shadowOffset);
        shadow->setBlurRadius(style.shadowRadius * 2);
    }
    view->update();
}

void Animations::frameAndShadow(QWidget *view)
{
    LayerStyle s = layerStyle(view);
    s.borderColor = Qt::white;
    s.borderWidth = 5;
    s.shadowColor = Qt::black;
    s.shadowOpacity = 0.8;
    s.shadowOffset = {1, 3};
    s.shadowRadius = 5;
    s.clipsToBounds = false;
    setLayerStyle(view, s);
}

void Animations::roundedCorners(QWidget *view)
{
    LayerStyle s = layerStyle(view);
    s.cornerRadius = 5;
    s.clipsToBounds = true;
    setLayerStyle(view, s);
}

void Animations::background(QWidget *view, const QString &imageFileName)
{
    // The pixmap is at least 1×1, so an empty view still gets one. The image is stretched to the
    // view's size at call time.
    QPixmap pattern(view->size().expandedTo({1, 1}));
    pattern.fill(Qt::transparent);
    {
        QPainter p(&pattern);
        p.drawPixmap(pattern.rect(), QPixmap(imageFileName));
    }
    QPalette pal = view->palette();
    pal.setBrush(QPalette::Window, QBrush(pattern));
    view->setPalette(pal);
    view->setAutoFillBackground(true);
}

void Animations::shadowOnView(QWidget *view, const QString &shadowType)
{
    const qreal w = view->width(), h = view->height();
    LayerStyle s = layerStyle(view);
    // A type other than the three shapes below keeps an offset shadow with an empty path.
    // "NoShadow" makes it transparent, so setLayerStyle creates no new effect.
    s.shadowColor = shadowType == QLatin1String("NoShadow") ? QColor(Qt::transparent) : QColor(Qt::black);
    s.shadowOpacity = 0.7;
    s.shadowOffset = {10, 10};
    s.shadowRadius = 5;
    s.clipsToBounds = false;
    QPainterPath path;
    if (shadowType == QLatin1String("Trapezoidal")) {
        // The trapezoid widens past both sides: on a 100×100 view it runs from 33–66 at y 66 down
        // to -15–115 at y 115.
        path.moveTo(0.33 * w, 0.66 * h);
        path.lineTo(0.66 * w, 0.66 * h);
        path.lineTo(1.15 * w, 1.15 * h);
        path.lineTo(-0.15 * w, 1.15 * h);
        path.closeSubpath();
    } else if (shadowType == QLatin1String("Elliptical")) {
        path.addEllipse(QRectF(0, h + 5, w - 10, 15));
    } else if (shadowType == QLatin1String("Curl")) {
        path.moveTo(0, 0);
        path.lineTo(0, h + 10);
        path.quadTo(w / 2, h - 5, w, h + 10);
        path.lineTo(w, 0);
        path.closeSubpath();
        s.borderColor = Qt::white;
        s.borderWidth = 5;
        s.shadowOffset = {0, 3};
        s.shadowOpacity = 0.7;
        s.rasterized = true;
    }
    s.shadowPath = path;
    setLayerStyle(view, s);
}

QString UIUtils::getDocumentsPath(const QString &fileName) { return DataFolders::documentsFile(fileName); }

QString UIUtils::stringFromFomate(const QDateTime &date, const QString &format)
{
    return DateHelper::stringWithFormat(date, format);
}

std::optional<QDateTime> UIUtils::dateFromFomate(const QString &text, const QString &format)
{
    return DateHelper::dateFromString(text, format);
}

QString UIUtils::fomateString(const QString &text) { return fomateString(text, DateContext::system()); }

QString UIUtils::fomateString(const QString &text, const DateContext &ctx)
{
    // The incoming text carries English day and month names whatever the device's language.
    DateContext english = ctx;
    english.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Parses with US English names but the context's other settings, then formats in the original
    // context.
    const auto date = DateHelper::dateFromString(text, QStringLiteral("E MMM d HH:mm:ss Z yyyy"), english);
    return date ? DateHelper::stringWithFormat(*date, QStringLiteral("MM-dd HH:mm"), ctx) : QString();
}
