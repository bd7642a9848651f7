#pragma once

#include "affairs/TipOffItemFrame.h"
#include "net/models/PoliticsModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"
#include "ui/ListPage.h"

#include <QJsonValue>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>

class Button;
class RefreshHeader;

// The public-affairs board's home page, the news home's page of its column: the newest board
// items of the board's index reply, a footer button to the full list and a floating publish
// button. The last index reply is kept on the device and shown at once; a refresh starts when
// the page is built and on every pull. The request runs on the network pool and its reply is
// applied on the main thread; a reply to a refresh that a newer one replaced changes nothing.
class TipOffViewController : public ViewController,
                             public ListPage,
                             public TableViewDataSource,
                             public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int TableBottomGap = 113;
    static constexpr int FooterHeight = 40;
    static constexpr int PublishAboveBottom = 200;
    static inline const QString MoreTitle = QStringLiteral("查看更多>>");

    explicit TipOffViewController(QObject *parent = nullptr);
    ~TipOffViewController() override;

    TableView *table_view() override;
    const std::optional<PoliticsModel> &politicsModel() const { return m_politicsModel; }
    const QList<std::shared_ptr<TipOffItemFrame>> &itemFrames() const { return m_itemFrames; }
    Button *tousuBtn() const { return m_tousuBtn; }
    Button *moreButton() const { return m_moreButton; }
    RefreshHeader *refreshHeader() const { return m_header; }

    // The index request's form: the board's fields and the reader's token ("" when signed out).
    static QVariantMap indexForm();
    // BLOCKING. The reply's `data` when its statecode reads 1, else nothing.
    static std::optional<QJsonValue> loadPoliticsIndex();
    static QList<std::shared_ptr<TipOffItemFrame>> tipOffItemFramesWithTipOffItems(const QList<PoliticsItem> &items);

    // The pull's action: asks the index again.
    void refresh();
    void showMoreList();
    void publicAcion();

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void teardown() override;

private:
    void addHeader();
    // A stored or freshly answered index `data`; a value that is not a dictionary gives no model.
    void showIndex(const QJsonValue &data);

    std::optional<PoliticsModel> m_politicsModel;
    QList<std::shared_ptr<TipOffItemFrame>> m_itemFrames;
    quint64 m_generation = 0;

    TableView *m_table = nullptr;
    RefreshHeader *m_header = nullptr;
    Button *m_tousuBtn = nullptr;
    Button *m_moreButton = nullptr;
};
