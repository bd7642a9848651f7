// Every screen with megabytes in every text a reply or an opener hands it: what the main thread
// lays out stays within what a screen may show (ShownText), so that no reply, however long its
// texts, holds the window. Judged by the length of the text each label, button or text box is
// given, never by the clock. The stand-in server grows every shown text of every reply (titles,
// summaries, comments, chat lines, captions, names, the board's texts) by megabytes of Chinese
// text; the openers' titles are as long.
#include "account/AccountTest.h"
#include "affairs/MyTipOffViewController.h"
#include "affairs/TipOffListViewController.h"
#include "affairs/XZDetailViewController.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "discover/SearchTableViewController.h"
#include "home/TopicListViewController.h"
#include "participation/ComplainsNamePicker.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/PickerView.h"
#include "platform/core/ShownText.h"
#include "platform/widgets/Button.h"
#include "shell/ClassRegistry.h"
#include "ui/DropDownListView.h"
#include "ui/HudOverlay.h"
#include "utils/ToastOverlay.h"
#include "viewers/UqPhotoPagesController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <functional>

namespace {

// The reply members the screens show.
const QStringList kShownKeys{"title",       "Title",    "content", "Content",  "absContent", "author",
                             "username",    "KeyWords", "Name",    "name",     "desc",       "descriptions",
                             "TagName",     "cat_name", "location", "biaoqian", "ClassCn",    "Source",
                             "values",      "format_time", "vhits", "support", "message"};
// The openers' properties that a screen shows (titles handed on from a list).
const QStringList kShownProperties{"Titlename", "titlename", "titleName", "cloumnName", "columnName", "headTitle", "desc"};

const QString &huge()
{
    static const QString text(StandInServer::kSwollenTextChars, QChar(0x5e02));
    return text;
}

// The longest text a widget under `root` is given to lay out, and where.
struct Held {
    qsizetype length = 0;
    QString where;
};

Held longestHeld(QWidget *root)
{
    Held longest;
    const auto consider = [&longest](QWidget *w, QString text) {
        // Marks that only steer line breaking are not text.
        text.remove(QChar(0x2060)).remove(QChar(0x200B));
        if (text.size() > longest.length)
            longest = {text.size(), QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                                     w->objectName())};
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets << root;
    for (QWidget *w : widgets) {
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // The app's own markup around a text is not laid out as text.
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            consider(w, rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
        }
        if (auto *button = qobject_cast<Button *>(w)) {
            for (Button::State state : {Button::Normal, Button::Highlighted, Button::Selected, Button::Disabled})
                consider(w, button->title(state));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            consider(w, button->text());
        }
        if (auto *box = qobject_cast<QTextEdit *>(w))
            consider(w, box->toPlainText());
        if (auto *field = qobject_cast<QLineEdit *>(w))
            consider(w, field->text());
        if (auto *wheel = qobject_cast<PickerView *>(w))
            for (const QString &row : wheel->rows())
                consider(w, row);
    }
    return longest;
}

class HugeServerTexts : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // First-run hints would lie over every screen.
        for (const char *key : {"isNewsFirstLogin", "isDetailFirstLogin", "ismapFirstLogin"})
            Preferences::instance().setString(QString::fromLatin1(key), QStringLiteral("1"));
        signInAs(huge());
        NewsDetailCollectDao::saveNewsDetail(QJsonValue(), QStringLiteral("2"), QStringLiteral("2003"),
                                             QStringLiteral("normal"), QStringLiteral("normal"), huge(), QString());
        server->swellTexts(kShownKeys);
        launchToMainScreen();
        shownWindow();
        settleAll();
    }
    // Replies in and two seconds of the app's time for what they start (pictures are not waited for).
    void settleAll()
    {
        for (int i = 0; i < 2; ++i) {
            Dispatch::drain();
            QCoreApplication::processEvents();
            clock.advance(1000);
        }
        Dispatch::drain();
        QCoreApplication::processEvents();
    }
    QWidget *push(ViewController *screen)
    {
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        for (const QString &name : kShownProperties)
            if (screen->metaObject()->indexOfProperty(name.toLatin1().constData()) >= 0)
                screen->setProperty(name.toLatin1().constData(), huge());
        rootNav()->pushViewController(screen, false);
        settleAll();
        return screen->view();
    }
    void backToHome()
    {
        backToNewsHome();
        settleAll();
        flushDeletes();
    }
    // What is given to the window's widgets is within the bound (and the screen's own few words
    // around a text, such as "用户:"); `cut`: and a text cut to the bound is among it, so the
    // megabytes did reach the screen.
    void check(const QString &name, QWidget *root, bool cut)
    {
        ASSERT_TRUE(root);
        const Held longest = longestHeld(root);
        EXPECT_LE(longest.length, ShownText::Limit + kOwnWords) << name.toStdString() << ": " << longest.where.toStdString();
        if (cut)
            EXPECT_GE(longest.length, ShownText::Limit) << name.toStdString() << ": nothing cut, the longest is "
                                                        << longest.where.toStdString();
    }
    static constexpr qsizetype kOwnWords = 16;
};

// The screens that show a text of a reply (or of their opener) whole, as the reply swells it.
const QStringList kShowingScreens{
    "XZViewController",       "TipOffViewController",      "TipOffListViewController", "MyTipOffViewController",
    "NewsVController",        "DyNewsVController",         "TopicMoreListViewController", "PushInfoViewController",
    "SubscribeViewController", "ColumnViewController",     "Zorvzixunpinglun",         "ZorvzixunShoucang",
    "InteractionViewController", "PhotoLiveViewController", "PhotographIndexController", "PhotographListController",
    "DiscoverViewController", "RightViewController",       "LeftViewController",
};

// What the openers of a few screens hand them besides a title, so that they show content.
const QMap<QString, QVariantMap> kOpenedWith{
    {"NewsVController", {{"classid", "2361"}}},
    {"InteractionViewController", {{"newsid", "2812008"}, {"classid", "2812"}}},
    {"Zorvzixunpinglun", {{"Id", "5001"}, {"classid", "12"}, {"newsType", "200"}, {"pushType", "2"}}},
};

// Every screen a developer opens by class name, as its openers open it.
TEST_F(HugeServerTexts, RegisteredScreens)
{
    for (const QString &name : ClassRegistry::classNames()) {
        SCOPED_TRACE(name.toStdString());
        ViewController *screen = ClassRegistry::create(name);
        const QVariantMap with = kOpenedWith.value(name);
        for (auto it = with.begin(); screen && it != with.end(); ++it)
            screen->setProperty(it.key().toLatin1().constData(), it.value());
        check(name, push(screen), kShowingScreens.contains(name));
        backToHome();
    }
}

// The screens and boxes opened with what a list or a reply hands them rather than by name.
TEST_F(HugeServerTexts, OpenedScreensAndBoxes)
{
    const struct {
        const char *name;
        std::function<QWidget *()> show; // what to look into
    } cases[] = {
        {"news home's column bar", [this] { return delegate->getWindow(); }},
        {"leader page",
         [this] {
             auto *page = new XZDetailViewController;
             page->leaderModel.ID = QStringLiteral("801");
             page->leaderModel.KeyWords = huge();
             page->leaderModel.absContent = huge();
             return push(page);
         }},
        {"photo set captions",
         [this] {
             IndexNewsItemModel set;
             set.ID = QStringLiteral("2003");
             set.ClassID = QStringLiteral("2");
             set.IsAtlas = QStringLiteral("1");
             set.title = huge();
             for (qint64 id = 1; id <= 3; ++id) {
                 IndexAtlasItemModel p;
                 p.ID = id;
                 p.ImageUrl = QStringLiteral("http://127.0.0.1:1/%1.jpg").arg(id);
                 p.Content = huge();
                 set.tuji << p;
             }
             return push(new UqPhotoPagesController(set));
         }},
        {"topic with sections",
         [this] {
             auto *topic = qobject_cast<TopicListViewController *>(
                 ClassRegistry::create(QStringLiteral("TopicListViewController")));
             topic->tid = QStringLiteral("88");
             return push(topic);
         }},
        {"search results",
         [this] {
             auto *search = qobject_cast<SearchTableViewController *>(
                 ClassRegistry::create(QStringLiteral("SearchTableViewController")));
             QWidget *root = push(search);
             search->searchBar()->setText(QStringLiteral("汐城"));
             search->searchButtonClicked();
             return root;
         }},
        {"board list's area chooser",
         [this] {
             auto *board = qobject_cast<TipOffListViewController *>(
                 ClassRegistry::create(QStringLiteral("TipOffListViewController")));
             QWidget *root = push(board);
             board->filterBar()->setSelect(1, 1);
             board->filterBar()->sectionBtnTouch(1);
             return root;
         }},
        {"own board comments",
         [this] {
             auto *mine = qobject_cast<MyTipOffViewController *>(
                 ClassRegistry::create(QStringLiteral("MyTipOffViewController")));
             QWidget *root = push(mine);
             mine->segmentSelected(1);
             return root;
         }},
        {"board favourites",
         [this] {
             auto *mine = qobject_cast<MyTipOffViewController *>(
                 ClassRegistry::create(QStringLiteral("MyTipOffViewController")));
             QWidget *root = push(mine);
             mine->segmentSelected(2);
             return root;
         }},
        {"side menu",
         [this] {
             slider()->showLeftViewController();
             return slider()->LeftVC()->view();
         }},
        {"a reply's message as a toast",
         [this] { return static_cast<QWidget *>(ToastOverlay::showText(rootNav()->view(), huge(), 10, 60000)); }},
        {"a reply's message as a notice",
         [this] { return static_cast<QWidget *>(HudOverlay::showText(rootNav()->view(), huge(), 60000)); }},
        {"a reply's message as an alert",
         [] {
             auto *alert = new AlertView(huge(), huge(), QStringLiteral("确定"));
             alert->show(nullptr);
             return static_cast<QWidget *>(alert);
         }},
        {"names on a picker wheel",
         [this] {
             auto *picker = new ComplainsNamePicker(QStringLiteral("类别选择"), {huge(), huge()}, 1);
             picker->showIn(rootNav()->view());
             return static_cast<QWidget *>(picker);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> root = c.show();
        settleAll();
        check(QString::fromUtf8(c.name), root, true);
        for (ComplainsNamePicker *picker : delegate->getWindow()->findChildren<ComplainsNamePicker *>())
            delete picker;
        for (ToastOverlay *toast : delegate->getWindow()->findChildren<ToastOverlay *>())
            delete toast;
        HudOverlay::hideAll(rootNav()->view());
        backToHome();
    }
}

} // namespace
