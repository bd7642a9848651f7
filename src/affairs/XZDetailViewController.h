#pragma once

#include "detail/XZIntroduceViewController.h"
#include "net/models/LeaderModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PagedScrollView.h"

#include <QPointer>
#include <QTextBrowser>

#include "affairs/XZNewsVController.h"

// The page of one leader: its own top bar with back, a header (photo, name line, summary), and
// two tabs over a horizontally paging area: "相关新闻" (the leader's news) and "履历介绍" (the
// biography). Both pages are built with the view, so the biography is asked for at once whatever
// tab the reader turns to; turning between them never reloads them.
class XZDetailViewController : public ViewController
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString cloumnName MEMBER cloumnName)
public:
    static constexpr int TopBarHeight = 64;
    static constexpr int HeaderHeight = 139;
    static constexpr int TabsY = 203;
    static constexpr int TabHeight = 40;
    static constexpr int PagesY = 243;
    static constexpr int SummaryMaxHeight = 80;

    explicit XZDetailViewController(QObject *parent = nullptr);

    // Set by the opener before the page is shown.
    LeaderModel leaderModel;
    QString classid;
    QString cloumnName;

    XZIntroduceViewController *introduceVC() const { return m_introduce; }
    QWidget *newsPage() const { return m_newsPage; }
    XZNewsVController *newsVC() const { return m_news; }
    PagedScrollView *contentView() const { return m_pages; }
    Button *lingdaoBtn() const { return m_newsTab; }
    Button *szBtn() const { return m_bioTab; }
    Button *backButton() const { return m_back; }
    Label *nameLabel() const { return m_name; }
    QTextBrowser *summaryView() const { return m_summary; }

    void xgAction(); // "相关新闻"
    void llAction(); // "履历介绍"
    void backHome();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The pages are views of this page, not screens of their own: no appearance notices.
    QList<ViewController *> appearanceChildren() const override { return {}; }

private:
    void buildHeader(QWidget *root);
    void buildPages(QWidget *root);
    void selectTab(bool biography);
    void turnTo(int page);
    void pagesSettled();

    QPointer<Button> m_back, m_newsTab, m_bioTab;
    QPointer<ImageView> m_photo;
    QPointer<Label> m_name;
    QPointer<QTextBrowser> m_summary;
    QPointer<PagedScrollView> m_pages;
    QPointer<QWidget> m_newsPage;
    QPointer<XZIntroduceViewController> m_introduce;
    QPointer<XZNewsVController> m_news;
    // The page a tab pressed by keys turns to, whose first control takes the focus as it settles.
    int m_focusPage = -1;
};
