#pragma once

#include <QLabel>
#include <QTextOption>

// A label as screens use it: plain text (never guessed as rich text), transparent background,
// the 17-pt system font, one line unless told otherwise.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    // 0 = as many lines as the text needs (wrapped at the label's width), 1 = a single line. A
    // word longer than a line is broken where the line ends, as the phone's labels do.
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_lines; }
    void setTextColor(const QColor &color);
    QColor textColor() const;
    void setBackgroundColor(const QColor &color);
    // A one-line text too long for the label ends in "…" instead of being cut (off by default).
    void setElideMode(Qt::TextElideMode mode);
    // The text as drawn: elided when the label elides and the text does not fit.
    QString shownText() const;

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTextOption wrapping() const;

    int m_lines = 1;
    Qt::TextElideMode m_elide = Qt::ElideNone;
};
