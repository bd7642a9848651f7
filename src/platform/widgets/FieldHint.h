#pragma once

#include <QString>

class QLineEdit;

// The hint of a one-line field written with leading blanks ("  您的真实姓名"), which move it in
// from the field's border. The blanks become the field's inner left margin instead: the hint
// shows without them at the same place, and typed text and the caret start where the hint does
// rather than at the border. Call once the field has its font.
namespace FieldHint {
void set(QLineEdit *field, const QString &hint);
}
