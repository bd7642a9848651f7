/*
 * Builds the three labels from the frame once, in the constructor; nothing is laid out again
 * later. The text fills the top half, the bar sits 5 points under it, and the count starts just
 * past the bar's end.
 */
#include "ui/UCProgressView.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"

UCProgressView::UCProgressView(const QString &text, qint32 total, qint32 progress, const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_textLabel(new Label(this))
    , m_progressLabel(new Label(this))
    , m_countLabel(new Label(this))
{
    setGeometry(frame);
    const int w = frame.width(), h = frame.height();
    m_textLabel->setGeometry(0, 0, w, h / 2);
    m_textLabel->setFont(Fonts::system(12));
    m_textLabel->setText(text);

    // Nobody has voted yet: no bar rather than a division by zero.
    m_barWidth = total == 0 ? 0.0 : qreal(progress) * (w - 30) / total;
    const int textBottom = m_textLabel->y() + m_textLabel->height();
    // The bar is a 6-point-tall label with a filled background, rounded to whole points.
    m_progressLabel->setGeometry(0, textBottom + 5, qRound(m_barWidth), 6);
    m_progressLabel->setBackgroundColor(QColor::fromRgbF(0.8f, 0.4f, 0.4f));

    // Continuing the example, the count starts at x 81, 2 points above the text's bottom, so it
    // straddles the bar's row.
    m_countLabel->setGeometry(qRound(m_barWidth + 1), textBottom - 2, w, 20);
    m_countLabel->setFont(Fonts::system(9));
    m_countLabel->setText(QStringLiteral("%1票").arg(progress));
}
