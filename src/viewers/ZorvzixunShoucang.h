#pragma once

#include "net/models/CollectItemModel.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/TableView.h"
#include "ui/BaseViewController.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

// The reader's favourites kept on this device, newest first, each reopened in the screen of its
// kind. The rows are read once when the view loads: favourites changed on a screen opened from
// here show the next time the list opens. A row is deleted with its "删除" button, shown by a
// left swipe over the row (a right swipe hides it again) or by the row's context menu. Opened
// as the root of its own presentation; Back closes it.
class ZorvzixunShoucang : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("收藏");
    static constexpr int PhotoSetRowHeight = 110;
    static constexpr int RowHeight = 72;
    static constexpr int ThumbnailLimit = 3;

    // Which screen a favourite opens, and what it is told. A photo set opens the viewer made from
    // the favourite's rebuilt list item (`photoSet`), or by class name from its ids when it was
    // kept without one; every other kind a screen by class name.
    struct Route
    {
        QString className;
        QVariantMap properties;
        std::optional<IndexNewsItemModel> photoSet;
    };
    static std::optional<Route> routeFor(const CollectItemModel &favourite);
    static int heightFor(const CollectItemModel &favourite);
    // The kind's tag ("专题", "直播", "投票"), empty for articles and photo sets.
    static QString tagFor(const CollectItemModel &favourite);
    // The thumbnails of a photo-set row: the first three pictures of the set, left to right.
    static QList<QRect> thumbnailFrames(const CollectItemModel &favourite, int screenWidth);

    explicit ZorvzixunShoucang(QObject *parent = nullptr);

    const QList<CollectItemModel> &favInfoArray() const { return m_rows; }
    TableView *tableView() const { return m_table; }
    Button *backButton() const { return m_backBtn; }

    void Back();
    // Opens the row's favourite on this list's navigation.
    void openRow(int row);
    // Deletes every favourite with the row's ids and shows what the store then holds.
    void deleteRow(int row);

    // TableView
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void createViews() override;
    void loadDataSource() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    TableViewCell *photoSetCell(int row) const;
    TableViewCell *standardCell(int row) const;
    // The delete a row's button or menu asks for.
    std::function<void()> deleteAction(int row) const;

    QList<CollectItemModel> m_rows;
    QPointer<TableView> m_table;
    QPointer<Button> m_backBtn;
    QPointer<Button> m_titleBtn;
};
