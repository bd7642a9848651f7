#pragma once

#include <QLabel>
#include <QList>
#include <QStringList>

// A label as screens use it: plain text (never guessed as rich text), transparent background,
// the 17-pt system font, one line unless told otherwise. A text that does not fit ends in "…" on
// the last line the label shows, as the phone's labels do, unless a line-break mode says otherwise.
class Label : public QLabel
{
    Q_OBJECT
public:
    // How the lines are broken and how a text that does not fit is cut. Every mode but CharWrap
    // breaks lines between words (and a word longer than a line where the line ends). The wrap
    // modes show the lines that fit and mark nothing; Clip cuts the last line at the label's edge;
    // the Truncate modes put "…" on the last shown line, at its tail (the default), head or middle.
    enum class LineBreak { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    // 0 = as many lines as the label's height holds (and as the text needs, when measured),
    // 1 = a single line, n = at most n lines.
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_lines; }
    void setLineBreakMode(LineBreak mode);
    LineBreak lineBreakMode() const { return m_lineBreak; }
    void setTextColor(const QColor &color);
    QColor textColor() const;
    void setBackgroundColor(const QColor &color);

    // The lines as drawn at the label's present size, "…" included where the text is cut.
    virtual QStringList displayedLines() const;
    // The same lines as one text, joined by line breaks.
    QString shownText() const;

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

    struct Lines
    {
        QStringList texts;
        QList<qreal> heights; // each line's height as laid out in the font
        bool fits = true;     // the whole text is shown
    };
    // The lines of this label's text in `font`, `width` wide: at most `maxLines` of them, and no
    // more than fit `maxHeight` (a line may stick out by a quarter of its height; the first one
    // always shows), broken and cut as the line-break mode says. Only what can show is laid out,
    // so a very long text costs no more than a short one.
    Lines lines(const QFont &font, qreal width, int maxLines, qreal maxHeight) const;

private:
    QRect textArea() const;
    Lines linesInArea() const;

    int m_lines = 1;
    LineBreak m_lineBreak = LineBreak::TruncateTail;
};
