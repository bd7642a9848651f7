#pragma once

#include <QWidget>

class Label;

// One result row of a vote: the option's text, a bar as long as its share of the votes and the
// count "%d票" right after the bar. With no votes at all the bar has no length.
class UCProgressView : public QWidget
{
    Q_OBJECT
public:
    // initWithText:Total:progress:Frame:
    UCProgressView(const QString &text, qint32 total, qint32 progress, const QRect &frame, QWidget *parent = nullptr);

    Label *textLabel() const { return m_textLabel; }
    Label *progressLabel() const { return m_progressLabel; }
    Label *countLabel() const { return m_countLabel; }
    // The bar's exact width, before rounding to whole points.
    qreal barWidth() const { return m_barWidth; }

private:
    Label *m_textLabel;
    Label *m_progressLabel;
    Label *m_countLabel;
    qreal m_barWidth = 0;
};
