/*
 * Shows a picture caption as white text at the bottom of a transparent scroll view, either as
 * plain text or split into a title, a position number and body text. Each new caption fades the
 * body text out, applies the new text and sizes, recomputes the scroll content, then fades back
 * in. A generation counter shared by hideIfEmpty and fadeThen makes only the most recent request
 * finish its fade. The widget's mask follows the visible labels so touches elsewhere pass through.
 */
#include "viewers/UqCaptionView.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TextMeasurer.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>

namespace {

QFont captionFont(qreal size) { return Fonts::named(QStringLiteral("HelveticaNeue-Light"), size); }

Label *captionLabel(QWidget *parent, qreal fontSize, int lines)
{
    auto *label = new Label(parent);
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(captionFont(fontSize));
    label->setNumberOfLines(lines);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Measures the wrapped height of sample at this width, rounded up to whole pixels.
int lineHeight(const QString &sample, const QFont &font, int width)
{
    return int(std::ceil(TextMeasurer::size(sample, font, width).height()));
}

}

// Exactly three '|' parts map straight to title, number and text. With more parts, the first inner
// part shaped like digits/digits becomes the number, e.g. "a|b|3/10|c" gives title "a|b", number
// "3/10", text "c". Anything else, including two parts, gives the fallback title and text.
std::optional<UqCaptionView::Parts> UqCaptionView::parse(const QString &caption)
{
    if (caption.isEmpty())
        return std::nullopt;
    QString plain = caption;
    plain.remove(QLatin1Char('{'));
    plain.remove(QLatin1Char('}'));
    const QStringList parts = plain.split(QLatin1Char('|'));
    if (parts.size() == 3)
        return Parts{parts[0], parts[1], parts[2]};
    static const QRegularExpression position(QStringLiteral("^\\d+/\\d+$"));
    // The first and last parts are never tried, so title and text each get at least one part.
    for (qsizetype i = 1; parts.size() > 3 && i + 1 < parts.size(); ++i) {
        if (!position.match(parts[i]).hasMatch())
            continue;
        return Parts{parts.mid(0, i).join(QLatin1Char('|')), parts[i], parts.mid(i + 1).join(QLatin1Char('|'))};
    }
    return Parts{FallbackTitle, QString(), FallbackText};
}

UqCaptionView::UqCaptionView(int screenWidth, QWidget *parent)
    : ScrollView(parent)
    , m_screenWidth(screenWidth)
{
    setBackgroundColor(Qt::transparent);
    setAutoFillBackground(false);
    setBounces(true);
    setAlwaysBounceVertical(true);
    setScrollsToTop(false);
    m_title = captionLabel(contentWidget(), 15, 1);
    m_number = captionLabel(contentWidget(), 15, 1);
    m_text = captionLabel(contentWidget(), 12, 0);
    m_title->setGeometry(0, 0, m_screenWidth - 85, 20);
    m_number->setGeometry(m_screenWidth - 80, 0, 80, 20);
    m_text->setGeometry(0, 21, m_screenWidth - 60, 20);
    // The labels move with the content offset, so the touch mask is rebuilt on each scroll.
    connect(this, &ScrollView::scrolled, this, [this] { setMask(touchRegion()); });
}

bool UqCaptionView::hideIfEmpty(const QString &caption)
{
    m_hasCaption = !caption.isEmpty();
    if (m_hasCaption) {
        show();
        return false;
    }
    // Bumping the generation makes any pending fade callback return without applying its text.
    ++m_generation; // a fade still running changes nothing now
    m_text->clear();
    hide();
    setContentSize(QSize(0, 0));
    setContentInset(QMargins());
    setContentOffset(QPoint(0, 0));
    return true;
}

void UqCaptionView::fadeThen(std::function<void()> apply)
{
    const quint64 generation = ++m_generation;
    QPointer<UqCaptionView> self(this);
    // The callback checks both that the view still exists and that no newer fade or hide started
    // since.
    Animator::animate(FadeOutMs, m_text, "opacity", 0.0, [self, generation, apply](bool) {
        if (!self || generation != self->m_generation)
            return;
        apply();
        self->resetContent();
        Animator::animate(FadeInMs, self->m_text, "opacity", 1.0);
    });
}

void UqCaptionView::setAttributedCaption(const QString &caption)
{
    m_text->clear();
    if (hideIfEmpty(caption))
        return;
    // Cannot be empty here because hideIfEmpty already returned for an empty caption.
    const Parts parts = *parse(caption);
    fadeThen([this, parts] {
        m_title->setText(parts.title);
        m_number->setText(parts.number);
        m_text->setText(parts.text);
        // Sized from the fallback title rather than the real one, so the title always gets a
        // single line's height.
        m_title->resize(m_title->width(), lineHeight(FallbackTitle, m_title->font(), m_screenWidth - 85));
        m_number->resize(m_number->width(), lineHeight(QStringLiteral("序号"), m_number->font(), m_screenWidth - 100));
        m_text->resize(width(), lineHeight(parts.text, m_text->font(), width()));
    });
}

void UqCaptionView::setCaption(const QString &caption)
{
    if (hideIfEmpty(caption))
        return;
    fadeThen([this, caption] {
        m_text->setText(caption);
        m_text->resize(width(), lineHeight(caption, m_text->font(), width()));
    });
}

void UqCaptionView::resetContent()
{
    QRect used;
    for (const Label *label : {m_title, m_number, m_text})
        used |= label->geometry();
    // Adds 10 pixels of padding below the lowest label.
    const int contentHeight = used.height() + 10;
    setContentSize(QSize(width(), contentHeight));
    // The top inset pushes short content to the bottom edge and leaves at most MaxShownHeight
    // visible before scrolling.
    setContentInset(QMargins(0, height() - qMin(contentHeight, MaxShownHeight), 0, 0));
    setContentOffset(minimumContentOffset());
    setMask(touchRegion());
}

QRegion UqCaptionView::touchRegion() const
{
    QRegion region;
    for (const Label *label : {m_title, m_number, m_text})
        if (!label->text().isEmpty())
            region |= QRect(contentWidget()->mapTo(this, label->geometry().topLeft()), label->size());
    return region.intersected(rect());
}

void UqCaptionView::resizeEvent(QResizeEvent *event)
{
    ScrollView::resizeEvent(event);
    // The top inset depends on the view's height, so content is recomputed after every resize.
    resetContent();
}
