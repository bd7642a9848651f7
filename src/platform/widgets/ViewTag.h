#pragma once

class QWidget;

// Integer tags on widgets, as screens use them to find their subviews again. A widget without a
// tag answers 0.
namespace ViewTag {
void set(QWidget *widget, int tag);
int of(const QWidget *widget);
// The widget itself or the first descendant (depth first, in child order) with the tag.
QWidget *find(QWidget *root, int tag);
}
