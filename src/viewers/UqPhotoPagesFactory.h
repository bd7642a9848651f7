#pragma once

#include "platform/widgets/Button.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class UqCaptionView;

// The interface states of the photo-set viewer. The app only ever browses (with its bars shown
// or hidden); the tagging and commenting states keep the items the viewer offers in them.
enum class PhotoPagesState { Browsing, BrowsingInterfaceHidden, TaggingIdle, TaggingNew, CommentingIdle, CommentingNew };

// One item of the viewer's bars: a picture button drawn in the bar's tint (or in its own
// colours), a titled button, or a flexible space (no widget).
class PhotoBarItem : public Button
{
    Q_OBJECT
public:
    enum class Kind {
        Done, FlexibleSpace, Save, Favourite, Share, CommentInput, CommentList,
        DoneTagging, Cancel, HideComments, CommentsExit,
    };

    PhotoBarItem(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The picture drawn in `colour`, or in its own colours when `colour` is invalid.
    void setTintColor(const QColor &colour);
    QColor tintColor() const { return m_tint; }
    bool drawnInOwnColours() const { return !m_tint.isValid(); }
    void setDrawnInOwnColours() { setTintColor(QColor()); }
    QString pictureName() const { return m_picture; }
    // Takes what is left of its bar when the bar has no flexible space.
    bool stretches() const { return m_kind == Kind::CommentInput; }

private:
    Kind m_kind;
    QString m_picture;
    QColor m_tint;
};

// A bar of the viewer: 44 points high, transparent, items from the left with flexible spaces
// sharing what is left.
class PhotoToolbar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 44;
    static constexpr int EdgeMargin = 8;

    explicit PhotoToolbar(QWidget *parent = nullptr);
    // Null entries are flexible spaces. Items not in the list leave the bar (they stay alive).
    void setItems(const QList<PhotoBarItem *> &items);
    QList<PhotoBarItem *> items() const;
    QList<PhotoBarItem::Kind> kinds() const { return m_kinds; }
    void setBackground(const QPixmap &background);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutItems();
    QList<QPointer<PhotoBarItem>> m_items;
    QList<PhotoBarItem::Kind> m_kinds;
    QPixmap m_background;
};

// What the viewer's bars hold in each state, the buttons in them, the bars themselves and the
// caption view.
class UqPhotoPagesFactory
{
public:
    using Kind = PhotoBarItem::Kind;
    static inline const QColor BarTint = QColor::fromRgbF(0.99f, 0.99f, 0.99f, 1.0f);

    static QList<Kind> upperToolbarItems(PhotoPagesState state);
    static QList<Kind> lowerToolbarItems(PhotoPagesState state);
    static QList<Kind> upperItemsForBrowsingState();
    static QList<Kind> lowerItemsForBrowsingState();

    // A new item of that kind, its picture in the bar's tint except the comment list's.
    static PhotoBarItem *makeItem(Kind kind, QWidget *parent = nullptr);
    // The bars, placed in `viewer`: the upper one 8 points below its top, the lower one at its
    // bottom, both the viewer's width.
    static PhotoToolbar *upperToolbar(QWidget *viewer);
    static PhotoToolbar *lowerToolbar(QWidget *viewer);
    static void placeUpperToolbar(PhotoToolbar *bar, QSize viewer);
    static void placeLowerToolbar(PhotoToolbar *bar, QSize viewer);
    // The bars' background in every state: an empty picture.
    static QPixmap toolbarBackground(PhotoPagesState state);
    // The caption view over a page area of `pageArea` size, 20 points in from each side.
    static UqCaptionView *captionView(QWidget *viewer, int screenWidth);
    static void placeCaptionView(UqCaptionView *caption, QSize pageArea);

    // The app's pictures of the bars ("icon_a15", "icon_a17", "icon_a18", "icon_a20",
    // "icon_a22", "commentinput", "placeholder"): shipped ones first, otherwise drawn here.
    static QPixmap picture(const QString &name);
    static QPixmap tinted(const QPixmap &picture, const QColor &colour);
};
