#pragma once

#include "net/models/Contribution.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QList>

class Button;
class Label;
class ShangchuanCell;

// The transfer list: every tip-off the older tip-off form stored, oldest first, with its true
// state. A row can be deleted (its files go with it), all can be cleared, and a tap reopens the
// tip-off in the form to look at it. Nothing here sends.
class ChuanshuList : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kClearAlertTag = 3326;
    static constexpr int kClearDoneHideMs = 500;
    static inline const QString SentText = QStringLiteral("投诉成功");
    static inline const QString SendingText = QStringLiteral("正在发送");
    static inline const QString NotSentText = QStringLiteral("未发送成功");

    explicit ChuanshuList(QObject *parent = nullptr);

    TableView *tableViews() const { return m_table; }
    Label *lblTaskCount() const { return m_taskCount; }
    const QList<Contribution> &dataSource() const { return m_dataSource; }

    void reloadList();
    void back();
    void BackHome();
    void clearAllComplainsList();
    void clearUploadList() { clearAllComplainsList(); }
    // The reader's delete of a row, and the question that leads to it.
    void askDelete(int row);
    void commitDelete(int row);
    // Fills a row's parts from a stored tip-off.
    static void fillCell(ShangchuanCell *cell, const Contribution &contribution);
    // The state a row shows.
    static QString stateText(const Contribution &contribution);

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clear();
    TableView *m_table = nullptr;
    Label *m_taskCount = nullptr;
    QList<Contribution> m_dataSource;
};
