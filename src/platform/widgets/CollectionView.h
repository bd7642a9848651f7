#pragma once

#include "platform/widgets/ReusePool.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableView.h"

#include <QMargins>

#include <functional>
#include <map>
#include <vector>

class CollectionView;
class TapGestureRecognizer;

// One item of a CollectionView; screens put their widgets into it.
class CollectionViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr)
        : QWidget(parent), m_reuseIdentifier(reuseIdentifier) {}
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    virtual void prepareForReuse() {}

private:
    QString m_reuseIdentifier;
};

// Items, their cells and taps. Not owned by the view.
class CollectionViewDataSource
{
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView *view) { Q_UNUSED(view); return 1; }
    virtual int numberOfItems(CollectionView *view, int section) = 0;
    virtual CollectionViewCell *cellForItem(CollectionView *view, const IndexPath &index) = 0;
    // A new widget each time the header comes into view; the view deletes it when it leaves.
    virtual QWidget *viewForHeader(CollectionView *view, int section) { Q_UNUSED(view); Q_UNUSED(section); return nullptr; }
    virtual void didSelectItem(CollectionView *view, const IndexPath &index) { Q_UNUSED(view); Q_UNUSED(index); }
};

// Where items and section headers go. prepare() runs on every reload.
class CollectionViewLayout
{
public:
    virtual ~CollectionViewLayout() = default;
    virtual void prepare(CollectionView *view) = 0;
    virtual QSize contentSize() const = 0;
    virtual QRect frameForItem(const IndexPath &index) const = 0;
    virtual QRect frameForHeader(int section) const = 0;
};

// Rows of equal items filling the width, section by section, each with an optional header.
class FlowLayout : public CollectionViewLayout
{
public:
    QSize itemSize{50, 50};
    int lineSpacing = 10;
    int itemSpacing = 10;
    QMargins sectionInset;
    std::function<QSize(int section)> headerSize; // empty: no headers

    void prepare(CollectionView *view) override;
    QSize contentSize() const override { return m_size; }
    QRect frameForItem(const IndexPath &index) const override;
    QRect frameForHeader(int section) const override;

private:
    std::vector<std::vector<QRect>> m_items;
    std::vector<QRect> m_headers;
    QSize m_size;
};

// A grid of reusable cells placed by a layout; only the cells in view exist.
class CollectionView : public ScrollView
{
    Q_OBJECT
public:
    // The view owns the layout.
    explicit CollectionView(CollectionViewLayout *layout, QWidget *parent = nullptr);
    ~CollectionView() override;

    void setDataSource(CollectionViewDataSource *source) { m_source = source; }
    CollectionViewDataSource *dataSource() const { return m_source; }
    CollectionViewLayout *layout() const { return m_layout.get(); }
    void reloadData();
    // The item at `from` now stands at `to` in its section (the data source has moved it): the
    // cells in view take their new places, the moved one (and the focus it holds) with its item.
    void moveItem(const IndexPath &from, const IndexPath &to);
    int numberOfSections() const { return int(m_counts.size()); }
    int numberOfItems(int section) const { return m_counts.value(section); }

    CollectionViewCell *dequeueReusableCell(const QString &identifier);
    CollectionViewCell *cellForItem(const IndexPath &index) const;
    QList<CollectionViewCell *> visibleCells() const;
    std::optional<IndexPath> indexPathForItemAt(QPoint contentPoint) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell *cell) const;
    // What a tap on the item does (the keyboard's Enter on it too): tells the data source.
    void activateItem(const IndexPath &index);
    // The recognizer that selects items; subclasses narrow where it may begin.
    TapGestureRecognizer *tapGestureRecognizer() const { return m_tap; }

signals:
    void itemSelected(const IndexPath &index);

protected:
    void layoutContent() override;

private:
    std::unique_ptr<CollectionViewLayout> m_layout;
    CollectionViewDataSource *m_source = nullptr;
    QList<int> m_counts;
    std::map<IndexPath, CollectionViewCell *> m_visible;
    ReusePool<CollectionViewCell> m_pool;
    std::map<int, QPointer<QWidget>> m_headers;
    TapGestureRecognizer *m_tap;
    bool m_tiling = false;
};
