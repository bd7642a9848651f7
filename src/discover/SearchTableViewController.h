#pragma once

#include "net/models/IndexNewsItemModel.h"
#include "net/models/KeywordItem.h"
#include "net/models/PoliticsItem.h"
#include "ui/BaseTableViewController.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <optional>

#include "platform/widgets/Button.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"

// News search, or board search when `comeFrom` is "tipoff": the newest keywords of the mode's
// history, or the results of the current keyword page by page with the keyword marked red. The
// two tables share one place and never show together. A reader hears each result by its title;
// a search started from the focused field or keyword gives the focus to the first result.
// Requests run on the network pool; a reply that arrives after a newer request of the screen was
// started is dropped, and a load-more that fails leaves the page where it was.
class SearchTableViewController : public BaseTableViewController
{
    Q_OBJECT
    Q_PROPERTY(QString comeFrom READ comeFrom WRITE setComeFrom)
public:
    static inline const QString NoResultsText = QStringLiteral("您搜索的关键词无相关新闻!");
    static inline const QString EmptyKeywordText = QStringLiteral("请输入关键字");
    static inline const QString OfflineText = QStringLiteral("当前网络异常，请检查网络设置");
    static constexpr int EmptyKeywordMs = 2000;
    static constexpr qint64 PageSize = 10;
    static constexpr int ClearTextSide = 30;

    explicit SearchTableViewController(QObject *parent = nullptr);

    QString comeFrom() const { return m_comeFrom; }
    // Set before the screen is built; fixed afterwards.
    void setComeFrom(const QString &from);
    bool boardMode() const { return m_comeFrom == u"tipoff"; }
    qint64 firstPage() const { return boardMode() ? 1 : 0; }

    // The title as rich text with the first occurrence of `mark` in red; everything else escaped.
    static QString markedTitle(const QString &title, const QString &mark);

    // One page of either mode, read off the main thread.
    struct ResultPage {
        bool ok = false;
        QList<IndexNewsItemModel> news;
        QList<PoliticsItem> board;
    };
    // BLOCKING: the page of the board search or the news search.
    static ResultPage requestPage(bool board, const QString &keyword, qint64 page);

    QString searchKey() const { return m_searchKey; }
    qint64 currentPage() const { return m_currentPage; }
    bool isLoading() const { return m_isLoading; }
    const QList<IndexNewsItemModel> &newsResults() const { return m_news; }
    const QList<PoliticsItem> &boardResults() const { return m_board; }
    QList<KeywordItem> historyRows() const { return m_history; }
    QLineEdit *searchBar() const { return m_bar; }
    TableView *resultsTable() const { return m_results; }
    Button *clearButton() const { return m_clear; }
    // The search field's own clear button, shown while the field holds text.
    Button *clearTextButton() const { return m_clearText; }
    RefreshHeader *refreshHeader() const { return m_header; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    // The search button: the bar's text.
    void searchButtonClicked();
    // A history row.
    void searchHistoryRow(int row);
    void clearAction();
    void refresh();
    void loadMore();
    void leftAction() override;

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void createFields() override;
    void createViews() override;
    void destroyViews() override;
    void viewDidLoad() override;
    // The field has the focus as the screen opens: the reader types at once.
    void viewDidAppear(bool animated) override;

private:
    void startSearch(const QString &keyword, bool fromHistory);
    void request(qint64 page, std::function<void(const ResultPage &, bool current)> done);
    void readHistory();
    void showHistory();
    void textChanged(const QString &text);
    // Whether the focus is on this screen (the field, a kept keyword); where it goes once the
    // first results came.
    bool holdsFocus();
    void focusResults();
    int titleHeight(const QString &title);
    int resultCount() const;

    QString m_comeFrom;
    QString m_searchKey;
    qint64 m_currentPage = 0;
    bool m_isLoading = false;
    bool m_searching = false;
    bool m_resultsTakeFocus = false;
    bool m_fieldFocused = false; // the field took the focus as the screen first came
    quint64 m_generation = 0;
    QList<IndexNewsItemModel> m_news;
    QList<PoliticsItem> m_board;
    QList<KeywordItem> m_history;

    QPointer<QLineEdit> m_bar;
    QPointer<TableView> m_results;
    QPointer<Button> m_clear;
    QPointer<Button> m_clearText;
    QPointer<RefreshHeader> m_header;
    QPointer<LoadMoreFooter> m_footer;
};
