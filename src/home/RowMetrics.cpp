#include "home/RowMetrics.h"

#include "platform/widgets/Screen.h"

#include <QImageReader>

QSizeF RowMetrics::viewIconSize()
{
    // The picture is fixed for the life of the program.
    static const QSizeF size = [] {
        QImageReader reader(QStringLiteral(":/pictures/liulan.png"));
        const QSize s = reader.size();
        return s.isValid() ? QSizeF(s) : QSizeF(12, 8);
    }();
    return size;
}

RowMetrics RowMetrics::current()
{
    return RowMetrics{double(Screen::width()), viewIconSize()};
}
