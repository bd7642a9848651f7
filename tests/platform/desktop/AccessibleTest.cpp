// What a screen reader gets from the toolkit's widgets, read through the interfaces Qt hands it
// (QAccessible): buttons named by title or by the name a picture-only one was given, toggles
// checked, tab lists with their selected tab, a table's rows as a list of items named by what
// they show and told their place, whose press does what a tap does; dialogs that take the focus
// and give it back; notices said as they come.
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/TabBarController.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "support/ProcessWatch.h"
#include "support/ScreenReaderListener.h"
#include "support/UiTest.h"
#include "utils/StatusBarNotice.h"
#include "utils/ToastOverlay.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace {

QAccessibleInterface *of(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

class AccessibleTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Accessible::install();
        window = activeWindow();
    }
    AppWindow *window = nullptr;
};

TEST_F(AccessibleTest, ButtonsSayWhatTheyAreAndDo)
{
    QPixmap picture(20, 20);
    picture.fill(Qt::red);
    const struct {
        const char *name;
        std::function<void(Button *)> make;
        QAccessible::Role role;
        QString spoken;
    } cases[] = {
        {"a titled button", [](Button *b) { b->setTitle(QStringLiteral("登录")); }, QAccessible::Button, QStringLiteral("登录")},
        {"a picture-only button given a name", [&](Button *b) {
             b->setImage(picture);
             Accessible::setName(b, QStringLiteral("返回"));
         }, QAccessible::Button, QStringLiteral("返回")},
        {"a given name over the title", [](Button *b) {
             b->setTitle(QStringLiteral("3"));
             Accessible::setName(b, QStringLiteral("评论，3 条"));
         }, QAccessible::Button, QStringLiteral("评论，3 条")},
        {"a picture-only button without a name", [&](Button *b) { b->setImage(picture); }, QAccessible::Button, QString()},
        {"a toggle", [&](Button *b) {
             b->setImage(picture);
             Accessible::setName(b, QStringLiteral("收藏"));
             Accessible::setToggle(b);
         }, QAccessible::CheckBox, QStringLiteral("收藏")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *b = new Button(window);
        b->setGeometry(10, 10, 44, 44);
        c.make(b);
        b->show();
        int clicks = 0;
        QObject::connect(b, &Button::clicked, [&] { ++clicks; });
        QAccessibleInterface *iface = of(b);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.spoken);
        ASSERT_TRUE(iface->actionInterface());
        EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks, 1);
        b->setEnabled(false);
        EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks, 1) << "a disabled button pressed";
        delete b;
    }
}

TEST_F(AccessibleTest, AToggleIsCheckedWhileSelected)
{
    auto *b = new Button(window);
    Accessible::setName(b, QStringLiteral("收藏"));
    Accessible::setToggle(b);
    b->show();
    QAccessibleInterface *iface = of(b);
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    b->setSelected(true);
    EXPECT_TRUE(iface->state().checked);
    b->setSelected(false);
    EXPECT_FALSE(iface->state().checked);
}

TEST_F(AccessibleTest, TheTabBarIsATabListWithItsSelectedTab)
{
    auto *bar = new TabBar(window);
    QList<TabBarItem> items;
    for (const char16_t *title : {u"新闻", u"数字报", u"服务", u"发现"})
        items << TabBarItem{QString::fromUtf16(title), {}, {}, {}};
    bar->setItems(items);
    bar->show();
    QAccessibleInterface *list = of(bar);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    for (int chosen : {0, 2, 3}) {
        SCOPED_TRACE(chosen);
        bar->setSelectedIndex(chosen);
        QStringList selected;
        int tabs = 0;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *tab = list->child(i);
            if (tab->role() != QAccessible::PageTab)
                continue;
            ++tabs;
            EXPECT_TRUE(tab->state().selectable);
            if (tab->state().selected)
                selected << tab->text(QAccessible::Name);
        }
        EXPECT_EQ(tabs, 4);
        EXPECT_EQ(selected, QStringList{items[chosen].title});
    }
}

// Rows of a news list: a title, a tag and a time, made in another order than they stand.
class NewsRows : public TableViewDataSource, public TableViewDelegate
{
public:
    int rows = 30;
    std::vector<IndexPath> selected;
    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int section) override { return rows == 0 ? 0 : section == 0 ? 2 : rows - 2; }
    int heightForRow(TableView *, const IndexPath &) override { return 80; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("news"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("news"));
            auto *time = new Label(cell->contentView());
            time->setObjectName(QStringLiteral("time"));
            time->setGeometry(200, 50, 100, 20);
            auto *tag = new Label(cell->contentView());
            tag->setObjectName(QStringLiteral("tag"));
            tag->setGeometry(10, 50, 40, 20);
            auto *title = new Label(cell->contentView());
            title->setObjectName(QStringLiteral("title"));
            title->setGeometry(10, 5, 300, 40);
            auto *hidden = new Label(QStringLiteral("不显示"), cell->contentView());
            hidden->setGeometry(10, 60, 40, 10);
            hidden->hide();
        }
        const int n = ip.section == 0 ? ip.row : ip.row + 2;
        cell->contentView()->findChild<Label *>(QStringLiteral("title"))->setText(QStringLiteral("标题%1").arg(n + 1));
        cell->contentView()->findChild<Label *>(QStringLiteral("tag"))->setText(n % 2 ? QStringLiteral("专题") : QString());
        cell->contentView()->findChild<Label *>(QStringLiteral("time"))->setText(QStringLiteral("%1小时前").arg(n + 1));
        return cell;
    }
    void didSelectRow(TableView *, const IndexPath &ip) override { selected.push_back(ip); }
};

TEST_F(AccessibleTest, ATablesRowsAreAListOfItemsNamedByWhatTheyShow)
{
    NewsRows rows;
    auto *table = new TableView(TableView::Style::Plain, window);
    table->setGeometry(0, 0, 375, 400);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->show();
    table->reloadData();
    table->setContentOffset(QPoint(0, 80 * 2 + 20)); // the third row first, partly out of sight
    QCoreApplication::processEvents();

    QAccessibleInterface *list = of(table->contentWidget());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Description), QStringLiteral("共 30 条"));
    EXPECT_EQ(list->parent(), of(table));
    QStringList names, places;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem) << i;
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        names << item->text(QAccessible::Name);
        places << item->text(QAccessible::Description);
    }
    ASSERT_GE(names.size(), 2);
    // In the order they stand, each saying what it shows in reading order (no empty tag, nothing
    // hidden), and its place among all the rows, across the sections.
    EXPECT_EQ(names.value(0), QStringLiteral("标题3，3小时前"));
    EXPECT_EQ(names.value(1), QStringLiteral("标题4，专题，4小时前"));
    EXPECT_EQ(places.value(0), QStringLiteral("第 3 条，共 30 条"));
    EXPECT_EQ(places.value(1), QStringLiteral("第 4 条，共 30 条"));

    // Pressing an item does what tapping its row does.
    QAccessibleInterface *second = list->child(1);
    ASSERT_TRUE(second->actionInterface());
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected[0].section, 1);
    EXPECT_EQ(rows.selected[0].row, 1);
    EXPECT_TRUE(second->state().selected);

    // A table that shows no rows is no list.
    rows.rows = 0;
    table->reloadData();
    EXPECT_NE(list->role(), QAccessible::List);
}

TEST_F(AccessibleTest, ATableMarkedAsTabsGivesTabs)
{
    NewsRows rows;
    auto *table = new TableView(TableView::Style::Plain, window);
    table->setOrientation(Qt::Horizontal);
    Accessible::setRole(table, QAccessible::PageTabList);
    table->setGeometry(0, 0, 375, 80);
    table->setDataSource(&rows);
    table->show();
    table->reloadData();
    QAccessibleInterface *list = of(table->contentWidget());
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_GT(list->childCount(), 1);
    Accessible::setSelected(table->cellForRow({0, 1}), true);
    for (int i = 0; i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->role(), QAccessible::PageTab);
        EXPECT_EQ(list->child(i)->state().selected, list->child(i)->object() == table->cellForRow({0, 1})) << i;
    }
}

// A list says it is busy while its pull-to-refresh header or its load-more footer turns, and no
// longer once both have stopped.
TEST_F(AccessibleTest, AListIsBusyWhileItLoads)
{
    NewsRows rows;
    auto *table = new TableView(TableView::Style::Plain, window);
    table->setGeometry(0, 0, 375, 400);
    table->setDataSource(&rows);
    table->show();
    table->reloadData();
    auto *header = new RefreshHeader(table);
    auto *footer = new LoadMoreFooter(table);
    QAccessibleInterface *list = of(table->contentWidget());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->state().busy);
    header->beginRefreshing();
    EXPECT_TRUE(list->state().busy);
    footer->beginRefreshing();
    header->endRefreshing();
    EXPECT_TRUE(list->state().busy) << "the footer still loads";
    footer->endRefreshing();
    EXPECT_FALSE(list->state().busy);
}

// The alert and the sheet are dialogs that take the focus as they show and give it back to the
// field that had it when they close.
TEST_F(AccessibleTest, DialogsTakeTheFocusAndGiveItBack)
{
    auto *field = new QLineEdit(window);
    field->setGeometry(10, 100, 200, 30);
    field->show();
    const struct {
        const char *name;
        std::function<QWidget *()> open;
        QAccessible::Role role;
        QString spoken;
        std::function<void(QWidget *)> close;
    } cases[] = {
        {"an alert", [] {
             auto *a = new AlertView(QStringLiteral("提示"), QStringLiteral("放弃编辑？"), QStringLiteral("否"), {QStringLiteral("是")});
             a->show();
             return a;
         }, QAccessible::AlertMessage, QStringLiteral("提示"), [](QWidget *w) { static_cast<AlertView *>(w)->dismissWithClickedButtonIndex(0); }},
        {"a sheet", [] {
             auto *s = new ActionSheet(QString(), QStringLiteral("取消"), QString(), {QStringLiteral("保存图片")});
             s->showIn();
             return s;
         }, QAccessible::Dialog, QStringLiteral("请选择"), [](QWidget *w) { static_cast<ActionSheet *>(w)->dismissWithClickedButtonIndex(1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QPointer<QWidget> dialog = c.open();
        ASSERT_TRUE(dialog);
        QAccessibleInterface *iface = of(dialog);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.spoken);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == dialog || dialog->isAncestorOf(focus))) << "the dialog did not take the focus";
        c.close(dialog);
        clock.advance(ActionSheet::SlideMs);
        flushDeletes();
        EXPECT_FALSE(dialog);
        EXPECT_TRUE(field->hasFocus()) << "the focus did not come back";
    }
}

// A toast, the HUD's text and the status-bar notice are notifications named by what they say, so
// that a screen reader says them as they show (the bus's own delivery is the AT-SPI script's); a
// notice already standing that says something new is named anew.
TEST_F(AccessibleTest, NoticesAreNotificationsNamedByWhatTheySay)
{
    const auto notification = [](QWidget *w) {
        QAccessibleInterface *iface = w ? of(w) : nullptr;
        return iface && iface->role() == QAccessible::Notification && !iface->state().invisible
                   ? iface->text(QAccessible::Name)
                   : QStringLiteral("(no notification)");
    };
    ToastOverlay *toast = ToastOverlay::showText(window, QStringLiteral("收藏成功"), ToastOverlay::kDefaultMargin, 1500);
    EXPECT_EQ(notification(toast), QStringLiteral("收藏成功"));
    clock.advance(1500);

    // The notice: the shown widget whose label says the text.
    const auto showing = [](const QString &text) {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *label = qobject_cast<QLabel *>(w); label && label->text() == text && label->isVisible())
                return label->parentWidget();
        return static_cast<QWidget *>(nullptr);
    };
    StatusBarNotice::showWithStatus(QStringLiteral("正在发送"), StatusBarNotice::Style::Default);
    EXPECT_EQ(notification(showing(QStringLiteral("正在发送"))), QStringLiteral("正在发送"));
    StatusBarNotice::showWithStatus(QStringLiteral("发送成功"), StatusBarNotice::Style::Success);
    EXPECT_EQ(notification(showing(QStringLiteral("发送成功"))), QStringLiteral("发送成功"));
    StatusBarNotice::dismiss();
    clock.advance(1000);
}

}

// A toast and the status-bar notice are said as they come: the reader hears the notice come to
// show (or, standing already, show anew) or an alert, as a notification with its words; a notice
// that stands and changes its words is heard again with the new ones.
TEST_F(AccessibleTest, NoticesAreSaidAsTheyCome)
{
    ScreenReaderListener listener; // as when a screen reader listens
    ASSERT_TRUE(listener.hasPlatform());
    const struct {
        const char *name;
        std::function<void()> show;
        QString words;
    } cases[] = {
        {"a toast", [&] { ToastOverlay::showText(window, QStringLiteral("收藏成功"), ToastOverlay::kDefaultMargin, 1500); },
         QStringLiteral("收藏成功")},
        {"a status-bar notice", [] { StatusBarNotice::showWithStatus(QStringLiteral("正在发送"), StatusBarNotice::Style::Default); },
         QStringLiteral("正在发送")},
        {"the notice standing, with new words", [] {
             StatusBarNotice::showWithStatus(QStringLiteral("发送成功"), StatusBarNotice::Style::Success);
         }, QStringLiteral("发送成功")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        listener.told.clear();
        c.show();
        EXPECT_TRUE(listener.heard(c.words)) << "not said as it came";
    }
    StatusBarNotice::dismiss();
    clock.advance(1500);
}

// A field that hides what is typed tells the screen reader that characters came and went, as dots,
// never which: typed, removed, replaced or set whole. A plain field still tells its text.
TEST_F(AccessibleTest, APasswordsCharactersNeverReachTheScreenReader)
{
    ScreenReaderListener listening;
    ASSERT_TRUE(listening.hasPlatform());
    std::vector<ScreenReaderListener::Told> &sent = listening.told;
    const QString secret = QStringLiteral("qiyu1234");
    auto *screen = new QWidget(window); // keys go to the surface on top
    screen->setGeometry(window->rect());
    screen->show();
    const struct {
        QLineEdit::EchoMode mode;
        bool tells; // the text may be told
    } cases[] = {
        {QLineEdit::Password, false},
        {QLineEdit::PasswordEchoOnEdit, false},
        {QLineEdit::NoEcho, false},
        {QLineEdit::Normal, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto *field = new QLineEdit(screen);
        field->setEchoMode(c.mode);
        field->setGeometry(10, 100, 200, 30);
        field->show();
        field->setFocus();
        sent.clear();
        QTest::keyClicks(field, secret);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Delete);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("y"));
        field->setText(secret);
        field->clear();
        bool changes = false, told = false;
        for (const ScreenReaderListener::Told &s : sent) {
            if (s.object != field)
                continue;
            changes = changes || s.type == QAccessible::TextInserted || s.type == QAccessible::TextUpdated;
            for (QChar ch : secret)
                told = told || s.text.contains(ch);
        }
        EXPECT_TRUE(changes) << "the field told nothing of what was typed";
        EXPECT_EQ(told, c.tells);
        delete field;
    }
}

// A field that takes the focus is told to have it before its caret and selection move: a reader
// then says the field's name and kind first, and what it holds after. A field whose focus came
// and went is told so the same way; a field's caret moving later passes at once.
TEST_F(AccessibleTest, AFieldIsToldFocusedBeforeItsCaretMoves)
{
    ScreenReaderListener listening;
    ASSERT_TRUE(listening.hasPlatform());
    std::vector<ScreenReaderListener::Told> &sent = listening.told;
    // A screen holding the fields (keys go to the surface on top).
    auto *screen = new QWidget(window);
    screen->setGeometry(window->rect());
    screen->show();
    auto *before = new QLineEdit(screen);
    before->setGeometry(10, 40, 200, 30);
    before->show();
    auto *filled = new QLineEdit(QStringLiteral("13812345678"), screen);
    filled->setGeometry(10, 100, 200, 30);
    filled->show();
    auto *empty = new QLineEdit(screen);
    empty->setGeometry(10, 160, 200, 30);
    empty->show();
    before->setFocus();
    for (QLineEdit *field : {filled, empty, filled}) {
        SCOPED_TRACE(field->text().toStdString());
        sent.clear();
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        QCoreApplication::processEvents();
        std::optional<size_t> focus, caret;
        for (size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].object != field)
                continue;
            if (sent[i].type == QAccessible::Focus && !focus)
                focus = i;
            if ((sent[i].type == QAccessible::TextCaretMoved || sent[i].type == QAccessible::TextSelectionChanged) && !caret)
                caret = i;
        }
        ASSERT_TRUE(focus) << "its focus was not told";
        if (caret)
            EXPECT_LT(*focus, *caret) << "its caret was told before its focus";
    }
    // Focused already: its caret and selection are told as they move, nothing held.
    for (int key : {Qt::Key_Home, Qt::Key_End}) {
        sent.clear();
        QTest::keyClick(filled, Qt::Key(key));
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const ScreenReaderListener::Told &s) {
            return s.object == filled && (s.type == QAccessible::TextCaretMoved || s.type == QAccessible::TextSelectionChanged);
        })) << "key " << key;
    }
}

// A control the reader is on that takes a new name (a column moved to another place, a size
// chosen) says it as a notice: Qt's bridge tells a reader only that the object was renamed, and
// Orca then says nothing. A control renamed while the reader is elsewhere, or before its focus was
// told (its name then goes with the focus), is not said.
TEST_F(AccessibleTest, TheControlTheReaderIsOnSaysItsNewName)
{
    ScreenReaderListener listening;
    ASSERT_TRUE(listening.hasPlatform());
    auto *screen = new QWidget(window);
    screen->setGeometry(window->rect());
    screen->show();
    auto *on = new Button(screen);
    on->setTitle(QStringLiteral("要闻"));
    on->setGeometry(10, 40, 100, 30);
    auto *other = new Button(screen);
    other->setTitle(QStringLiteral("汐城"));
    other->setGeometry(10, 100, 100, 30);
    on->show();
    other->show();
    on->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(on->hasFocus());
    QCoreApplication::processEvents();

    const struct
    {
        const char *what;
        std::function<void()> rename;
        const char *words;
        bool said;
    } cases[] = {
        {"the focused control renamed", [&] { Accessible::setName(on, QStringLiteral("要闻，第 2 个")); }, "要闻，第 2 个", true},
        {"renamed again", [&] { Accessible::setName(on, QStringLiteral("要闻，第 3 个")); }, "要闻，第 3 个", true},
        {"a control the reader is not on", [&] { Accessible::setName(other, QStringLiteral("汐城，第 1 个")); }, "汐城，第 1 个", false},
        {"renamed as its focus comes, before it is told",
         [&] {
             auto *arriving = new Button(screen);
             arriving->setGeometry(10, 160, 100, 30);
             arriving->show();
             // Named by what it shows as the focus comes to it (a row filled on arrival).
             struct NameOnFocus : QObject
             {
                 using QObject::QObject;
                 bool eventFilter(QObject *watched, QEvent *event) override
                 {
                     if (event->type() == QEvent::FocusIn)
                         Accessible::setName(static_cast<QWidget *>(watched), QStringLiteral("财经"));
                     return false;
                 }
             };
             arriving->installEventFilter(new NameOnFocus(arriving));
             arriving->setFocus(Qt::TabFocusReason);
             if (!arriving->hasFocus())
                 ADD_FAILURE() << "the arriving control did not take the focus";
         },
         "财经", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        listening.told.clear();
        c.rename();
        EXPECT_EQ(listening.heard(QString::fromUtf8(c.words)), c.said);
    }
}

// The desktop's accessibility bus is asked whether a screen reader runs on a thread of its own:
// preparing the page engine returns while the question is still out, and the engine is told what
// the answer said once it came, as the engine starts.
class PageEngineScreenReader : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        m_hadFlags = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS");
        m_alwaysOn = qgetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        m_followsQt = qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    }
    void TearDown() override
    {
        // What the bus said stays for the process: back to "no screen reader" for other tests.
        Accessible::preparePageEngine([] { return false; });
        ProcessWatch::waitUntil([] { return Accessible::screenReaderAnswer() == false; });
        if (m_hadFlags)
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", m_flags);
        else
            qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!m_alwaysOn.isEmpty())
            qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", m_alwaysOn);
        if (!m_followsQt)
            qunsetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    }
    static bool engineToldToBuildTheTree()
    {
        return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--force-renderer-accessibility");
    }

private:
    QByteArray m_flags;
    bool m_hadFlags = false;
    QByteArray m_alwaysOn;
    bool m_followsQt = false;
};

TEST_P(PageEngineScreenReader, TheBusIsAskedOffTheMainThreadAndTheEngineToldWhatItSaid)
{
    const bool runs = GetParam();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    auto askedOnMainThread = std::make_shared<std::atomic<bool>>(true);
    QThread *mainThread = QThread::currentThread();
    Accessible::preparePageEngine([released, askedOnMainThread, mainThread, runs] {
        *askedOnMainThread = QThread::currentThread() == mainThread;
        // Held until the test lets it go (bounded, so that the main thread shows as a failure).
        released.wait_for(std::chrono::milliseconds(ProcessWatch::PatienceMs));
        return runs;
    });
    // Returned with the question still out: the engine starting now is told nothing.
    EXPECT_EQ(Accessible::screenReaderAnswer(), std::nullopt);
    Accessible::pageEngineStarts();
    EXPECT_FALSE(engineToldToBuildTheTree());

    release.set_value();
    ASSERT_TRUE(ProcessWatch::waitUntil([] { return Accessible::screenReaderAnswer().has_value(); }));
    EXPECT_EQ(Accessible::screenReaderAnswer(), runs);
    EXPECT_FALSE(askedOnMainThread->load());
    Accessible::pageEngineStarts();
    EXPECT_EQ(engineToldToBuildTheTree(), runs);
    // Should the engine start before the answer, it follows Qt's own side of the bus.
    EXPECT_TRUE(qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PageEngineScreenReader, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "AScreenReaderRuns" : "NoScreenReader"); });
