#pragma once

#include "net/models/DiscoverData.h"
#include "platform/widgets/TableView.h"
#include "shell/TitledScreen.h"

#include <QPointer>

#include <optional>

#include "discover/AvatarMenuButton.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "ui/CycleScrollView.h"

// "发现", the fourth tab: a banner carousel over a table whose first row is a sideways icon row and
// whose further rows are picture cards, paged from the server. Every entry opens its page in the
// in-app web page screen. Requests run on the network pool; a reply that arrives after a newer
// refresh was started is dropped.
class DiscoverViewController : public TitledScreen, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static inline const QString NoMoreText = QStringLiteral("没有更多数据");
    static constexpr int NoMoreMs = 1200;
    static constexpr int BannerHeight = 150;
    static constexpr int BannerTitleLength = 18;

    explicit DiscoverViewController(QObject *parent = nullptr);
    ~DiscoverViewController() override;

    // BLOCKING. The discover page, or nothing on any failure.
    static std::optional<DiscoverData> loadDiscoverData();
    // BLOCKING. One page of picture cards (from 0), or nothing on any failure.
    static std::optional<QList<DiscoverItem>> loadMoreDiscoverData(qint64 page);
    // "  " and the title, cut to its first 18 characters and "..." when longer.
    static QString bannerTitle(const QString &title);
    // The carousel wraps from its last entry to its first unless it holds exactly one.
    static bool bannerWraps(int entries) { return entries != 1; }
    // Opens the entry's page on the side-menu container's navigation controller; an entry without
    // an address opens only when `evenWithoutAddress` (the banner's rule). Returns the screen.
    static ViewController *openEntry(const DiscoverItem &item, bool evenWithoutAddress);

    const std::optional<DiscoverData> &discoverData() const { return m_data; }
    const QList<DiscoverItem> &cardArray() const { return m_cards; }
    qint64 currentPage() const { return m_currentPage; }
    bool isLoading() const { return m_isLoading; }
    TableView *table() const { return m_table; }
    CycleScrollView *focusView() const { return m_focus; }
    Label *bannerTitleLabel() const { return m_focusTitle; }
    Label *bannerPositionLabel() const { return m_focusPosition; }
    Label *bannerCountLabel() const { return m_focusCount; }
    AvatarMenuButton *avatarButton() const { return m_avatar; }
    RefreshHeader *refreshHeader() const { return m_header; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    void refresh();
    void loadMore();
    void addTableFocusHeader();
    // A tap on banner entry `index`.
    void tapBanner(int index);
    void swhzAction();
    void leftAction() override;
    void rightAction() override;

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;
    void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &index) override;

protected:
    void createViews() override;
    void destroyViews() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<DiscoverItem> bannerItems() const;
    void showBannerEntry(int index);

    std::optional<DiscoverData> m_data;
    QList<DiscoverItem> m_cards;
    qint64 m_currentPage = 0;
    bool m_isLoading = false;
    bool m_refreshing = false;
    quint64 m_generation = 0;

    QPointer<TableView> m_table;
    QPointer<CycleScrollView> m_focus;
    QPointer<Label> m_focusTitle;
    QPointer<Label> m_focusPosition;
    QPointer<Label> m_focusCount;
    QPointer<AvatarMenuButton> m_avatar;
    QPointer<RefreshHeader> m_header;
    QPointer<LoadMoreFooter> m_footer;
};
