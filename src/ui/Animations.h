#pragma once

#include <QColor>
#include <QMetaType>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include "utils/DateHelpers.h"

#include <optional>

class QWidget;

// How a view's layer is decorated: border, corners, clipping and shadow. Kept on the view as the
// "layerStyle" property; the shadow is also drawn through a drop-shadow effect when the view has
// no other effect.
struct LayerStyle
{
    qreal borderWidth = 0;
    QColor borderColor;
    qreal cornerRadius = 0;
    bool clipsToBounds = false;
    QColor shadowColor;
    qreal shadowOpacity = 0;
    QPointF shadowOffset;
    qreal shadowRadius = 0;
    QPainterPath shadowPath;
    bool rasterized = false;
};
Q_DECLARE_METATYPE(LayerStyle)

// One-shot view animations and layer decorations. Scale and rotation are the dynamic properties
// "scale" (1 = identity) and "rotation" (degrees) of the view. With `wait` the call returns only
// after the animation's completion has run: under a manual clock the clock is moved on in 10 ms
// steps; on the real clock the animation is brought to its end at once rather than turning a
// nested event loop.
class Animations
{
public:
    static void zoomIn(QWidget *view, float duration, bool wait);
    static void buttonPressAnimate(QWidget *view, float duration, bool wait);
    static void fadeIn(QWidget *view, float duration, bool wait);
    static void fadeOut(QWidget *view, float duration, bool wait);
    static void moveLeft(QWidget *view, float duration, bool wait, float length);
    static void moveRight(QWidget *view, float duration, bool wait, float length);
    static void moveUp(QWidget *view, float duration, bool wait, float length);
    static void moveDown(QWidget *view, float duration, bool wait, float length);
    static void rotate(QWidget *view, float duration, bool wait, int angle);

    static void frameAndShadow(QWidget *view);
    static void roundedCorners(QWidget *view);
    static void background(QWidget *view, const QString &imageFileName);
    static void shadowOnView(QWidget *view, const QString &shadowType);

    static LayerStyle layerStyle(const QWidget *view);

private:
    static void setLayerStyle(QWidget *view, const LayerStyle &style);
};

// Documents path and date-text conversion.
class UIUtils
{
public:
    static QString getDocumentsPath(const QString &fileName);
    static QString stringFromFomate(const QDateTime &date, const QString &format);
    static std::optional<QDateTime> dateFromFomate(const QString &text, const QString &format);
    // "E MMM d HH:mm:ss Z yyyy" (English names) → "MM-dd HH:mm" in the device's zone; "" when it
    // does not parse.
    static QString fomateString(const QString &text);
    static QString fomateString(const QString &text, const DateContext &ctx);
};
