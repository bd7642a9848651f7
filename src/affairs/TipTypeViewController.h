#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QStringList>
#include <QVariantMap>

class Button;

// "选择类型": the three kinds a reader can write to the board (complaint, consultation,
// suggestion); a row opens the submission screen for its kind.
class TipTypeViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 64;
    static constexpr int RowHeight = 60;

    explicit TipTypeViewController(QObject *parent = nullptr);

    const QList<QVariantMap> &titleArray() const { return m_titleArray; }
    const QStringList &iconimgArray() const { return m_iconimgArray; }
    TableView *table_view();
    Button *backButton() const { return m_back; }

    void backHome();
    // The screen a row opens, pushed on this screen's navigation controller.
    void selectKind(int index);

    static QPixmap kindIcon(const QString &name);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

    QList<QVariantMap> m_titleArray;
    QStringList m_iconimgArray;
    TableView *m_table = nullptr;
    Button *m_back = nullptr;
};
