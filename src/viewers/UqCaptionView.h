#pragma once

#include "platform/widgets/ScrollView.h"

#include <optional>

class Label;

// The caption under a photo-set picture: the set's title and the picture's number on the first
// line, the picture's text under them. At most MaxShownHeight points of it stand above the
// bottom edge; a longer text scrolls up into view. Touches beside the labels reach the picture.
class UqCaptionView : public ScrollView
{
    Q_OBJECT
public:
    static constexpr int MaxShownHeight = 65;
    static constexpr int FadeOutMs = 200;
    static constexpr int FadeInMs = 100;
    static inline const QString FallbackTitle = QStringLiteral("标题");
    static inline const QString FallbackText = QStringLiteral("描述文字");

    struct Parts {
        QString title, number, text;
        bool operator==(const Parts &) const = default;
    };
    // "title|number|text" with "{" and "}" dropped; nothing for an empty caption (the view
    // hides). A caption of another shape gives the fallback title, no number and the fallback
    // text, unless a middle part is a picture number ("3/12"): the parts before it are the title
    // and those after it the text, so a "|" inside a title or a text keeps its caption.
    static std::optional<Parts> parse(const QString &caption);

    // `screenWidth` places the labels, as on the phone.
    UqCaptionView(int screenWidth, QWidget *parent = nullptr);

    // The caption of a page ("title|i/n|text"); an empty one hides the view.
    void setAttributedCaption(const QString &caption);
    // A plain caption: only the text label changes.
    void setCaption(const QString &caption);
    // Whether the last caption had any text (an empty one hides the view).
    bool hasCaption() const { return m_hasCaption; }
    // How far the reader has scrolled the caption up from where it rests.
    int scrolledUp() const { return contentOffset().y() - minimumContentOffset().y(); }

    Label *titleLabel() const { return m_title; }
    Label *numberLabel() const { return m_number; }
    Label *textLabel() const { return m_text; }
    // The part of the view that takes touches: the labels where they show.
    QRegion touchRegion() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fadeThen(std::function<void()> apply);
    void resetContent();
    bool hideIfEmpty(const QString &caption);

    int m_screenWidth;
    Label *m_title;
    Label *m_number;
    Label *m_text;
    quint64 m_generation = 0;
    bool m_hasCaption = false;
};
