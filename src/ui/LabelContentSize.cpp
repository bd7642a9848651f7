/*
 * Measures a label's text at its current width with its font and horizontal alignment, via
 * TextMeasurer.
 */
#include "ui/LabelContentSize.h"

#include "platform/widgets/TextMeasurer.h"

#include <QLabel>

namespace LabelContentSize {
QSizeF contentSize(const QLabel *label)
{
    return TextMeasurer::size(label->text(), label->font(), label->width(), int(label->alignment() & Qt::AlignHorizontal_Mask));
}
}
