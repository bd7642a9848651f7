#pragma once

#include "detail/SkipRoute.h"
#include "net/models/LeaderModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/PagedScrollView.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QTextBrowser;
class RefreshHeader;

// The leaders' column page, as a page of the news home's pager: two tabs over a two-page area
// that only the tabs turn. "领导专栏" lists the leaders, each a card (photo, name, summary, a
// button to the leader page) followed by one row per latest related news item; "时政要闻" is
// the column's ordinary news list. It is not a list page: the pager leaves its scrolling alone.
class XZViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString cloumnName MEMBER cloumnName)
    Q_PROPERTY(QString lunboid MEMBER lunboid)
public:
    static constexpr int TabStripHeight = 40;
    static constexpr int CardHeight = 140;
    static constexpr int SummaryMaxHeight = 80;
    static constexpr int MoreButtonHeight = 44; // "查看更多新闻 >>", at the card's foot
    static constexpr int FooterHeight = 10;
    static inline const QColor Background{241, 241, 241};

    explicit XZViewController(QObject *parent = nullptr);
    ~XZViewController() override;

    QString classid;
    QString cloumnName;
    QString lunboid;

    // The column's own router for items of its lists. Differs on purpose from the news lists'
    // router: web kinds 3/6/7 open the web page, 5 and 8 open as articles, photo sets open the
    // viewer from the item. A click-report address of 6 characters or more is pinged first,
    // whether or not anything opens.
    static ViewController *getSkipClass(const std::optional<IndexNewsItemModel> &item);
    static SkipRoute skipRoute(const IndexNewsItemModel &item);

    const QList<LeaderModel> &leaders() const { return m_leaders; }
    TableView *leaderTable();
    PagedScrollView *contentView() const { return m_pages; }
    Button *lingdaoBtn() const { return m_leaderTab; }
    Button *szBtn() const { return m_newsTab; }
    ViewController *newsPage() const { return m_newsPage; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }

    void refresh();
    // The leaders' reply on the main thread: the table shows `leaders`.
    void showLeaders(const QList<LeaderModel> &leaders);
    void ldAction(); // "领导专栏"
    void szAction(); // "时政要闻"
    // Opens the leader page of section `section`.
    void openLeader(int section);

    // The summary's box height: the fitted text, at most SummaryMaxHeight and then whole lines
    // only (the rest scrolls).
    static int summaryHeight(const QString &text, int width);
    // A related row's height: its wrapped title plus 15.
    static int relatedRowHeight(const QString &title, int width);

    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    int heightForHeader(TableView *, int) override { return 0; }
    int heightForFooter(TableView *, int) override { return FooterHeight; }
    QWidget *viewForFooter(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void viewDidLoad() override;
    void teardown() override;
    QList<ViewController *> appearanceChildren() const override { return {}; }

private:
    void selectTab(bool news);
    void openLink(const QUrl &url);

    QList<LeaderModel> m_leaders;
    quint64 m_generation = 0;
    QPointer<Button> m_leaderTab, m_newsTab;
    QPointer<PagedScrollView> m_pages;
    TableView *m_table = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    QPointer<ViewController> m_newsPage;
};
