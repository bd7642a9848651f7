#include "account/ZorvSZ.h"

#include "account/YYTJViewController.h"
#include "DBHelper/Stores.h"
#include "discover/DiscoverPictures.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

static const ClassRegistry::Registration<ZorvSZ> registrationZorvSZ;

namespace {

enum SzRow { SzCache, SzPush, SzRecommend, SzVersion, SzRating };

SzRow szRowAt(const IndexPath &index)
{
    if (index.section == 0)
        return index.row == 0 ? SzCache : SzPush;
    return index.row == 0 ? SzRecommend : (index.row == 1 ? SzVersion : SzRating);
}

// Every entry below `folder`, parents before their children, hidden ones and links included
// (links are listed, never followed).
QStringList szEntriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

}

ZorvSZ::ZorvSZ(QObject *parent) : TitledScreen(QStringLiteral("设置"), LeftButton::Back, parent) {}

// --- File system --------------------------------------------------------------------------------

qint64 ZorvSZ::fileSizeAtPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return 0;
    // A link counts with its own size, not that of what it points at.
    return info.isSymLink() ? qint64(info.symLinkTarget().toUtf8().size()) : info.size();
}

qint64 ZorvSZ::documentSizeAtPath(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    qint64 total = 0;
    for (const QString &entry : szEntriesBelow(folder))
        total += fileSizeAtPath(entry);
    return total;
}

bool ZorvSZ::deletefileInDocument(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || info.isSymLink() || !info.isDir())
        return false;
    const QString target = info.canonicalFilePath();
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // Never the root, the home folder or anything that holds it, nor a cache or data root that
    // other programs share.
    if (target.isEmpty() || QDir(target).isRoot() || (home + u'/').startsWith(target + u'/'))
        return false;
    for (const auto location : {QStandardPaths::GenericCacheLocation, QStandardPaths::GenericDataLocation,
                                QStandardPaths::TempLocation}) {
        for (const QString &shared : QStandardPaths::standardLocations(location))
            if (QFileInfo(shared).canonicalFilePath() == target)
                return false;
    }
    const QStringList entries = szEntriesBelow(target);
    // Children go before their folders; an entry already gone with its folder is skipped.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QFileInfo entry(*it);
        if (entry.isDir() && !entry.isSymLink())
            QDir().rmdir(*it);
        else
            QFile::remove(*it);
    }
    return true;
}

QString ZorvSZ::megabytes(qint64 bytes)
{
    const float mib = float(bytes) / 1048576.0f;
    // The C library's rounding, as the platform formats it (1.25 shows as "1.2").
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f", double(mib));
    return QString::fromLatin1(text);
}

QString ZorvSZ::pushStateText()
{
    return Preferences::instance().string(QStringLiteral("deviceToken")).isEmpty() ? QStringLiteral("未开启")
                                                                                   : QStringLiteral("已开启");
}

QString ZorvSZ::recommendationAddress()
{
    return AppConfig::instance().rebased(AppConfig::instance().value(QStringLiteral("RECOMMEND_BASE"))
                                         + QStringLiteral("/3g/api/?action=recommend&source=zorv"));
}

// --- Screen -------------------------------------------------------------------------------------

void ZorvSZ::createViews()
{
    TitledScreen::createViews();
    setLeftBtnImage(DiscoverPictures::named(QStringLiteral("icon_a15")));
    DesktopInput::markBack(leftBtn());
    leftBtn()->setTitle(QString());
    setTitleStyle(Fonts::system(19), QColor(231, 0, 18));
    QWidget *root = view();
    fillBackground(root, Qt::white);
    const int top = barHeight();
    m_table = new TableView(TableView::Style::Plain, root);
    m_table->setGeometry(0, top, root->width(), root->height() - top);
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->lower();
    m_rowsLoaded = false;
}

void ZorvSZ::destroyViews()
{
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    TitledScreen::destroyViews();
}

void ZorvSZ::viewWillAppear(bool animated)
{
    TitledScreen::viewWillAppear(animated);
    if (!m_table)
        return;
    // Back on screen, the rows stay and show what changed: made anew, the row a reader is on
    // would go from under a screen reader, which then reads an object that is gone.
    if (m_rowsLoaded) {
        showValues();
        return;
    }
    m_rowsLoaded = true;
    m_table->reloadData();
}

void ZorvSZ::showValues()
{
    for (int section = 0; m_table && section < numberOfSections(m_table); ++section)
        for (int row = 0; row < numberOfRows(m_table, section); ++row) {
            const SzRow kind = szRowAt({section, row});
            if (kind != SzCache && kind != SzPush)
                continue;
            if (TableViewCell *cell = m_table->cellForRow({section, row}))
                if (auto *value = cell->findChild<Label *>(QStringLiteral("value")))
                    value->setText(kind == SzCache ? cacheRowText(documentSizeAtPath(DataFolders::caches())) : pushStateText());
        }
}

int ZorvSZ::numberOfSections(TableView *) { return 2; }

int ZorvSZ::numberOfRows(TableView *, int section) { return section == 0 ? 2 : 3; }

int ZorvSZ::heightForRow(TableView *, const IndexPath &index) { return szRowAt(index) == SzPush ? 120 : 50; }

int ZorvSZ::heightForHeader(TableView *, int) { return 20; }

int ZorvSZ::heightForFooter(TableView *, int) { return 20; }

TableViewCell *ZorvSZ::cellForRow(TableView *, const IndexPath &index)
{
    const int w = view()->width();
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::white);
    cell->setSeparatorInset(-1);
    QWidget *content = cell->contentView();

    const SzRow row = szRowAt(index);
    QString title;
    switch (row) {
    case SzCache: title = QStringLiteral("清空缓存"); break;
    case SzPush: title = QStringLiteral("推送设置"); break;
    case SzRecommend: title = QStringLiteral("应用推荐"); break;
    case SzVersion:
        title = QStringLiteral("当前应用版本：%1").arg(AppConfig::instance().value(QStringLiteral("APP_VERSION")));
        break;
    case SzRating: title = QStringLiteral("到App Store给栖屿评分"); break;
    }
    auto *titleLabel = new Label(title, content);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setGeometry(20, 3, 200, 45);
    titleLabel->setFont(Fonts::system(16));
    titleLabel->setTextColor(QColor(51, 51, 51));

    if (row == SzCache || row == SzPush) {
        auto *value = new Label(content);
        value->setObjectName(QStringLiteral("value"));
        value->setGeometry(w - 100, 10, 100, 30);
        if (row == SzCache) {
            value->setText(cacheRowText(documentSizeAtPath(DataFolders::caches())));
            value->setTextColor(Qt::gray);
        } else {
            value->setText(pushStateText());
            value->setTextColor(QColor(51, 51, 51));
        }
    }
    if (row == SzPush) {
        QWidget *panel = new QWidget(content);
        panel->setGeometry(0, 50, w, 70);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(248, 248, 248));
        panel->setPalette(pal);
        auto *note = new Label(PushPanelText, content);
        note->setObjectName(QStringLiteral("note"));
        note->setGeometry(15, 60, w - 30, 50);
        note->setNumberOfLines(0);
        note->setLineBreakMode(Label::LineBreak::CharWrap);
        note->setFont(Fonts::system(12));
        note->setTextColor(Qt::gray);
    }
    auto *line = new ImageView(DiscoverPictures::named(QStringLiteral("bor_a1")), content);
    line->setGeometry(0, 49, w, 1);
    return cell;
}

void ZorvSZ::didSelectRow(TableView *table, const IndexPath &index)
{
    switch (szRowAt(index)) {
    case SzCache:
        Analytics::current().event(QStringLiteral("CleanCache"));
        clearnAction();
        break;
    case SzPush: {
        // The desktop has no settings page for the app's notifications: the tap is only counted.
        const bool on = !Preferences::instance().string(QStringLiteral("deviceToken")).isEmpty();
        Analytics::current().event(QStringLiteral("ClickPushSetting"),
                                   on ? QStringLiteral("关闭推送") : QStringLiteral("打开推送"));
        break;
    }
    case SzRecommend: {
        Analytics::current().event(QStringLiteral("ApplicationRecommendation"));
        auto *page = new YYTJViewController;
        page->setTitle(QStringLiteral("应用推荐"));
        page->urllink = recommendationAddress();
        presentViewController(new NavigationController(page), true);
        break;
    }
    case SzVersion:
        break;
    case SzRating: {
        // The store's review page where one is configured; the desktop build has none.
        const QString address = AppConfig::instance().value(QStringLiteral("STORE_PAGE_URL"));
        if (!address.isEmpty())
            UrlOpener::open(QUrl(address));
        break;
    }
    }
    if (table)
        table->deselectRow(index, true);
}

void ZorvSZ::clearnAction()
{
    const QString caches = DataFolders::caches();
    const QString report = clearedText(documentSizeAtPath(caches));
    // Open stores may keep files in the folder; they reopen on their next use.
    Stores::closeAll();
    deletefileInDocument(caches);
    // The row shows the new size in place: a reload would make the focused row anew, and the alert
    // would take the focus from a row that is gone (a screen reader then says the alert with
    // nothing before it, its message not at all) and give it back to none.
    showValues();
    auto *alert = new AlertView(QString(), report, QStringLiteral("确定"));
    alert->show(view());
}
