#pragma once

#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/ModalPanel.h"

#include <QHash>
#include <QPixmap>

#include <memory>

class Button;
class CollectionView;
class Label;
class NavigationBar;
class NavigationItem;

// The photo library's multi-picture picker: the photos as a grid of thumbnails, four a row; a
// tap chooses a photo or takes the choice back, and no more than the maximum can be chosen.
// "完成" answers the chosen photos in the order they were chosen, "取消" answers none; either
// closes the picker unless it is asked to stay open. Asked for,
// a bar under the photos chooses every photo up to the maximum ("全选") or none ("全不选").
class PhotoLibraryPicker : public ModalPanel
{
    Q_OBJECT
public:
    PhotoLibraryPicker(QList<PhotoAsset> photos, int maxCount, MediaPicker::PhotosDone done,
                       bool selectAllBar = false);
    ~PhotoLibraryPicker() override;

    static constexpr int ToolbarHeight = 44;

    const QList<PhotoAsset> &photos() const { return m_photos; }
    int maxCount() const { return m_max; }
    // Indexes of the chosen photos, in the order chosen.
    const QList<int> &selection() const { return m_selection; }
    // Chooses the photo, or takes it back; a choice past the maximum is refused (false).
    bool toggle(int index);
    void finish();
    void cancel();
    // "完成" leaves the picker on screen, for whoever took the photos to lay its progress over it
    // and dismiss() it once done with them; "取消" still closes it at once.
    void setStaysOpenOnDone(bool stays) { m_staysOpen = stays; }
    void selectAll();
    void selectNone();

    CollectionView *grid() const { return m_grid; }
    Button *doneButton() const { return m_done; }
    Label *emptyLabel() const { return m_empty; }
    // The bar of "全选" and "全不选"; nothing unless asked for.
    QWidget *toolbar() const { return m_toolbar; }
    Button *selectAllButton() const { return m_selectAll; }
    Button *selectNoneButton() const { return m_selectNone; }
    // Thumbnails decoded so far (they load off the main thread).
    int thumbnailCount() const { return int(m_thumbs.size()); }
    QPixmap thumbnail(int index) const { return m_thumbs.value(index); }

protected:
    void layoutPanel() override;

private:
    class Source;
    void answer(const QList<PhotoAsset> &chosen);
    void updateTitle();
    void loadThumbnails();

    QList<PhotoAsset> m_photos;
    int m_max;
    MediaPicker::PhotosDone m_doneBlock;
    QList<int> m_selection;
    QHash<int, QPixmap> m_thumbs;
    std::unique_ptr<Source> m_source;
    NavigationBar *m_bar;
    NavigationItem *m_item;
    Button *m_done;
    CollectionView *m_grid;
    Label *m_empty;
    QWidget *m_toolbar = nullptr;
    QWidget *m_toolbarLine = nullptr;
    Button *m_selectAll = nullptr;
    Button *m_selectNone = nullptr;
    bool m_answered = false;
    bool m_staysOpen = false;
};
