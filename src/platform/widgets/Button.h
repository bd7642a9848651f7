#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>

#include <map>

// A button with a title, a picture and a background per state (normal, highlighted while
// pressed, disabled, selected), laid out as a phone button: picture then title, centred.
// Subclasses place picture and title themselves by overriding the two rectangle operations.
// clicked() is the touch-up-inside action.
class Button : public QAbstractButton
{
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
    enum class VerticalAlignment { Center, Top, Bottom, Fill };
    enum class HorizontalAlignment { Center, Left, Right, Fill };

    explicit Button(QWidget *parent = nullptr);

    void setTitle(const QString &title, State state = Normal);
    QString title(State state = Normal) const;
    QString currentTitle() const;
    // The title as drawn at the button's present size: ending in "…" where its place is too short.
    QString shownTitle() const;
    void setTitleColor(const QColor &color, State state = Normal);
    QColor currentTitleColor() const;
    void setImage(const QPixmap &image, State state = Normal);
    QPixmap image(State state = Normal) const;
    QPixmap currentImage() const;
    void setBackgroundImage(const QPixmap &image, State state = Normal);
    QPixmap currentBackgroundImage() const;
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setTitleFont(const QFont &font);
    QFont titleFont() const { return m_font; }
    void setCornerRadius(qreal radius);
    void setBorder(qreal width, const QColor &color);

    // Nothing of it shows and it has no name: no title, picture or background in any state (a bar's
    // empty slot, a clear place under a form's fields that puts the keyboard away). A screen reader
    // and the keyboard pass it over; a finger's tap on it still does what it does.
    bool drawsNothing() const;

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setAdjustsImageWhenHighlighted(bool on) { m_dimWhenHighlighted = on; update(); }

    void setContentEdgeInsets(const QMargins &m) { m_contentInsets = m; update(); }
    void setImageEdgeInsets(const QMargins &m) { m_imageInsets = m; update(); }
    void setTitleEdgeInsets(const QMargins &m) { m_titleInsets = m; update(); }
    void setContentVerticalAlignment(VerticalAlignment a) { m_vAlign = a; update(); }
    void setContentHorizontalAlignment(HorizontalAlignment a) { m_hAlign = a; update(); }
    void setTitleAlignment(Qt::Alignment a) { m_titleAlign = a; update(); }

    int currentState() const;
    QRect contentRectForBounds(const QRect &bounds) const;
    virtual QRect titleRectForContentRect(const QRect &content) const;
    virtual QRect imageRectForContentRect(const QRect &content) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template<typename T>
    T pick(const std::map<int, T> &byState, bool (*empty)(const T &)) const;
    QSize titleSize() const;

    std::map<int, QString> m_titles;
    std::map<int, QColor> m_titleColors;
    std::map<int, QPixmap> m_images;
    std::map<int, QPixmap> m_backgrounds;
    QColor m_background = Qt::transparent;
    QFont m_font;
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    bool m_selected = false;
    bool m_dimWhenHighlighted = true;
    QMargins m_contentInsets, m_imageInsets, m_titleInsets;
    VerticalAlignment m_vAlign = VerticalAlignment::Center;
    HorizontalAlignment m_hAlign = HorizontalAlignment::Center;
    Qt::Alignment m_titleAlign = Qt::AlignCenter;
};
