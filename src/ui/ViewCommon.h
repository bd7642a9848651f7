#pragma once

#include "ui/EaseBlankPageView.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>

class EaseLoadingView;
class QWidget;

// Operations every view answers: frame setters, hairlines and gradients, removal of tagged
// subviews, and the two overlays a view can carry (a loading indicator and an empty-or-error
// page), each made once per view and kept with it.
namespace ViewCommon {
constexpr int LineTag = 1007;

void setX(QWidget *v, int x);
void setY(QWidget *v, int y);
void setWidth(QWidget *v, int width);
void setHeight(QWidget *v, int height);
void setSize(QWidget *v, QSize size);

// A gradient over the view's bounds, on top of its content; nothing without colours. Locations
// are used only when there are as many as colours. Points are in unit coordinates.
void addGradientLayerWithColors(QWidget *v, const QList<QColor> &colors, const QList<qreal> &locations,
                                QPointF startPoint, QPointF endPoint);
// Left to right.
void addGradientLayerWithColors(QWidget *v, const QList<QColor> &colors);

// Replaces the view's hairlines: half-point lines at its top and/or bottom, tagged LineTag.
void addLineUp(QWidget *v, bool up, bool down);
void addLineUp(QWidget *v, bool up, bool down, const QColor &color);
// Deletes every direct subview with the tag.
void removeViewWithTag(QWidget *v, int tag);

void beginLoading(QWidget *v);
void endLoading(QWidget *v);
void configBlankPage(QWidget *v, int kind, bool hasData, bool hasError,
                     EaseBlankPageView::ReloadBlock reloadButtonBlock = {});
// Where the empty page goes: the view's table subview (the last one when there are several; the
// page is moved into it), else the view itself.
QWidget *blankPageContainer(QWidget *v);
EaseLoadingView *loadingView(QWidget *v);
EaseBlankPageView *blankPageView(QWidget *v);

// The main screen's bounds without the top bar and the tab bar (113), or the top bar (64).
QRect frameWithOutNavTab();
QRect frameWithOutNav();
// The animation-option bits of an animation curve: curve x 65536 for curves 0 to 3, else 0.
int animationOptionsForCurve(int curve);
// A half-point line across the main screen at y.
QWidget *lineViewWithPointYY(int y);
QWidget *lineViewWithPointYY(int y, const QColor &color);
}
