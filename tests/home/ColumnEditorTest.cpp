// The column editor: the minimum of five shown columns, adds and removals with their flights,
// what the home hears on close and on a tap, the drag that reorders the shown columns (and the
// order kept for the next start), and the rules of fixed columns.
#include "DBHelper/DBUtils.h"
#include "home/ColumnChipLabel.h"
#include "home/ColumnReusableView.h"
#include "home/ColumnViewController.h"
#include "HomeTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "support/UiTest.h"

#include <QPointer>
#include <QSet>

namespace {

QStringList titlesOf(const QList<NewsColumn> &columns)
{
    QStringList titles;
    for (const NewsColumn &c : columns)
        titles << c.title.value_or(QString());
    return titles;
}

QSet<QString> asSet(const QStringList &list) { return QSet<QString>(list.begin(), list.end()); }

class ColumnEditorTest : public HomeServerTest
{
public: // the cases' steps use the helpers
    using HomeServerTest::clock;
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Screen::setSize(QSize(320, 568));
        host = new ViewController;
        window = AppWindow::instance();
        window->setRootViewController(host);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (const char *name : {"NotificationAddLanmu", "NotificationChangeLanmu"})
            NotificationCenter::instance().addObserver(QString::fromLatin1(name), &observer, [this](const Notification &n) {
                const QString id = n.userInfo.value(QStringLiteral("ClassID")).toString();
                posted << (id.isEmpty() ? n.name : n.name + ":" + id);
            });
    }
    void TearDown() override
    {
        NotificationCenter::instance().removeObserver(&observer);
        HomeServerTest::TearDown(); // the window and its screens go with it
        Screen::setSize(Screen::Default);
    }
    // Shown columns "栏目0".."栏目<shown-1>" (ids 100…), then optional ones (ids 200…); the
    // first `fixed` shown columns are fixed.
    static void storeTable(int shown, int optional, int fixed = 0)
    {
        QList<NewsColumn> columns;
        for (int i = 0; i < shown; ++i) {
            NewsColumn c = column(QString::number(100 + i), QStringLiteral("栏目%1").arg(i), QStringLiteral("1"));
            if (i < fixed)
                c.flag = QStringLiteral("1");
            columns << c;
        }
        for (int i = 0; i < optional; ++i)
            columns << column(QString::number(200 + i), QStringLiteral("备选%1").arg(i), QStringLiteral("0"));
        storeColumns(columns);
    }
    ColumnViewController *open()
    {
        editor = new ColumnViewController;
        host->presentViewController(editor, false);
        QCoreApplication::processEvents();
        return editor;
    }
    CollectionView *grid() const { return editor->collectionView(); }
    QRect slot(int section, int row) const { return grid()->layout()->frameForItem({section, row}); }
    void tapSlot(int section, int row)
    {
        Finger(window).tap(slot(section, row).center(), grid()->contentWidget());
        QCoreApplication::processEvents();
    }
    CoclumnCollectionViewCell *cell(int section, int row) const
    {
        return static_cast<CoclumnCollectionViewCell *>(grid()->cellForItem({section, row}));
    }
    // The header button, as a reader taps it (its action is queued).
    void toggleSort()
    {
        auto *header = static_cast<ColumnReusableView *>(editor->headerView(0));
        ASSERT_TRUE(header);
        header->clickButton()->click();
        QCoreApplication::processEvents();
    }
    void badge(int row)
    {
        ASSERT_TRUE(cell(0, row));
        cell(0, row)->deleteButton()->click();
        QCoreApplication::processEvents();
    }
    // Drags the shown column at `from` until its centre lies on `to` (a point in the grid).
    void drag(int from, QPoint to)
    {
        Finger finger(window);
        const QPoint start = slot(0, from).center();
        finger.press(start, grid()->contentWidget());
        finger.moveTo(start + QPoint(0, 12), grid()->contentWidget()); // the drag begins
        finger.moveTo(start + QPoint(0, 14), grid()->contentWidget());
        finger.moveTo(to, grid()->contentWidget());
        finger.release();
        QCoreApplication::processEvents();
    }
    QPoint slotCentre(int row) const { return QRectF(slot(0, row)).center().toPoint(); }
    static QStringList storedShown() { return titlesOf(DBUtils::getSubcenterNewsColumnLists()); }
    static QStringList storedOptional() { return titlesOf(DBUtils::getNoSubcenterNewsColumnLists()); }
    QStringList toastsOverEditor() const { return editor ? toasts(editor->view()) : QStringList(); }
    bool flightOf(int durationMs) const
    {
        for (const Animator::Record &r : Animator::log())
            if (r.durationMs == durationMs && r.property == "geometry" && qobject_cast<ColumnChipLabel *>(r.target.data()))
                return true;
        return false;
    }

    AppWindow *window = nullptr;
    ViewController *host = nullptr;
    QPointer<ColumnViewController> editor;
    QObject observer;
    QStringList posted;
};

TEST_F(ColumnEditorTest, ShowsTheTableInTwoSectionsWithSortModeFromTheHeaderButton)
{
    storeTable(6, 3, 1);
    open();
    // A screen reader hears the editor by the title its bar shows, as it opens.
    EXPECT_EQ(editor->spokenTitle(), ColumnViewController::Title);
    EXPECT_EQ(editor->selectedArray(), (QStringList{"栏目0", "栏目1", "栏目2", "栏目3", "栏目4", "栏目5"}));
    EXPECT_EQ(editor->optionalArray(), (QStringList{"备选0", "备选1", "备选2"}));
    EXPECT_EQ(grid()->numberOfItems(0), 6);
    EXPECT_EQ(grid()->numberOfItems(1), 3);
    // Four a row on a 320-point screen.
    EXPECT_EQ(slot(0, 0).size(), QSize(67, 30));
    EXPECT_EQ(slot(0, 4).top(), slot(0, 0).bottom() + 1 + 10);
    auto *header = static_cast<ColumnReusableView *>(editor->headerView(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), "已选栏目");
    EXPECT_EQ(header->clickButton()->currentTitle(), "排序|删除");
    EXPECT_FALSE(static_cast<ColumnReusableView *>(editor->headerView(1))->clickButton()->isVisible());
    EXPECT_FALSE(cell(0, 1)->deleteButton()->isVisible());
    EXPECT_EQ(cell(0, 1)->contentLabel()->textFormat(), Qt::PlainText); // titles come from the server
    QCoreApplication::processEvents();
    window->grab().save(testOutputPath(QStringLiteral("column-editor.png")));

    toggleSort();
    EXPECT_TRUE(editor->isSort());
    header = static_cast<ColumnReusableView *>(editor->headerView(0));
    EXPECT_EQ(header->titleLabel()->text(), "已选栏目/拖动排序");
    EXPECT_EQ(header->clickButton()->currentTitle(), "完成");
    EXPECT_TRUE(cell(0, 1)->deleteButton()->isVisible());
    EXPECT_FALSE(cell(0, 0)->deleteButton()->isVisible()); // fixed
    QCoreApplication::processEvents();
    window->grab().save(testOutputPath(QStringLiteral("column-editor-sort.png")));

    toggleSort();
    EXPECT_FALSE(editor->isSort());
    EXPECT_FALSE(cell(0, 1)->deleteButton()->isVisible());
    EXPECT_FALSE(editor->isEdit());
}

// The sort button's words keep clear of its rounded ends in both of its states, and a finger a
// little above or below the small pill still reaches it, as one beside the small close button
// reaches that, in the narrow and the wide window.
TEST_F(ColumnEditorTest, TheSortButtonShowsItsWordsWholeAndTakesAFinger)
{
    storeTable(6, 2);
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        AppWindow::destroy();
        host = new ViewController;
        window = AppWindow::instance();
        window->setRootViewController(host);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        open();
        for (const bool sort : {false, true}) {
            SCOPED_TRACE(sort);
            auto *header = static_cast<ColumnReusableView *>(editor->headerView(0));
            ASSERT_TRUE(header);
            Button *pill = header->clickButton();
            const QRect content = pill->titleRectForContentRect(pill->contentRectForBounds(pill->rect()));
            const int words = QFontMetrics(pill->titleFont()).horizontalAdvance(pill->currentTitle());
            const int left = content.left() + (content.width() - words) / 2;
            // Within the straight part of the pill, not in its rounded ends (radius 10).
            EXPECT_LE(words, content.width());
            EXPECT_GE(left, 8) << pill->currentTitle().toStdString();
            EXPECT_GE(pill->width() - (left + words), 8) << pill->currentTitle().toStdString();
            window->grab().save(testOutputPath(
                QStringLiteral("column-editor-%1-%2.png").arg(sort ? "sort" : "shown").arg(size.width())));

            // Just above it, then just below it (as far as the header reaches and a little more).
            const QPoint centre = pill->geometry().center();
            const QPoint spot = sort ? QPoint(centre.x(), pill->y() - 9) : QPoint(centre.x(), pill->geometry().bottom() + 11);
            Finger(window).tap(header->mapTo(grid()->contentWidget(), spot), grid()->contentWidget());
            QCoreApplication::processEvents();
            EXPECT_EQ(editor->isSort(), !sort);
        }
        // The small close button likewise, a little to its right.
        const QRect close = editor->closeButton()->geometry();
        Finger(window).tap(QPoint(close.right() + 8, close.center().y()), editor->closeButton()->parentWidget());
        clock.advance(ColumnViewController::CloseMs);
        flushDeletes();
        EXPECT_FALSE(editor);
        if (editor)
            editor->dismissViewController(false);
        flushDeletes();
    }
    Screen::setSize(QSize(320, 568));
}

TEST_F(ColumnEditorTest, AtLeastFiveShownColumnsStay)
{
    const struct {
        const char *name;
        int shown;
        bool byBadge;
        QStringList after; // the shown titles after two removals of the last column
        int refusals;
    } cases[] = {
        {"five, badge", 5, true, {"栏目0", "栏目1", "栏目2", "栏目3", "栏目4"}, 2},
        {"five, tap", 5, false, {"栏目0", "栏目1", "栏目2", "栏目3", "栏目4"}, 2},
        {"six, badge", 6, true, {"栏目0", "栏目1", "栏目2", "栏目3", "栏目4"}, 1},
        {"six, tap", 6, false, {"栏目0", "栏目1", "栏目2", "栏目3", "栏目4"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeTable(c.shown, 0);
        open();
        editor->setSort(true);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int last = int(editor->selectedArray().size()) - 1;
            if (c.byBadge)
                badge(last);
            else
                tapSlot(0, last);
        }
        EXPECT_EQ(editor->selectedArray(), c.after);
        EXPECT_EQ(storedShown(), c.after);
        EXPECT_EQ(toastsOverEditor().count(ColumnViewController::MinimumText), c.refusals);
        editor->dismissViewController(false);
        flushDeletes();
    }
}

TEST_F(ColumnEditorTest, RemovalGoesToTheHeadOfTheOptionalColumnsAndAdditionToTheEndOfTheShownOnes)
{
    // Without optional columns the removed one is there at once, without a flight.
    storeTable(7, 0);
    open();
    editor->setSort(true);
    badge(2);
    EXPECT_FALSE(flightOf(ColumnViewController::FlightMs));
    EXPECT_EQ(editor->optionalArray(), QStringList{"栏目2"});
    EXPECT_EQ(storedOptional(), QStringList{"栏目2"});
    EXPECT_TRUE(editor->isEdit());

    // With optional columns it flies for 0.7 s and lands at their head.
    tapSlot(0, 0);
    EXPECT_TRUE(flightOf(ColumnViewController::FlightMs));
    EXPECT_TRUE(editor->isFlying());
    EXPECT_EQ(editor->selectedArray().first(), "栏目0"); // still shown while it flies
    clock.advance(ColumnViewController::FlightMs);
    EXPECT_FALSE(editor->isFlying());
    EXPECT_EQ(editor->selectedArray(), (QStringList{"栏目1", "栏目3", "栏目4", "栏目5", "栏目6"}));
    EXPECT_EQ(editor->optionalArray(), (QStringList{"栏目0", "栏目2"}));
    EXPECT_EQ(asSet(storedOptional()), (QSet<QString>{"栏目0", "栏目2"}));

    // A tap on an optional column (sort mode or not) appends it to the shown ones at once; its
    // title leaves the optional section when the flight ends.
    editor->setSort(false);
    Animator::clearLog();
    tapSlot(1, 1);
    EXPECT_EQ(editor->selectedArray().last(), "栏目2");
    EXPECT_EQ(editor->optionalArray(), (QStringList{"栏目0", "栏目2"}));
    EXPECT_FALSE(cell(0, 5)->contentLabel()->isVisible()); // the slot it flies to
    EXPECT_TRUE(storedShown().contains("栏目2"));
    EXPECT_TRUE(flightOf(ColumnViewController::FlightMs));
    clock.advance(ColumnViewController::FlightMs);
    EXPECT_EQ(editor->optionalArray(), QStringList{"栏目0"});
    EXPECT_EQ(titlesOf(editor->optionalColArray()), QStringList{"栏目0"});
    EXPECT_TRUE(cell(0, 5)->contentLabel()->isVisible());
    EXPECT_EQ(editor->selectedArray(), (QStringList{"栏目1", "栏目3", "栏目4", "栏目5", "栏目6", "栏目2"}));
}

TEST_F(ColumnEditorTest, TheHomeHearsOfChangesOnlyAfterTheEditorHasGone)
{
    const struct {
        const char *name;
        std::function<void(ColumnEditorTest &)> change;
        bool openSecondColumn; // else the close button
        QStringList posted;
    } cases[] = {
        {"close untouched", [](ColumnEditorTest &) {}, false, {}},
        {"close after an addition", [](ColumnEditorTest &t) { t.tapSlot(1, 0); t.clock.advance(ColumnViewController::FlightMs); },
         false, {"NotificationAddLanmu"}},
        {"close after a drag that landed nowhere",
         [](ColumnEditorTest &t) {
             t.editor->setSort(true);
             t.drag(3, t.slotCentre(3) + QPoint(0, 200));
             t.editor->setSort(false);
         },
         false, {"NotificationAddLanmu"}},
        {"open untouched", [](ColumnEditorTest &) {}, true, {"NotificationChangeLanmu:101"}},
        {"open after a removal",
         [](ColumnEditorTest &t) {
             t.editor->setSort(true);
             t.badge(5);
             t.clock.advance(ColumnViewController::FlightMs);
             t.editor->setSort(false);
         },
         true, {"NotificationAddLanmu", "NotificationChangeLanmu:101"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeTable(6, 2);
        open();
        c.change(*this);
        const QStringList table = storedShown();
        EXPECT_TRUE(posted.isEmpty()); // nothing while the editor stands
        Animator::clearLog();
        if (c.openSecondColumn) {
            tapSlot(0, 1);
            EXPECT_TRUE(posted.isEmpty());
            clock.advance(ViewController::PresentMs);
        } else {
            editor->closeButton()->click();
            // The editor goes at once while its picture is revealed away over 0.5 s.
            bool revealed = false;
            for (const Animator::Record &r : Animator::log())
                revealed = revealed || (r.durationMs == ColumnViewController::CloseMs && r.property == "y");
            EXPECT_TRUE(revealed);
            clock.advance(ColumnViewController::CloseMs);
        }
        flushDeletes();
        EXPECT_FALSE(editor);
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(storedShown(), table);
        posted.clear();
    }
}

// A change is stored when the reader makes it; the flight only shows it. Closing the editor
// while a column flies keeps the change, and the home hears of it.
TEST_F(ColumnEditorTest, ClosingDuringAFlightKeepsTheChange)
{
    const struct {
        const char *name;
        std::function<void(ColumnEditorTest &)> change;
        QStringList shown;
    } cases[] = {
        {"removal by the badge", [](ColumnEditorTest &t) { t.editor->setSort(true); t.badge(2); },
         {"栏目0", "栏目1", "栏目3", "栏目4", "栏目5"}},
        {"removal by a tap in sort mode", [](ColumnEditorTest &t) { t.editor->setSort(true); t.tapSlot(0, 5); },
         {"栏目0", "栏目1", "栏目2", "栏目3", "栏目4"}},
        {"addition", [](ColumnEditorTest &t) { t.tapSlot(1, 1); },
         {"栏目0", "栏目1", "栏目2", "栏目3", "栏目4", "栏目5", "备选1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeTable(6, 2);
        open();
        c.change(*this);
        ASSERT_TRUE(editor->isFlying());
        EXPECT_EQ(storedShown(), c.shown);

        editor->closeButton()->click();
        clock.advance(ColumnViewController::CloseMs);
        flushDeletes();
        EXPECT_FALSE(editor); // gone before its flight would have ended
        clock.advance(ColumnViewController::FlightMs);
        EXPECT_EQ(storedShown(), c.shown);
        EXPECT_EQ(storedShown().size() + storedOptional().size(), 8);
        EXPECT_EQ(posted, QStringList{"NotificationAddLanmu"});
        posted.clear();
    }
}

TEST_F(ColumnEditorTest, DraggingTheFifthColumnOntoTheThirdRewritesTheTableInTheNewOrderForGood)
{
    storeTable(7, 2);
    open();
    editor->setSort(true);
    drag(4, slotCentre(2));
    const QStringList order{"栏目0", "栏目1", "栏目4", "栏目2", "栏目3", "栏目5", "栏目6"};
    EXPECT_EQ(editor->selectedArray(), order);
    EXPECT_EQ(titlesOf(editor->selectedColArray()), order);
    // The table holds the shown columns in the new order, then the optional ones, and their
    // `orders` follow, so the home's start-up read (by `orders`) sees the same.
    EXPECT_EQ(storedShown(), order);
    EXPECT_EQ(titlesOf(DBUtils::getNewsColumnLists()), (order + QStringList{"备选0", "备选1"}));

    // Later changes of the same visit reach their rows, whose ids the rewrite changed.
    badge(6);
    clock.advance(ColumnViewController::FlightMs);
    tapSlot(1, 2);
    clock.advance(ColumnViewController::FlightMs);
    EXPECT_EQ(storedShown(), (QStringList{"栏目0", "栏目1", "栏目4", "栏目2", "栏目3", "栏目5", "备选1"}));
    EXPECT_EQ(asSet(storedOptional()), (QSet<QString>{"栏目6", "备选0"}));

    // A new visit, as after a restart, reads the dragged order.
    editor->closeButton()->click();
    clock.advance(ColumnViewController::CloseMs);
    flushDeletes();
    open();
    EXPECT_EQ(editor->selectedArray().mid(0, 6), order.mid(0, 6));
    const QStringList byOrders = titlesOf(DBUtils::getNewsColumnLists());
    EXPECT_EQ(byOrders.mid(0, 6), order.mid(0, 6));
}

TEST_F(ColumnEditorTest, FixedColumnsNeitherMoveNorTakeADraggedColumn)
{
    storeTable(7, 1, 2);
    open();
    editor->setSort(true);
    const QStringList start = editor->selectedArray();

    // No badge; a tap in sort mode does nothing; a drag from it does not begin.
    EXPECT_FALSE(cell(0, 0)->deleteButton()->isVisible());
    EXPECT_EQ(cell(0, 0)->contentLabel()->textColor(), QColor(214, 39, 48));
    tapSlot(0, 1);
    drag(0, slotCentre(3));
    EXPECT_EQ(editor->selectedArray(), start);
    EXPECT_FALSE(editor->isEdit());
    EXPECT_TRUE(toastsOverEditor().isEmpty());

    // A movable column dropped on a fixed slot stays where it was (the drag still counts).
    drag(4, slotCentre(1));
    EXPECT_EQ(editor->selectedArray(), start);
    EXPECT_EQ(storedShown(), start);
    EXPECT_TRUE(editor->isEdit());
    EXPECT_TRUE(cell(0, 4)->contentLabel()->isVisible()); // back in its slot

    // Outside sort mode a tap opens a fixed column like any other.
    editor->setSort(false);
    tapSlot(0, 0);
    clock.advance(ViewController::PresentMs);
    EXPECT_EQ(posted, (QStringList{"NotificationAddLanmu", "NotificationChangeLanmu:100"}));
}

} // namespace

namespace {

// The editor by the keys alone, as a screen reader hears it: each column a stop named with its
// place and state, the mode button named by what it shows and keeping the focus as the mode
// changes; in sort mode Ctrl+← and Ctrl+→ move the focused shown column one landing slot (past
// no fixed one, stored at once, the column saying its new place), Space removes it and Enter adds
// an optional one, the focus staying where the reader was; the badges are no stops of their own.
TEST_F(ColumnEditorTest, TheKeysAloneNameMoveRemoveAndAddColumns)
{
    storeTable(7, 2, 1);
    open();
    QApplication::setActiveWindow(window);
    window->setFocus();
    const auto key = [&](int k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window->windowHandle(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    };
    const auto heard = [&] { return Accessible::nameOf(window->focusWidget()); };
    QStringList path;
    const auto tabTo = [&](const QString &name) {
        for (int i = 0; i < 40 && heard() != name; ++i) {
            key(Qt::Key_Tab);
            path << heard();
            EXPECT_FALSE(window->focusWidget() && window->focusWidget()->objectName() == QLatin1String("deleteBadge"))
                << "a badge is a stop of its own";
        }
        return heard() == name;
    };

    const struct {
        IndexPath at;
        const char *name;
    } names[] = {{{0, 0}, "栏目0，第 1 个，已选栏目，固定"}, {{0, 3}, "栏目3，第 4 个，已选栏目"}, {{1, 1}, "备选1，可添加"}};
    for (const auto &n : names)
        EXPECT_EQ(Accessible::nameOf(cell(n.at.section, n.at.row)), QString::fromUtf8(n.name));

    ASSERT_TRUE(tabTo(QStringLiteral("排序|删除"))) << path.join(u'|').toStdString();
    key(Qt::Key_Space);
    EXPECT_TRUE(editor->isSort());
    EXPECT_EQ(heard(), QStringLiteral("完成")) << "the mode button lost the focus, or says what it no longer shows";

    // Ctrl+→, then Ctrl+← to the first movable slot; the fixed column takes none.
    ASSERT_TRUE(tabTo(QStringLiteral("栏目2，第 3 个，已选栏目"))) << path.join(u'|').toStdString();
    const struct {
        int key;
        const char *heard;
        QStringList order;
    } moves[] = {
        {Qt::Key_Right, "栏目2，第 4 个，已选栏目", {"栏目0", "栏目1", "栏目3", "栏目2", "栏目4", "栏目5", "栏目6"}},
        {Qt::Key_Left, "栏目2，第 3 个，已选栏目", {"栏目0", "栏目1", "栏目2", "栏目3", "栏目4", "栏目5", "栏目6"}},
        {Qt::Key_Left, "栏目2，第 2 个，已选栏目", {"栏目0", "栏目2", "栏目1", "栏目3", "栏目4", "栏目5", "栏目6"}},
        {Qt::Key_Left, "栏目2，第 2 个，已选栏目", {"栏目0", "栏目2", "栏目1", "栏目3", "栏目4", "栏目5", "栏目6"}},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.heard);
        key(m.key, Qt::ControlModifier);
        EXPECT_EQ(heard(), QString::fromUtf8(m.heard));
        EXPECT_EQ(editor->selectedArray(), m.order);
        EXPECT_EQ(storedShown(), m.order);
    }
    EXPECT_TRUE(editor->isEdit());

    // Space removes it; the column now in its place has the focus.
    key(Qt::Key_Space);
    clock.advance(ColumnViewController::FlightMs);
    EXPECT_EQ(editor->optionalArray().value(0), QStringLiteral("栏目2"));
    EXPECT_EQ(heard(), QStringLiteral("栏目1，第 2 个，已选栏目"));

    // Enter adds an optional column at the end of the shown ones.
    ASSERT_TRUE(tabTo(QStringLiteral("备选0，可添加"))) << path.join(u'|').toStdString();
    key(Qt::Key_Return);
    clock.advance(ColumnViewController::FlightMs);
    EXPECT_EQ(editor->selectedArray().last(), QStringLiteral("备选0"));
    EXPECT_TRUE(window->focusWidget() && window->focusWidget() != window) << "the focus fell back to the window";

    // Outside sort mode the keys move nothing.
    ASSERT_TRUE(tabTo(QStringLiteral("完成"))) << path.join(u'|').toStdString();
    key(Qt::Key_Return);
    EXPECT_FALSE(editor->isSort());
    EXPECT_EQ(heard(), QStringLiteral("排序|删除"));
    const QStringList before = editor->selectedArray();
    ASSERT_TRUE(tabTo(QStringLiteral("栏目3，第 3 个，已选栏目"))) << path.join(u'|').toStdString();
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedArray(), before);
}

} // namespace
