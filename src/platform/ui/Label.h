#pragma once

#include <QLabel>

// A label as screens use it: plain text (never guessed as rich text), transparent background,
// the 17-pt system font, one line unless told otherwise.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    // 0 = as many lines as the text needs (wrapped at the label's width), 1 = a single line.
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_lines; }
    void setTextColor(const QColor &color);
    QColor textColor() const;
    void setBackgroundColor(const QColor &color);

private:
    int m_lines = 1;
};
