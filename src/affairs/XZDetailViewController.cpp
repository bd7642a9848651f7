#include "affairs/XZDetailViewController.h"

#include "affairs/LeaderSummary.h"
#include "affairs/XZNewsVController.h"
#include "detail/DetailPictures.h"
#include "detail/XZIntroduceViewController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PagedScrollView.h"
#include "shell/ClassRegistry.h"

#include <QLabel>
#include <QTextBrowser>

static const ClassRegistry::Registration<XZDetailViewController> registrationXZDetailViewController;

namespace {

const QColor kLine(204, 204, 204);

QWidget *filled(QWidget *parent, const QRectF &frame, const QColor &colour)
{
    // Half-point lines round up to one pixel.
    return filledView(parent, QRect(int(frame.x()), int(frame.y()), qMax(1, int(frame.width())), qMax(1, int(frame.height()))),
                      colour);
}

Label *plainLabel(QWidget *parent, const QString &text, const QFont &font, const QColor &colour)
{
    auto *l = new Label(text, parent);
    l->setFont(font);
    l->setTextColor(colour);
    return l;
}

}

XZDetailViewController::XZDetailViewController(QObject *parent)
    : ViewController(parent)
{
}

void XZDetailViewController::viewDidLoad()
{
    QWidget *root = view();
    fillBackground(root, Qt::white);

    const int w = root->width();
    QWidget *top = filled(root, QRectF(0, 0, w, TopBarHeight), QColor(249, 249, 249));
    m_back = new Button(top);
    const QPixmap arrow = DetailPictures::named(QStringLiteral("icon_a15"));
    m_back->setImage(arrow);
    m_back->setGeometry(0, 30, 45, Images::pointSize(arrow).height());
    HitArea::extend(m_back);
    connect(m_back, &Button::clicked, this, &XZDetailViewController::backHome);
    DesktopInput::markBack(m_back);
    auto *line = new QLabel(top);
    line->setPixmap(DetailPictures::named(QStringLiteral("topline")));
    line->setScaledContents(true);
    line->setGeometry(0, TopBarHeight - 1, w, 1);
    Accessible::setRole(line, QAccessible::Separator); // a line, not a picture to a screen reader

    buildHeader(root);
    buildPages(root);
}

void XZDetailViewController::viewWillAppear(bool)
{
    // The page's own top bar stands in for the navigation bar.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void XZDetailViewController::buildHeader(QWidget *root)
{
    const int w = root->width();
    QWidget *header = filled(root, QRectF(0, TopBarHeight, w, HeaderHeight), Qt::white);
    m_photo = new ImageView(header);
    m_photo->setGeometry(10, 15, 90, 109);
    m_photo->setImageUrl(leaderModel.PicUrl.value_or(QString()), Images::named(QStringLiteral("bigplaceholder")));
    m_name = plainLabel(header, ShownText::bounded(leaderModel.KeyWords), Fonts::system(20), Qt::black);
    m_name->setGeometry(110, 20, w - 110, 20);
    // The summary shows whole up to its cap; a longer one shows the whole lines under the cap
    // and scrolls within it.
    m_summary = LeaderSummary::make(header, leaderModel.absContent.value_or(QString()), QPoint(105, 40), w - 110,
                                    SummaryMaxHeight);
    connect(m_summary, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { LeaderSummary::openAddress(navigationController(), url); });

    filled(root, QRectF(0, TabsY - 0.5, w, 0.5), kLine);
    auto tab = [&](const QString &title, int x) {
        auto *b = new Button(root);
        b->setGeometry(x, TabsY, w / 2, TabHeight);
        b->setBackgroundColor(Qt::white);
        b->setTitle(title);
        b->setTitleFont(Fonts::system(14));
        b->setTitleColor(QColor(166, 166, 166));
        b->setTitleColor(QColor(239, 43, 43), Button::Selected);
        b->setTitleColor(QColor(239, 43, 43), Button::Highlighted);
        return b;
    };
    m_newsTab = tab(QStringLiteral("相关新闻"), 0);
    m_bioTab = tab(QStringLiteral("履历介绍"), w / 2 + 10);
    connect(m_newsTab, &Button::clicked, this, &XZDetailViewController::xgAction);
    connect(m_bioTab, &Button::clicked, this, &XZDetailViewController::llAction);
    m_newsTab->setSelected(true);
    HitArea::extend(m_newsTab); // 40 high
    HitArea::extend(m_bioTab);
    filled(root, QRectF(0, TabsY + TabHeight - 0.5, w, 0.5), kLine);
    filled(root, QRectF(w / 2, TabsY, 0.5, TabHeight), kLine);
}

void XZDetailViewController::buildPages(QWidget *root)
{
    const int w = root->width();
    const int h = root->height() - PagesY;
    m_pages = new PagedScrollView(root);
    m_pages->setGeometry(0, PagesY, w, h);
    m_pages->setBounces(false);
    connect(m_pages, &ScrollView::scrollEnded, this, &XZDetailViewController::pagesSettled);

    // The leader's news: a child too, so that what its rows open goes onto this page's stack.
    m_news = new XZNewsVController;
    m_news->leaderModel = leaderModel;
    addChildViewController(m_news);
    m_newsPage = m_news->view();
    m_newsPage->resize(w, h);
    m_pages->addPage(m_newsPage);

    // A child for its navigation controller (what it opens goes onto this page's stack), made
    // and given its leader before its view is asked for, which starts the request at once.
    m_introduce = new XZIntroduceViewController;
    m_introduce->newsid = leaderModel.ID.value_or(QString());
    addChildViewController(m_introduce);
    QWidget *page = m_introduce->view();
    m_pages->addPage(page);
    if (WebView *web = m_introduce->web())
        web->setGeometry(0, 0, w, h);
    m_pages->raise();
}

void XZDetailViewController::selectTab(bool biography)
{
    m_newsTab->setSelected(!biography);
    m_bioTab->setSelected(biography);
}

void XZDetailViewController::xgAction() { turnTo(0); }

void XZDetailViewController::llAction() { turnTo(1); }

void XZDetailViewController::turnTo(int page)
{
    selectTab(page == 1);
    // A tab pressed by keys or a screen reader: the focus follows into the page once it shows,
    // so that what it holds is said (the tab itself stays silent as the page slides in).
    m_focusPage = (KeyFocus::keyboardMode() || QAccessible::isActive()) ? page : -1;
    m_pages->scrollToPage(page, true);
}

void XZDetailViewController::pagesSettled()
{
    const int x = m_pages->contentOffset().x();
    if (x >= m_pages->width())
        selectTab(true);
    else if (x == 0)
        selectTab(false);
    const int shown = x >= m_pages->width() ? 1 : (x == 0 ? 0 : -1);
    if (m_focusPage < 0 || shown != m_focusPage)
        return;
    m_focusPage = -1;
    // The biography is read from its top (its first link may lie far down, past its text); once
    // its page has come, if it has not.
    QWidget *page = m_pages->page(shown);
    if (!page)
        return;
    WebView *biography = m_introduce ? m_introduce->web() : nullptr;
    const QList<QWidget *> stops = KeyFocus::chain(page);
    if (shown == 1 && biography && stops.value(0) == biography)
        biography->focusFromTop();
    else
        KeyFocus::focusFirstIn(page);
}

void XZDetailViewController::backHome()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}
