#pragma once

#include "net/models/ColumnModel.h"
#include "platform/widgets/TableView.h"
#include "ui/JovNavigationController.h"

#include <QList>
#include <QPointer>

#include <optional>

class Button;

// The subscription centre, titled "栏目订阅": the server's column tree with the parent columns
// on the left and the chosen parent's children on the right, each with its subscribe button.
// The last group "订阅" gathers the subscribed and the default children. The tree is fetched
// on every opening (and again after a single-column page changed a subscription) and read back
// from the subscription tree table; a change is stored at once and told to the server when a
// reader is signed in.
class SubscribeViewController : public JovNavigationController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int LeftWidth = 80;
    static constexpr int LeftRowHeight = 60;
    static constexpr int RightRowHeight = 45;
    static constexpr int HeaderHeight = 30;
    static constexpr int FooterHeight = 50;
    static inline const QString SubscribedGroup = QStringLiteral("订阅");
    static inline const QString HeaderText = QStringLiteral("    推荐订阅");
    static inline const QString AlwaysSubscribedText = QStringLiteral("默认订阅栏目，不能取消!");
    static inline const QString SubscribedText = QStringLiteral("订阅成功!");
    static inline const QString CancelledText = QStringLiteral("取消订阅成功!");
    static inline const QString NotStoredText = QStringLiteral("订阅失败");

    // A child's kind by its flag.
    enum class Kind { Default, Link, Ordinary };
    static Kind kindOf(const ColumnItem &child);
    // The picture of a child's subscribe button ("" for a link column, which has none).
    static QString buttonPicture(const ColumnItem &child);

    explicit SubscribeViewController(QObject *parent = nullptr);
    ~SubscribeViewController() override;

    TableView *leftTable() const { return m_leftTable; }
    TableView *rightTable() const { return m_rightTable; }
    QWidget *headerView() const { return m_headerView; }
    QWidget *footerView() const { return m_footerView; }
    const QList<ColumnModel> &allColumnModel() const { return m_allColumnModel; }
    const QList<ColumnItem> &childColumnItem() const { return m_childColumnItem; }
    int leftTableClickIndex() const { return m_leftTableClickIndex; }
    // The subscribe button of a visible child row (null for a link column).
    Button *buttonForRow(int row) const;

    // The actions.
    void leftAction() override;
    void rightAction() override;
    void onButtonClick(int row);
    void selectParent(int row);
    void selectChild(int row);

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void createViews() override;
    void destroyViews() override;
    void loadDataSource() override;
    void viewWillAppear(bool animated) override;

private:
    // Fetches the tree on the network pool, then reads it back on the main thread.
    void loadAllColumnData();
    void readTree();
    void showChildren();
    void showGroupExtras(bool shown);
    void toast(const QString &text);

    QPointer<TableView> m_leftTable;
    QPointer<TableView> m_rightTable;
    QPointer<QWidget> m_headerView;
    QPointer<QWidget> m_footerView;
    QList<ColumnModel> m_allColumnModel;
    QList<ColumnItem> m_childColumnItem;
    int m_rightTableRows = 0;
    int m_leftTableClickIndex = 0;
    std::optional<int> m_path;
    bool m_extrasShown = false;
    quint64 m_generation = 0;
};
