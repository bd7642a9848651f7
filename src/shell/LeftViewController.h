#pragma once

#include "net/models/LeftModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"

#include <QPointer>

#include <optional>

// The left menu: the reader's header (avatar and name, or the sign-in prompt), the entries the
// server defines (cached ones at once, then a fresh copy) with the "热门活动" links under them,
// and a footer with settings and, when the server allows sharing, "推荐给朋友".
class LeftViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 150;
    static constexpr int NameHeight = 30;
    static constexpr int FooterHeight = 40;
    static constexpr qreal TableWidthRatio = 0.8125;
    // The part of the screen the open menu shows; the table runs on under the main screen.
    static constexpr qreal PanelWidthRatio = 0.75;

    explicit LeftViewController(QObject *parent = nullptr);
    ~LeftViewController() override;

    const std::optional<LeftModel> &leftData() const { return m_leftData; }
    TableView *tableView() const { return m_table; }
    ImageView *userImageView() const { return m_userImageView; }
    Button *userName() const { return m_userName; }
    Button *avatarButton() const { return m_avatarButton; }
    Button *settingButton() const { return m_settingButton; }
    Button *recommendButton() const { return m_recommendButton; }

    // The name shown for a signed-in reader: a mobile number keeps its first three and last
    // four digits.
    static QString shownName(const QString &userName);

    // Asks again for the entries' logos that did not come: a start while the server did not
    // answer leaves placeholders, and each showing of the menu tries them again.
    void reloadFailedLogos();

    // Header and footer actions.
    void LoginAction();
    void settingAction();
    void tuijianAction();

    // TableViewDataSource / TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    int heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    void settabheader();
    void setTableFooter();
    void refreshHeader();
    void push(ViewController *screen);
    void openPage(const std::optional<QString> &url);
    const QList<LeftViewModel> &entries(int section) const;

    std::optional<LeftModel> m_leftData;
    int m_tableWidth = 0;
    QPointer<TableView> m_table;
    QPointer<ImageView> m_userImageView;
    QPointer<Button> m_avatarButton;
    QPointer<Button> m_userName;
    QPointer<Button> m_settingButton;
    QPointer<Button> m_recommendButton;
};
