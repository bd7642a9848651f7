#pragma once

#include <QSizeF>

class QLabel;

// The size a label's text needs at the label's width (unbounded height), with its font, line
// breaking and alignment; not rounded.
namespace LabelContentSize {
QSizeF contentSize(const QLabel *label);
}
