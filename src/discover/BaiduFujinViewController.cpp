/*
 * Builds the e-paper screen with a web page on the configured paper address. It keeps one stored
 * day of the month to decide reloads. createViews loads the page and records the day, and
 * viewDidAppear reloads when today differs from that record. The record goes both to a plist file
 * and to the preferences, and only the preference is read back.
 */
#include "discover/BaiduFujinViewController.h"

#include "discover/WebTabPage.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/widgets/FilledView.h"
#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<BaiduFujinViewController> registrationBaiduFujinViewController;

BaiduFujinViewController::BaiduFujinViewController(QObject *parent)
    : TitledScreen(QStringLiteral("电子报"), LeftButton::None, parent)
    , urllink(paperAddress())
{
}

BaiduFujinViewController::~BaiduFujinViewController() = default;

QString BaiduFujinViewController::paperAddress()
{
    return AppConfig::instance().rebased(AppConfig::instance().value(QStringLiteral("CMS_WEB_BASE"))
                                         + QStringLiteral("/lzckdzb/"));
}

bool BaiduFujinViewController::isReloadPaper(const QDate &today)
{
    // Only the day is compared: with 5 recorded, the 5th of another month causes no reload.
    return today.day() != Preferences::instance().integer(QStringLiteral("papercurday"));
}

void BaiduFujinViewController::writeCurrentTime(const QDate &today)
{
    writeLocalDayStrInfile(QString::number(today.month()), QString::number(today.day()));
}

void BaiduFujinViewController::writeLocalDayStrInfile(const QString &month, const QString &day)
{
    Q_UNUSED(month);
    PropertyList::write(DataFolders::documentsFile(QStringLiteral("PaperDayInfo.plist")),
                        QVariantMap{{QStringLiteral("papercurday"), day}});
    // This preference is what isReloadPaper reads.
    Preferences::instance().setString(QStringLiteral("papercurday"), day);
}

void BaiduFujinViewController::createViews()
{
    TitledScreen::createViews();
    setNavHidden(true);
    QWidget *root = view();
    fillBackground(root, QColor(248, 248, 248));
    // The page starts 20 below the top and is 64 shorter than the root. The callback logs the same
    // event whatever string it is given.
    m_page = new WebTabPage(
        root, QRect(0, 20, root->width(), root->height() - 64), urllink,
        [](const QString &) {
            Analytics::current().event(QStringLiteral("ClickPaperPagePhoto"));
        },
        this);
    m_page->loadOrShowBlankPage();
    // Recorded at build time, so the first appearance on the same day does not load the page
    // again.
    writeCurrentTime();
}

void BaiduFujinViewController::viewDidAppear(bool animated)
{
    TitledScreen::viewDidAppear(animated);
    Analytics::current().beginLogPageView(QStringLiteral("鹭洲晨刊电子报"));
    // m_page stays null until createViews has run.
    if (m_page && isReloadPaper()) {
        // Recorded now, so the next appearance the same day does not load it again.
        writeCurrentTime();
        m_page->load();
    }
}

void BaiduFujinViewController::viewDidDisappear(bool animated)
{
    TitledScreen::viewDidDisappear(animated);
    Analytics::current().endLogPageView(QStringLiteral("鹭洲晨刊电子报"));
}
