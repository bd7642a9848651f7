/*
 * Draws a button whose title, title colour, picture and background picture are each kept in a map
 * keyed by state, laid out as a phone button with the picture first and the title after it. Each
 * setter stores its value and asks for a repaint, and for a new size hint where the size depends
 * on it. When painting or measuring, currentState() folds disabled, pressed and selected into one
 * key, and pick() falls back from that key through less specific ones to Normal. paintEvent and
 * shownTitle place picture and title through the two virtual rectangle operations, so a subclass
 * that overrides them changes drawing and elision together.
 */
#include "platform/widgets/Button.h"

#include "platform/widgets/Fonts.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

Button::Button(QWidget *parent)
    : QAbstractButton(parent)
    , m_font(Fonts::system(15))
{
    // A stop of the keyboard's Tab; a tap gives no focus, as on a phone.
    setFocusPolicy(Qt::TabFocus);
    // Only Normal gets a colour here; every other state falls back to it through pick() until it
    // is given one of its own.
    m_titleColors[Normal] = Qt::white;
}

void Button::setTitle(const QString &title, State state)
{
    m_titles[state] = title;
    if (state == Normal)
        setText(title); // keeps accessibility and tests that read text() working
    update();
}

QString Button::title(State state) const
{
    auto it = m_titles.find(state);
    return it == m_titles.end() ? QString() : it->second;
}

void Button::setTitleColor(const QColor &color, State state)
{
    m_titleColors[state] = color;
    update();
}

void Button::setImage(const QPixmap &image, State state)
{
    m_images[state] = image;
    updateGeometry();
    update();
}

QPixmap Button::image(State state) const
{
    auto it = m_images.find(state);
    return it == m_images.end() ? QPixmap() : it->second;
}

void Button::setBackgroundImage(const QPixmap &image, State state)
{
    m_backgrounds[state] = image;
    update();
}

void Button::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void Button::setTitleFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void Button::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void Button::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void Button::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    // The title is read before and after the flag changes because Selected is part of the state
    // key and can pick a different title.
    const QString before = currentTitle();
    m_selected = selected;
    // A reader hears the new words of a button named by what it shows ("排序|删除", then "完成"),
    // and a toggle's (a favourite's) or a tab's new state.
    if (currentTitle() != before && accessibleName().isEmpty()) {
        // Sent only when no fixed accessible name is set and the shown words really changed.
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // A button carrying the "qiyuAccessibleToggle" property reports the change as checked, any
    // other as selected; the event only names which state changed, so it is sent whether the flag
    // turns on or off.
    QAccessible::State states;
    if (property("qiyuAccessibleToggle").toBool())
        states.checked = true;
    else
        states.selected = true;
    QAccessibleStateChangeEvent stateChanged(this, states);
    QAccessible::updateAccessibility(&stateChanged);
    update();
}

bool Button::drawsNothing() const
{
    // Any one of these makes it drawn: an accessible name, text, a background colour that is not
    // fully transparent, or a border.
    if (!accessibleName().isEmpty() || !text().isEmpty() || m_background.alpha() != 0 || m_borderWidth > 0)
        return false;
    for (const auto &[state, title] : m_titles)
        if (!title.isEmpty())
            return false;
    // Pictures and backgrounds count in every state, not just the current one.
    for (const auto *pictures : {&m_images, &m_backgrounds})
        for (const auto &[state, picture] : *pictures)
            if (!picture.isNull())
                return false;
    // Nor what is laid inside it (a picture or a label of its own).
    for (const QObject *child : children())
        if (child->isWidgetType() && !static_cast<const QWidget *>(child)->isHidden())
            return false;
    return true;
}

int Button::currentState() const
{
    // Disabled overrides pressed and selected, so a disabled button always keys on 2 alone.
    if (!isEnabled())
        return Disabled;
    // Example: pressed and selected gives 1 | 4 = 5.
    int s = Normal;
    if (isDown())
        s |= Highlighted;
    if (m_selected)
        s |= Selected;
    return s;
}

// The value for the current state, else for the state without "highlighted", else normal.
template<typename T>
T Button::pick(const std::map<int, T> &byState, bool (*empty)(const T &)) const
{
    const int s = currentState();
    // Example: state 5 tries 5, then 4, then 1, then 0; state 1 tries 1, 0, 1, 0; state 2 tries 2,
    // 2, 2, 0, so a disabled button falls straight back to Normal. Repeated keys only cost a
    // second lookup.
    for (int candidate : {s, s & ~int(Highlighted), s & ~int(Selected), int(Normal)}) {
        auto it = byState.find(candidate);
        if (it != byState.end() && !empty(it->second))
            return it->second;
    }
    // With no usable value: an empty string, an invalid colour or a null pixmap.
    return T();
}

QString Button::currentTitle() const
{
    // Only a null title is skipped; a title set to an empty but non-null string is chosen and
    // hides the fallback.
    return pick<QString>(m_titles, [](const QString &t) { return t.isNull(); });
}

QColor Button::currentTitleColor() const
{
    // An invalid colour is skipped, so states without their own colour use Normal's white.
    return pick<QColor>(m_titleColors, [](const QColor &c) { return !c.isValid(); });
}

QPixmap Button::currentImage() const
{
    return pick<QPixmap>(m_images, [](const QPixmap &p) { return p.isNull(); });
}

QPixmap Button::currentBackgroundImage() const
{
    return pick<QPixmap>(m_backgrounds, [](const QPixmap &p) { return p.isNull(); });
}

QString Button::shownTitle() const
{
    const QString t = currentTitle();
    if (t.isEmpty())
        return t;
    // Elides against the width of the title rectangle at the button's current bounds, so an
    // overriding subclass elides to the place it gives the title.
    const QRect tr = titleRectForContentRect(contentRectForBounds(rect()));
    return QFontMetrics(m_font).elidedText(t, Qt::ElideRight, tr.width() + 1);
}

QSize Button::titleSize() const
{
    // The natural size of the whole title in the title font, before elision; an empty title
    // measures 0×0 and gets no room.
    const QString t = currentTitle();
    if (t.isEmpty())
        return QSize(0, 0);
    const QFontMetrics fm(m_font);
    return QSize(fm.horizontalAdvance(t), fm.height());
}

QRect Button::contentRectForBounds(const QRect &bounds) const
{
    return bounds.marginsRemoved(m_contentInsets);
}

QRect Button::imageRectForContentRect(const QRect &content) const
{
    const QPixmap img = currentImage();
    if (img.isNull())
        return QRect(content.left(), content.center().y(), 0, 0);
    // Device-independent size, so a 60×60 pixmap at pixel ratio 3 takes 20×20.
    QSize is = (img.deviceIndependentSize()).toSize();
    const QSize ts = titleSize();
    const int total = is.width() + ts.width();
    int x = content.left();
    switch (m_hAlign) {
    // Picture and title are centred as one block. Example: content at left 0 and 100 wide, picture
    // 20, title 40: total 60, so x = 20 and the title follows at 40.
    case HorizontalAlignment::Center: x = content.left() + (content.width() - total) / 2; break;
    case HorizontalAlignment::Right: x = content.right() + 1 - total; break;
    // Fill stretches the picture over the whole width only when there is no title; with a title it
    // stays at the left.
    case HorizontalAlignment::Fill:
        if (ts.isEmpty())
            is.setWidth(content.width());
        break;
    case HorizontalAlignment::Left: break;
    }
    int y = content.top();
    switch (m_vAlign) {
    case VerticalAlignment::Center: y = content.top() + (content.height() - is.height()) / 2; break;
    case VerticalAlignment::Bottom: y = content.bottom() + 1 - is.height(); break;
    case VerticalAlignment::Fill: is.setHeight(content.height()); break;
    case VerticalAlignment::Top: break;
    }
    // Image insets shift the picture rather than shrink it: left minus right across, top minus
    // bottom down.
    return QRect(QPoint(x, y), is).translated(m_imageInsets.left() - m_imageInsets.right(),
                                              m_imageInsets.top() - m_imageInsets.bottom());
}

QRect Button::titleRectForContentRect(const QRect &content) const
{
    const QSize ts = titleSize();
    if (ts.isEmpty())
        return QRect(content.center(), QSize(0, 0));
    const QPixmap img = currentImage();
    const int iw = img.isNull() ? 0 : int(img.deviceIndependentSize().width());
    // The title is cut to the room left beside the picture, never below zero. Example: content
    // 100, picture 20, title 120 gives a width of 80.
    const int tw = qMin(ts.width(), qMax(0, content.width() - iw));
    int x = content.left() + iw;
    switch (m_hAlign) {
    // The same block centring as for the picture: with the example above, (100 - 20 - 40) / 2 + 20
    // = 40, just right of the picture.
    case HorizontalAlignment::Center: x = content.left() + (content.width() - iw - tw) / 2 + iw; break;
    case HorizontalAlignment::Right: x = content.right() + 1 - tw; break;
    case HorizontalAlignment::Fill:
        // Fill gives the title all the room right of the picture; here the title insets shrink it
        // as margins instead of shifting it.
        return QRect(content.left() + iw, content.top(), content.width() - iw, content.height())
            .marginsRemoved(m_titleInsets);
    case HorizontalAlignment::Left: break;
    }
    // Centred vertically unless aligned Top or Bottom; vertical Fill also centres the title.
    int y = content.top() + (content.height() - ts.height()) / 2;
    if (m_vAlign == VerticalAlignment::Top)
        y = content.top();
    else if (m_vAlign == VerticalAlignment::Bottom)
        y = content.bottom() + 1 - ts.height();
    return QRect(x, y, tw, ts.height()).translated(m_titleInsets.left() - m_titleInsets.right(),
                                                   m_titleInsets.top() - m_titleInsets.bottom());
}

QSize Button::sizeHint() const
{
    const QPixmap img = currentImage();
    const QSize is = img.isNull() ? QSize(0, 0) : img.deviceIndependentSize().toSize();
    const QSize ts = titleSize();
    // Picture and title side by side: widths summed, the taller height kept, content insets added,
    // at least 1×1. It uses the current state's picture and title, so the hint follows the state.
    return QSize(is.width() + ts.width(), qMax(is.height(), ts.height()))
               .grownBy(m_contentInsets)
               .expandedTo(QSize(1, 1));
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by half the border width so the stroke, centred on the path, stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(r, m_radius, m_radius);
    // Painting order: colour in the rounded shape, background picture stretched over the whole
    // rectangle, border, picture, title.
    if (m_background.alpha() > 0)
        p.fillPath(shape, m_background);
    const QPixmap bg = pick<QPixmap>(m_backgrounds, [](const QPixmap &x) { return x.isNull(); });
    if (!bg.isNull())
        p.drawPixmap(rect(), bg);
    if (m_borderWidth > 0) {
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.drawPath(shape);
    }
    const QRect content = contentRectForBounds(rect());
    const QPixmap img = currentImage();
    // A pressed picture is dimmed only when dimming is on and no picture is set for Highlighted.
    const bool dim = isDown() && m_dimWhenHighlighted && !m_images.count(Highlighted);
    if (!img.isNull()) {
        const QRect ir = imageRectForContentRect(content);
        p.drawPixmap(ir, img);
        if (dim) {
            // SourceAtop darkens only where the picture has paint, leaving its transparent pixels
            // as they were.
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.fillRect(ir, QColor(0, 0, 0, 90));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    const QString t = currentTitle();
    if (!t.isEmpty()) {
        const QRect tr = titleRectForContentRect(content);
        p.setFont(m_font);
        QColor c = currentTitleColor();
        // A pressed title is drawn at half its alpha unless Highlighted has a colour of its own.
        if (isDown() && !m_titleColors.count(Highlighted))
            c.setAlphaF(c.alphaF() * 0.5);
        p.setPen(c);
        // Draws the elided title inside the title rectangle.
        p.drawText(tr, int(m_titleAlign) | Qt::TextSingleLine, shownTitle());
    }
}
