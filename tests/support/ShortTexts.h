#pragma once
// Checks of the texts a screen shows (header only: for the test folders that link the UI layers):
// badges, tags, counts, button and tab names are never drawn cut, and every font is the
// toolkit's (Fonts): sized in pixels, since a phone point is one pixel, with the CJK fallback.

#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"

#include <QFontMetricsF>
#include <QLabel>

// A text of at most this many characters, blanks aside, is never drawn cut.
inline constexpr int kShortTextLength = 4;

inline QString shortTextWithoutBlanks(QString text)
{
    text.remove(QChar::LineSeparator);
    return text.simplified().remove(u' ');
}

// How `label` draws its text when that is short and not whole, empty when it draws all of it.
inline QString shortLabelCut(const QLabel *label)
{
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return {};
    const QString text = shortTextWithoutBlanks(label->text());
    if (text.isEmpty() || text.size() > kShortTextLength)
        return {};
    const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (const auto *own = qobject_cast<const Label *>(label)) {
        const QString shown = own->shownText();
        if (shortTextWithoutBlanks(shown) != text)
            return QStringLiteral("as \"%1\"").arg(shown);
        // A clipping label shows every character and cuts the line at its edge.
        if (own->lineBreakMode() == Label::LineBreak::Clip)
            for (const QString &line : own->displayedLines())
                if (QFontMetricsF(label->font()).horizontalAdvance(line) > area.width() + 1)
                    return QStringLiteral("cut at its edge");
        return {};
    }
    if (!label->wordWrap() && QFontMetricsF(label->font()).horizontalAdvance(label->text()) > area.width() + 1)
        return QStringLiteral("cut at its edge");
    return {};
}

// How `button` draws its title when that is short and not whole, empty when it draws all of it.
inline QString shortTitleCut(const Button *button)
{
    const QString title = button->currentTitle();
    const QString text = shortTextWithoutBlanks(title);
    if (text.isEmpty() || text.size() > kShortTextLength)
        return {};
    const QString shown = button->shownTitle();
    if (shortTextWithoutBlanks(shown) != text)
        return QStringLiteral("as \"%1\"").arg(shown);
    // The title's place, moved by its insets, may reach past the button's edge.
    const QRect place = button->titleRectForContentRect(button->contentRectForBounds(button->rect()));
    if (place.left() < 0 || place.right() > button->width())
        return QStringLiteral("past the button's edge (%1 .. %2 of %3)").arg(place.left()).arg(place.right()).arg(button->width());
    return {};
}

// What is wrong with `font` as a font of the toolkit's, empty when nothing.
inline QString notToolkitFont(const QFont &font)
{
    if (font.pixelSize() <= 0)
        return QStringLiteral("font of %1 typographic points").arg(font.pointSizeF());
    const QStringList fallbacks = Fonts::system(font.pixelSize()).families();
    const QStringList families = font.families();
    if (families.size() < fallbacks.size() || families.mid(families.size() - fallbacks.size()) != fallbacks)
        return QStringLiteral("font of families \"%1\", without the CJK fallback").arg(families.join(u','));
    return {};
}

// What is wrong with the texts that `root` shows, described: short texts drawn cut, and fonts
// that are not the toolkit's.
inline QStringList shownTextFaults(QWidget *root)
{
    QWidget *window = root->window();
    QStringList found;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        const auto where = [w](const QString &text) {
            return QStringLiteral("%1 \"%2\" %3x%4 in %5")
                .arg(QString::fromLatin1(w->metaObject()->className()), text)
                .arg(w->width())
                .arg(w->height())
                .arg(QString::fromLatin1(w->parentWidget() ? w->parentWidget()->metaObject()->className() : "nothing"));
        };
        QString text;
        QFont font;
        QString cut;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            font = label->font();
            cut = shortLabelCut(label);
        } else if (auto *button = qobject_cast<Button *>(w)) {
            text = button->currentTitle();
            font = button->titleFont();
            cut = shortTitleCut(button);
        } else {
            continue;
        }
        if (!cut.isEmpty())
            found << where(text) + QStringLiteral(": drawn ") + cut;
        if (const QString wrong = text.isEmpty() ? QString() : notToolkitFont(font); !wrong.isEmpty())
            found << where(text.left(12)) + QStringLiteral(": ") + wrong;
    }
    return found;
}
