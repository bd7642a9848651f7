#pragma once

#include "net/models/PhotographItem.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"
#include "ui/ListPage.h"

#include <QList>
#include <QString>

class RefreshHeader;

// The photo community's home page, as the page of its column in the news home: one picture card
// per channel. The cached channels show at once, then a refresh runs on the network pool; its
// list replaces the shown one when it comes, and a refresh that fails keeps the cards.
class PhotographIndexController : public ViewController, public ListPage, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int CardHeight = 173;
    static constexpr int PictureHeight = 165;

    explicit PhotographIndexController(QObject *parent = nullptr);
    ~PhotographIndexController() override;

    TableView *table_view() override;
    const QList<PhotographItem> &items() const { return m_items; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }

    void refresh();

    // What a channel opens: type 0 its feed, type 1 its web page, anything else nothing.
    static ViewController *screenForItem(const PhotographItem &item);

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *, const IndexPath &) override { return CardHeight; }
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void viewDidLoad() override;
    void teardown() override;

private:
    QList<PhotographItem> m_items;
    quint64 m_generation = 0;
    TableView *m_table = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
};
