/*
 * Turns a hint's leading blanks into the field's left text margin and shows the rest as its
 * placeholder text.
 */
#include "platform/widgets/FieldHint.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace FieldHint {

void set(QLineEdit *field, const QString &hint)
{
    qsizetype blanks = 0;
    while (blanks < hint.size() && hint.at(blanks) == u' ')
        ++blanks;
    const QMargins margins = field->textMargins();
    // The blanks' width in the field's font becomes the left margin; the top, right and bottom
    // margins keep their values.
    field->setTextMargins(QFontMetrics(field->font()).horizontalAdvance(hint.left(blanks)), margins.top(),
                          margins.right(), margins.bottom());
    field->setPlaceholderText(hint.mid(blanks));
}

}
