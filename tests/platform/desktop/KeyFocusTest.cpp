// The keyboard alone: Tab and Shift+Tab through the controls of the surface on top in reading
// order, the arrows through a list's rows and a strip of tabs, Enter pressing what has the focus,
// the refresh and search keys, the ring drawn around the focused control, and the focus given back
// to the control that opened a screen when the screen before it shows again.
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "support/ScreenReaderListener.h"
#include "support/UiTest.h"

#include <QAccessible>
#include <QLineEdit>

#include <functional>

namespace {

QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    if (w == AppWindow::existing())
        return QStringLiteral("(the window)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

class KeyFocusTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Accessible::install(); // as the app does before its window
        window = activeWindow();
        surface = new QWidget(window);
        surface->setObjectName(QStringLiteral("surface"));
        surface->setGeometry(window->rect());
        fillBackground(surface, Qt::white);
        surface->show();
        window->setFocus(); // as the window stands before the reader does anything
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    QString focused() const { return nameOf(QApplication::focusWidget()); }
    // The names the focus goes through, `n` presses of Tab (or Shift+Tab).
    QStringList tabs(int n, bool forward = true)
    {
        QStringList seen;
        for (int i = 0; i < n; ++i) {
            press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            seen << focused();
        }
        return seen;
    }
    Button *button(const char *name, QRect frame, QWidget *parent = nullptr)
    {
        auto *b = new Button(parent ? parent : surface);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(frame);
        b->setBackgroundColor(QColor(220, 220, 220));
        b->show();
        return b;
    }
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

    AppWindow *window = nullptr;
    QWidget *surface = nullptr;
};

// What a screen holds, as a table: each widget's kind, name, frame and the widget it lies in.
struct Piece
{
    enum Kind { Control, Row, Field, Hidden, Disabled, Cover, Backdrop, Box };
    Kind kind;
    const char *name;
    QRect frame;
    const char *in = nullptr;
};

struct OrderCase
{
    const char *label;
    QList<Piece> pieces;
    QStringList order;
};

const OrderCase orderCases[] = {
    {"a bar's controls, not all at one height: left to right",
     {{Piece::Control, "share", {280, 28, 30, 28}}, {Piece::Control, "size", {240, 32, 30, 22}},
      {Piece::Control, "back", {5, 25, 40, 30}}},
     {"back", "size", "share"}},
    {"lines from the top, left to right within a line",
     {{Piece::Control, "d", {200, 150, 100, 40}}, {Piece::Control, "c", {10, 160, 100, 40}},
      {Piece::Control, "b", {200, 105, 100, 30}}, {Piece::Control, "a", {10, 100, 100, 40}}},
     {"a", "b", "c", "d"}},
    {"a row before the controls inside it",
     {{Piece::Row, "row 1", {0, 100, 320, 60}}, {Piece::Row, "row 2", {0, 160, 320, 60}},
      {Piece::Control, "like", {250, 10, 40, 40}, "row 2"}, {Piece::Row, "row 3", {0, 220, 320, 60}}},
     {"row 1", "row 2", "like", "row 3"}},
    {"hidden, disabled, covered and clipped controls are no stops",
     {{Piece::Control, "shown", {10, 100, 100, 40}}, {Piece::Hidden, "hidden", {10, 150, 100, 40}},
      {Piece::Disabled, "disabled", {10, 200, 100, 40}}, {Piece::Box, "box", {0, 250, 100, 40}},
      {Piece::Control, "clipped away", {150, 0, 60, 40}, "box"}, {Piece::Control, "under", {10, 300, 100, 40}},
      {Piece::Cover, "cover", {0, 290, 320, 60}}, {Piece::Field, "field", {10, 400, 200, 30}}},
     {"shown", "field"}},
    {"a backdrop is none, the panel on it is",
     {{Piece::Control, "beneath", {10, 100, 100, 40}}, {Piece::Backdrop, "dim", {0, 0, 320, 568}},
      {Piece::Box, "panel", {0, 418, 320, 150}, "dim"}, {Piece::Control, "ok", {110, 100, 100, 30}, "panel"},
      {Piece::Control, "slider", {10, 50, 300, 40}, "panel"}},
     {"slider", "ok"}},
};

class ReadingOrder : public KeyFocusTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(ReadingOrder, TabGoesThroughTheControlsInReadingOrderAndRoundShiftTabBack)
{
    const OrderCase &c = GetParam();
    QHash<QString, QWidget *> made;
    for (const Piece &p : c.pieces) {
        QWidget *parent = p.in ? made.value(QString::fromLatin1(p.in)) : surface;
        ASSERT_TRUE(parent) << p.in;
        QWidget *w = nullptr;
        switch (p.kind) {
        case Piece::Control:
        case Piece::Hidden:
        case Piece::Disabled:
            w = button(p.name, p.frame, parent);
            w->setVisible(p.kind != Piece::Hidden);
            w->setEnabled(p.kind != Piece::Disabled);
            break;
        case Piece::Row:
            w = new QWidget(parent);
            w->setFocusPolicy(Qt::TabFocus);
            break;
        case Piece::Field:
            w = new QLineEdit(parent);
            break;
        case Piece::Cover:
        case Piece::Box:
            w = new QWidget(parent);
            fillBackground(w, QColor(240, 240, 240));
            break;
        case Piece::Backdrop:
            w = button(p.name, p.frame, parent);
            KeyFocus::markBackdrop(w);
            break;
        }
        w->setObjectName(QString::fromLatin1(p.name));
        w->setGeometry(p.frame);
        if (p.kind != Piece::Hidden)
            w->show();
        made.insert(w->objectName(), w);
    }
    const qsizetype n = c.order.size();
    EXPECT_EQ(tabs(int(n) + 1), c.order + QStringList{c.order.first()});
    // Shift+Tab goes back the same way, round too.
    QStringList back = c.order;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(tabs(int(n), false), back);
    EXPECT_EQ(KeyFocus::chain(surface).size(), n);
}

INSTANTIATE_TEST_SUITE_P(Screens, ReadingOrder, ::testing::ValuesIn(orderCases),
                         [](const ::testing::TestParamInfo<OrderCase> &info) { return "Case" + std::to_string(info.index); });

// Keys reach only the surface on top: a screen's controls under an overlay are no stops, and the
// focus left on one of them goes to the overlay's first control with the next Tab.
TEST_F(KeyFocusTest, TabGoesRoundTheSurfaceOnTopOnly)
{
    Button *below = button("below", {10, 100, 100, 40});
    button("below 2", {10, 200, 100, 40});
    auto *overlay = new QWidget(window);
    overlay->setGeometry(0, 300, 320, 268);
    fillBackground(overlay, Qt::white);
    button("over 1", {10, 10, 100, 40}, overlay);
    button("over 2", {10, 60, 100, 40}, overlay);
    overlay->show();
    below->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabs(3), (QStringList{"over 1", "over 2", "over 1"}));
    below->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabs(2, false), (QStringList{"over 2", "over 1"}));
}

// A form's first Tab enters its first field though its bar's back button comes first in reading
// order; Shift+Tab from the field goes to the bar.
TEST_F(KeyFocusTest, AScreenStartsWhereItSays)
{
    button("back", {5, 25, 40, 30});
    auto *phone = new QLineEdit(surface);
    phone->setObjectName(QStringLiteral("phone"));
    phone->setGeometry(10, 100, 300, 30);
    auto *password = new QLineEdit(surface);
    password->setObjectName(QStringLiteral("password"));
    password->setGeometry(10, 150, 300, 30);
    button("sign in", {10, 200, 300, 40});
    phone->show();
    password->show();
    KeyFocus::setStart(surface, phone);
    EXPECT_EQ(tabs(4), (QStringList{"phone", "password", "sign in", "back"}));
    window->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "phone");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "back");
}

// A control that hides with the focus leaves it with the window: no other control (a field least
// of all, which would raise the keyboard) takes it. One disabled for a moment while it acts (a
// favourite button during its toggle) has it again once enabled.
TEST_F(KeyFocusTest, FocusNeitherWandersWhenItsControlHidesNorIsLostToAMomentsDisabling)
{
    auto *box = new QWidget(surface);
    box->setGeometry(0, 100, 320, 100);
    box->show();
    Button *favourite = button("favourite", {10, 10, 100, 40}, box);
    auto *field = new QLineEdit(surface);
    field->setObjectName(QStringLiteral("field"));
    field->setGeometry(10, 300, 200, 30);
    field->show();
    int toggles = 0;
    QObject::connect(favourite, &Button::clicked, [&] {
        favourite->setEnabled(false);
        ++toggles;
        favourite->setEnabled(true);
    });
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "favourite");
    press(Qt::Key_Return);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(focused(), "favourite");
    press(Qt::Key_Space);
    EXPECT_EQ(toggles, 2);
    EXPECT_EQ(focused(), "favourite");
    ASSERT_TRUE(KeyFocus::ring());

    box->hide();
    EXPECT_TRUE(focusIsFree()) << focused().toStdString();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "field");
}

// The ring goes round the focused control, a few points out, follows it, and goes when the mouse
// is pressed; it shows again with the keyboard's next move.
TEST_F(KeyFocusTest, TheRingGoesRoundTheFocusedControlUntilTheMouseIsPressed)
{
    Button *first = button("first", {40, 100, 120, 44});
    button("second", {40, 200, 120, 44});
    EXPECT_FALSE(KeyFocus::ring());
    press(Qt::Key_Tab);
    QWidget *ring = KeyFocus::ring();
    ASSERT_TRUE(ring);
    const QRect control = inWindow(first);
    EXPECT_TRUE(ring->geometry().contains(control)) << testing::PrintToString(ring->geometry()) << testing::PrintToString(control);
    EXPECT_LE(ring->width() - control.width(), 8);
    EXPECT_LE(ring->height() - control.height(), 8);
    // Over everything else in the window.
    EXPECT_EQ(window->children().last(), ring);
    // Drawing only: a screen reader meets the control, not the ring round it.
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(shown);
    for (int i = 0; i < shown->childCount(); ++i)
        EXPECT_NE(shown->child(i)->object(), ring);

    first->move(40, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ring->geometry().contains(inWindow(first))) << testing::PrintToString(ring->geometry());

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(300, 500));
    QCoreApplication::processEvents();
    EXPECT_FALSE(KeyFocus::ring());
    press(Qt::Key_Tab);
    ASSERT_TRUE(KeyFocus::ring());
    EXPECT_EQ(focused(), "second");
}

// WCAG's contrast of two colours.
double luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class RingOnBackground : public KeyFocusTest, public ::testing::WithParamInterface<QColor>
{
};

// On every background the app draws (its white pages, red bars, the grey tab bar, black picture
// screens, the dim under its sheets), each side of the ring has a line that stands out from it by
// at least 3 : 1.
TEST_P(RingOnBackground, EachSideOfTheRingStandsOut)
{
    const QColor background = GetParam();
    fillBackground(surface, background);
    Button *control = button("control", {60, 100, 160, 60});
    control->setBackgroundColor(background);
    press(Qt::Key_Tab);
    ASSERT_TRUE(KeyFocus::ring());
    const QImage shot = window->grab().toImage();
    const QRect r = KeyFocus::ring()->geometry();
    const QRgb bg = background.rgb();
    const auto standsOut = [&](QPoint from, QPoint step) {
        double best = 0;
        for (QPoint at = from; r.contains(at) && (at - from).manhattanLength() < 8; at += step)
            best = std::max(best, contrast(shot.pixel(at * shot.devicePixelRatio()), bg));
        return best;
    };
    const QPoint c = r.center();
    EXPECT_GE(standsOut({c.x(), r.top()}, {0, 1}), 3.0) << "top";
    EXPECT_GE(standsOut({c.x(), r.bottom()}, {0, -1}), 3.0) << "bottom";
    EXPECT_GE(standsOut({r.left(), c.y()}, {1, 0}), 3.0) << "left";
    EXPECT_GE(standsOut({r.right(), c.y()}, {-1, 0}), 3.0) << "right";
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, RingOnBackground,
                         ::testing::Values(QColor(Qt::white), QColor(Qt::black), QColor(231, 0, 18),
                                           QColor(248, 248, 248), QColor(51, 51, 51), QColor(128, 128, 128),
                                           QColor(0, 51, 153)));

// Rows of 50 points in a list 300 high, in sections; counts what the reader opened.
class KeyRows : public TableViewDataSource, public TableViewDelegate
{
public:
    QList<int> counts{20};
    QList<IndexPath> opened;
    int numberOfSections(TableView *) override { return int(counts.size()); }
    int numberOfRows(TableView *, int section) override { return counts.value(section); }
    int heightForRow(TableView *, const IndexPath &) override { return 50; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell)
            cell = new TableViewCell(QStringLiteral("row"));
        cell->setObjectName(QStringLiteral("%1.%2").arg(ip.section).arg(ip.row));
        return cell;
    }
    void didSelectRow(TableView *, const IndexPath &ip) override { opened << ip; }
};

class ListKeys : public KeyFocusTest
{
protected:
    TableView *makeList(Qt::Orientation orientation = Qt::Vertical)
    {
        table = new TableView(TableView::Style::Plain, surface);
        table->setObjectName(QStringLiteral("list"));
        table->setGeometry(orientation == Qt::Vertical ? QRect(0, 100, 320, 300) : QRect(0, 100, 300, 50));
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->setOrientation(orientation);
        table->reloadData();
        table->show();
        return table;
    }
    // The focused row shows whole in the list.
    bool focusedRowShowsWhole() const
    {
        const QWidget *f = QApplication::focusWidget();
        return f && QRect(table->mapTo(window, QPoint(0, 0)), table->size()).contains(inWindow(f));
    }
    KeyRows rows;
    TableView *table = nullptr;
};

struct ListCase
{
    const char *label;
    QList<int> counts;
    QList<int> keys;
    const char *focused;
};

const ListCase listCases[] = {
    {"down", {20}, {Qt::Key_Down}, "0.1"},
    {"down past what shows", {20}, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "0.7"},
    {"up at the first row stays", {20}, {Qt::Key_Up}, "0.0"},
    {"down at the last row stays", {3}, {Qt::Key_End, Qt::Key_Down}, "0.2"},
    {"end", {20}, {Qt::Key_End}, "0.19"},
    {"end then home", {20}, {Qt::Key_End, Qt::Key_Home}, "0.0"},
    {"a page down is a screenful", {20}, {Qt::Key_PageDown}, "0.6"},
    {"a page down near the end goes to the end", {8}, {Qt::Key_PageDown, Qt::Key_PageDown}, "0.7"},
    {"a page down and up", {20}, {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}, "0.6"},
    {"across sections", {2, 0, 3}, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "2.1"},
    {"back across sections", {2, 0, 3}, {Qt::Key_End, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, "0.1"},
};

class ListMoves : public ListKeys, public ::testing::WithParamInterface<ListCase>
{
};

// The arrows, Home, End and the page keys move the focus through the rows, scrolling the row it
// comes to into sight; Enter opens the focused row as a tap does.
TEST_P(ListMoves, KeysMoveThroughTheRowsAndEnterOpensTheFocusedOne)
{
    const ListCase &c = GetParam();
    rows.counts = c.counts;
    makeList();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "0.0");
    for (const int key : c.keys)
        press(key);
    clock.advance(ScrollView::SettleMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(focused(), QString::fromLatin1(c.focused));
    EXPECT_TRUE(focusedRowShowsWhole());
    ASSERT_TRUE(KeyFocus::ring());
    EXPECT_TRUE(KeyFocus::ring()->geometry().contains(inWindow(QApplication::focusWidget())));
    press(Qt::Key_Return);
    const QStringList at = QString::fromLatin1(c.focused).split(u'.');
    EXPECT_EQ(rows.opened, (QList<IndexPath>{{at[0].toInt(), at[1].toInt()}}));
}

INSTANTIATE_TEST_SUITE_P(Keys, ListMoves, ::testing::ValuesIn(listCases),
                         [](const ::testing::TestParamInfo<ListCase> &info) { return "Case" + std::to_string(info.index); });

// A list laid out sideways (the column strip) takes ← and →, not ↑ and ↓.
TEST_F(ListKeys, ASidewaysListTakesLeftAndRight)
{
    rows.counts = {10};
    makeList(Qt::Horizontal);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "0.0");
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), "0.2");
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), "0.2");
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), "0.1");
    press(Qt::Key_End);
    EXPECT_EQ(focused(), "0.9");
    EXPECT_TRUE(focusedRowShowsWhole());
}

// Reaching the list's end loads more, as scrolling there does, and so does Enter on the footer.
TEST_F(ListKeys, ReachingTheEndLoadsMore)
{
    rows.counts = {12};
    makeList();
    auto *footer = new LoadMoreFooter(table);
    int requests = 0;
    QObject::connect(footer, &LoadMoreFooter::loadMoreRequested, [&] { ++requests; });
    press(Qt::Key_Tab);
    press(Qt::Key_PageDown);
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(requests, 0);
    press(Qt::Key_End);
    clock.advance(ScrollView::SettleMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
    footer->endRefreshing();
    clock.advance(ScrollView::SettleMs);
    // The footer itself is a stop after the rows; Enter on it loads more too.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), footer);
    press(Qt::Key_Return);
    EXPECT_EQ(requests, 2);
}

// Rows a load-more brings are heard as they come: the focus the reader left at the list's end
// (its last row, or the footer) goes to the first new row, in sight, whether the screen shows
// the rows before it ends the footer or after; a load that brings nothing leaves it there, and a
// reader gone elsewhere meanwhile keeps their place. The footer is read by what it says.
TEST_F(ListKeys, TheFirstNewRowTakesTheFocusTheReaderLeftAtTheEnd)
{
    const struct {
        const char *how;
        bool fromFooter;
        bool shownFirst;
        int added;
        bool goneElsewhere;
        const char *focused;
    } cases[] = {
        {"from the last row, the rows shown first", false, true, 5, false, "0.12"},
        {"from the footer, the footer ended first", true, false, 5, false, "0.12"},
        {"nothing came", false, true, 0, false, "0.11"},
        {"the reader went elsewhere", false, true, 5, true, "elsewhere"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        rows.counts = {12};
        delete table;
        makeList();
        auto *footer = new LoadMoreFooter(table);
        footer->setObjectName(QStringLiteral("footer"));
        Button *elsewhere = button("elsewhere", QRect(0, 420, 100, 44));
        window->setFocus();
        press(Qt::Key_Tab);
        press(Qt::Key_End); // the last row, which loads more
        clock.advance(ScrollView::SettleMs);
        ASSERT_TRUE(footer->isRefreshing());
        EXPECT_EQ(Accessible::nameOf(footer), QStringLiteral("正在加载更多的数据..."));
        if (c.fromFooter) {
            footer->endRefreshing(); // nothing that time
            ASSERT_EQ(focused(), QStringLiteral("0.11"));
            press(Qt::Key_Tab);
            ASSERT_EQ(focused(), QStringLiteral("footer"));
            EXPECT_EQ(Accessible::nameOf(footer), QStringLiteral("点击或上拉加载更多"));
            press(Qt::Key_Return);
            ASSERT_TRUE(footer->isRefreshing());
        }
        if (c.goneElsewhere)
            KeyFocus::focusByKeyboard(elsewhere);
        rows.counts = {12 + c.added};
        if (c.shownFirst) {
            table->reloadData();
            footer->endRefreshing();
        } else {
            footer->endRefreshing();
            table->reloadData();
        }
        clock.advance(ScrollView::SettleMs);
        QCoreApplication::processEvents();
        EXPECT_EQ(focused(), QString::fromLatin1(c.focused));
        if (!c.goneElsewhere)
            EXPECT_TRUE(focusedRowShowsWhole());
        // Only the load the reader was at: a later reload moves nothing.
        rows.counts = {30};
        table->reloadData();
        QCoreApplication::processEvents();
        EXPECT_EQ(focused(), QString::fromLatin1(c.focused));
        delete elsewhere;
    }
}

// A list on a page that scrolls (among the page's other content) keeps the row the keyboard is on
// through a reload, and brings it into the window's sight through the page too, however far the
// page was scrolled away from it meanwhile.
TEST_F(ListKeys, AListInsideAnotherKeepsItsRowInSightOfTheWindowThroughAReload)
{
    auto *page = new ScrollView(surface);
    page->setObjectName(QStringLiteral("page"));
    page->setGeometry(0, 100, 320, 300);
    page->setContentSize(QSize(320, 1400));
    page->show();
    table = new TableView(TableView::Style::Plain, page->contentWidget());
    table->setObjectName(QStringLiteral("list"));
    table->setGeometry(0, 900, 320, 200); // four of its rows show at a time
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->show();
    const QRect pageInWindow(page->mapTo(window, QPoint(0, 0)), page->size());

    const struct {
        const char *how;
        QPoint pageAt;
    } cases[] = {
        {"the page back at its top, above the list", {0, 0}},
        {"the page scrolled past the list", {0, 1100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        rows.counts = {10};
        table->reloadData();
        table->setContentOffset(QPoint(0, 0));
        page->setContentOffset(QPoint(0, 0));
        QCoreApplication::processEvents();
        // The keyboard goes down the list to its seventh row, which comes into sight.
        KeyFocus::focusByKeyboard(table->cellForRow({0, 0}));
        for (int i = 0; i < 6; ++i)
            press(Qt::Key_Down);
        clock.advance(ScrollView::SettleMs);
        QCoreApplication::processEvents();
        ASSERT_EQ(focused(), QStringLiteral("0.6"));
        ASSERT_TRUE(pageInWindow.contains(inWindow(QApplication::focusWidget())));

        // The page is scrolled away (by the wheel over it, say), then the list loads again.
        page->setContentOffset(c.pageAt);
        QCoreApplication::processEvents();
        ASSERT_FALSE(pageInWindow.intersects(inWindow(QApplication::focusWidget())));
        rows.counts = {11};
        table->reloadData();
        clock.advance(ScrollView::SettleMs);
        QCoreApplication::processEvents();

        EXPECT_EQ(focused(), QStringLiteral("0.6"));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(pageInWindow.contains(inWindow(focus))) << "the row is out of the page's sight";
        EXPECT_TRUE(focusedRowShowsWhole()) << "the row is out of its list's sight";
    }
}

// ← and → move through a strip of tabs, round at its ends; Enter presses the tab.
TEST_F(KeyFocusTest, ArrowsMoveThroughAStripOfTabs)
{
    auto *strip = new QWidget(surface);
    strip->setGeometry(0, 519, 320, 49);
    strip->show();
    KeyFocus::setStrip(strip);
    int pressed = -1;
    for (int i = 0; i < 4; ++i) {
        Button *tab = button("", {80 * i, 0, 80, 49}, strip);
        tab->setObjectName(QStringLiteral("tab %1").arg(i));
        QObject::connect(tab, &Button::clicked, [&pressed, i] { pressed = i; });
    }
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "tab 0");
    const struct {
        int key;
        const char *to;
    } moves[] = {{Qt::Key_Right, "tab 1"}, {Qt::Key_Right, "tab 2"}, {Qt::Key_Left, "tab 1"}, {Qt::Key_Home, "tab 0"},
                 {Qt::Key_Left, "tab 3"},  {Qt::Key_Right, "tab 0"}, {Qt::Key_End, "tab 3"}};
    for (const auto &m : moves) {
        press(m.key);
        EXPECT_EQ(focused(), QString::fromLatin1(m.to)) << "after key " << m.key;
    }
    press(Qt::Key_Space);
    EXPECT_EQ(pressed, 3);
}

// F5 and Ctrl+R refresh the list that has the focus as pulling it does, or with the focus
// nowhere the list in view; Ctrl+F and "/" press the screen's search, though "/" typed in a field
// is the field's.
TEST_F(ListKeys, RefreshAndSearchKeys)
{
    makeList();
    auto *header = new RefreshHeader(table);
    int refreshes = 0;
    QObject::connect(header, &RefreshHeader::refreshRequested, [&] { ++refreshes; });
    Button *search = button("search", {280, 30, 30, 30});
    KeyFocus::markSearch(search);
    int searches = 0;
    QObject::connect(search, &Button::clicked, [&] { ++searches; });
    auto *field = new QLineEdit(surface);
    field->setGeometry(10, 450, 200, 30);
    field->show();

    press(Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);
    header->endRefreshing();
    clock.advance(1000);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "0.0");
    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(focused(), "0.0");

    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(searches, 1);
    press(Qt::Key_Slash);
    EXPECT_EQ(searches, 2);
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("a/b"));
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(field->text(), "a/b");
}

// With no list in view, F5 and Ctrl+R press the reload button that shows (an error page's), not
// one hidden, disabled or lying under something else; a list in view is refreshed instead.
TEST_F(ListKeys, RefreshKeysPressTheReloadButtonOnlyWithNoListInView)
{
    const struct {
        const char *label;
        std::function<void(Button *reload, QWidget *holder)> arrange;
        bool pressed;
    } cases[] = {
        {"shown", [](Button *, QWidget *) {}, true},
        {"hidden", [](Button *reload, QWidget *) { reload->hide(); }, false},
        {"disabled", [](Button *reload, QWidget *) { reload->setEnabled(false); }, false},
        {"covered", [](Button *reload, QWidget *holder) {
             auto *cover = new QWidget(holder);
             cover->setGeometry(reload->geometry().adjusted(-10, -10, 10, 10));
             fillBackground(cover, Qt::black);
             cover->show();
             cover->raise();
         }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto *area = new QWidget(surface);
        area->setGeometry(surface->rect());
        area->show();
        Button *reload = button("reload", {80, 200, 160, 60}, area);
        KeyFocus::markRefresh(reload);
        int presses = 0;
        QObject::connect(reload, &Button::clicked, [&] { ++presses; });
        c.arrange(reload, area);
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            const int before = presses;
            press(mods ? Qt::Key_R : Qt::Key_F5, mods);
            EXPECT_EQ(presses - before, c.pressed ? 1 : 0) << (mods ? "Ctrl+R" : "F5");
        }
        delete area;
    }

    // A list in view comes first.
    Button *reload = button("reload", {80, 420, 160, 60});
    KeyFocus::markRefresh(reload);
    int presses = 0;
    QObject::connect(reload, &Button::clicked, [&] { ++presses; });
    makeList();
    auto *header = new RefreshHeader(table);
    int refreshes = 0;
    QObject::connect(header, &RefreshHeader::refreshRequested, [&] { ++refreshes; });
    press(Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(presses, 0);
    header->endRefreshing();
    clock.advance(1000);
}

// A screen with a list, whose rows push another screen.
class ListScreen : public ViewController, public KeyRows
{
public:
    TableView *table = nullptr;
    std::function<void(const IndexPath &)> open;

protected:
    void viewDidLoad() override
    {
        table = new TableView(TableView::Style::Plain, view());
        table->setGeometry(view()->rect());
        table->setDataSource(this);
        table->setDelegate(this);
        table->reloadData();
    }
    void didSelectRow(TableView *t, const IndexPath &ip) override
    {
        KeyRows::didSelectRow(t, ip);
        if (open)
            open(ip);
    }
};

class FocusBack : public KeyFocusTest
{
protected:
    void SetUp() override
    {
        KeyFocusTest::SetUp();
        delete surface;
        list = new ListScreen;
        nav = new NavigationController(list);
        window->setRootViewController(nav);
        list->open = [this](const IndexPath &) {
            opened = new ViewController;
            auto *inside = new Button(opened->view());
            inside->setObjectName(QStringLiteral("inside"));
            inside->setGeometry(20, 100, 100, 40);
            nav->pushViewController(opened, false);
        };
        window->setFocus();
    }
    ListScreen *list = nullptr;
    NavigationController *nav = nullptr;
    QPointer<ViewController> opened;
};

// Going back puts the focus on the row that opened the screen, with the ring, also when the list
// was loaded again meanwhile and another cell shows that row; a presented screen gives it back to
// the control that presented it. With the mouse in hand nothing is given back.
TEST_F(FocusBack, GoingBackPutsTheFocusOnTheRowThatOpenedTheScreen)
{
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), "0.3");
    QWidget *row = QApplication::focusWidget();
    press(Qt::Key_Return);
    ASSERT_TRUE(opened);
    EXPECT_NE(focused(), "0.3");
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), row);
    nav->popViewControllerAnimated(false);
    flushDeletes();
    EXPECT_EQ(focused(), "0.3");
    ASSERT_TRUE(KeyFocus::ring());

    // Opened again; the list reloads behind it, its cells shuffled.
    press(Qt::Key_Return);
    list->counts = {20};
    list->table->setContentOffset(QPoint(0, 400));
    list->table->reloadData();
    list->table->setContentOffset(QPoint(0, 0));
    nav->popViewControllerAnimated(false);
    flushDeletes();
    EXPECT_EQ(focused(), "0.3");
    EXPECT_TRUE(list->table->cellForRow({0, 3})->hasFocus());

    // A screen presented by a button of the list screen.
    Button *present = new Button(list->view());
    present->setObjectName(QStringLiteral("present"));
    present->setGeometry(250, 500, 60, 40);
    present->show();
    QObject::connect(present, &Button::clicked, [this] { list->presentViewController(new ViewController, false); });
    present->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(nav->presentedViewController());
    nav->dismissViewController(false);
    flushDeletes();
    EXPECT_EQ(focused(), "present");

    // The mouse in between.
    press(Qt::Key_Return);
    ASSERT_TRUE(nav->presentedViewController());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 300));
    nav->dismissViewController(false);
    flushDeletes();
    EXPECT_TRUE(focusIsFree()) << focused().toStdString();
}

// An alert whose answer closes the screen under it (a form asking before it drops what it holds):
// the focus goes from the alert straight to the row that opened the screen, never by a control of
// the screen on its way out, which a screen reader would read first.
TEST_F(FocusBack, AnAlertThatClosesItsScreenGivesTheFocusStraightBack)
{
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), "0.1");
    press(Qt::Key_Return);
    ASSERT_TRUE(opened);
    QWidget *leaving = opened->view();
    opened->view()->findChild<Button *>(QStringLiteral("inside"))->setFocus(Qt::TabFocusReason);
    auto *alert = new AlertView(QStringLiteral("温馨提示"), QStringLiteral("所编辑内容将丢失，确认取消吗？"), QStringLiteral("否"),
                                {QStringLiteral("是")});
    QObject::connect(alert, &AlertView::clicked, nav, [this](int index) {
        if (index == 1)
            nav->popViewControllerAnimated(true);
    });
    alert->show(opened->view());
    Animator::finishAll();
    press(Qt::Key_Tab);
    QAccessibleInterface *yes = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    ASSERT_TRUE(yes && alert->isAncestorOf(QApplication::focusWidget()));
    ASSERT_EQ(yes->text(QAccessible::Name), QStringLiteral("是"));
    QStringList through;
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged, window, [&](QWidget *, QWidget *now) {
        if (now && leaving->isAncestorOf(now))
            through << nameOf(now);
    });
    press(Qt::Key_Return);
    Animator::finishAll();
    flushDeletes();
    QObject::disconnect(watch);
    EXPECT_EQ(through, QStringList()) << "the focus went by the leaving screen";
    EXPECT_EQ(focused(), "0.1");
}

// A page is one stop; what it holds is the engine's to go through. Enter and Space in it are the
// reader's tap, which lets the page open a screen once and at once; other keys are not.
TEST_F(KeyFocusTest, EnterInAPageIsTheReadersTap)
{
    button("before", {10, 40, 100, 40});
    auto *page = new FakeWebView(surface);
    page->setObjectName(QStringLiteral("page"));
    page->setGeometry(0, 100, 320, 300);
    page->show();
    EXPECT_EQ(tabs(2), (QStringList{"before", "page"}));
    EXPECT_FALSE(page->takeReaderTap());
    const struct {
        int key;
        bool tap;
    } keys[] = {{Qt::Key_Return, true}, {Qt::Key_Space, true}, {Qt::Key_Enter, true}, {Qt::Key_A, false}, {Qt::Key_Down, false}};
    for (const auto &k : keys) {
        press(k.key);
        EXPECT_EQ(page->takeReaderTap(), k.tap) << k.key;
        EXPECT_FALSE(page->takeReaderTap()) << "a second screen from one key " << k.key;
    }
    press(Qt::Key_Return);
    clock.advance(WebView::TapAllowanceMs + 1);
    EXPECT_FALSE(page->takeReaderTap()) << "long after the key";
}

// Escape reaches the surface on top as before: the keyboard's Tab does not change what it does.
TEST_F(KeyFocusTest, EscapeStillGoesBackWithTheFocusOnAControl)
{
    int backs = 0;
    DesktopInput::setBack(surface, [&] { ++backs; return true; });
    button("a", {10, 100, 100, 40});
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "a");
    press(Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(focused(), "a");
}

}

namespace {

// An opened screen says its title as it opens: read as a pane named by its title, it takes the
// focus itself while the keyboard is in hand (no ring around it), Tab goes on to its first control
// or where it starts, and going back gives the focus to what opened it. A screen without a title
// gives the focus to its first control; with the mouse in hand the focus stays where it was.
TEST_F(FocusBack, AnOpenedScreenTakesTheFocusAndIsReadByItsTitle)
{
    const struct {
        const char *label;
        QString title;
        bool start; // it names where its first Tab goes
        QString focusedAfterOpening;
        QString afterTab;
    } cases[] = {
        {"a titled screen", QStringLiteral("设置"), false, QStringLiteral("screen"), QStringLiteral("first")},
        {"a form that starts at its field", QStringLiteral("登录"), true, QStringLiteral("screen"), QStringLiteral("field")},
        {"a screen without a title", QString(), false, QStringLiteral("first"), QStringLiteral("field")},
    };
    list->open = [&](const IndexPath &) {};
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "0.0");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto *screen = new ViewController;
        screen->setTitle(c.title);
        screen->view()->setObjectName(QStringLiteral("screen"));
        Button *first = new Button(screen->view());
        first->setObjectName(QStringLiteral("first"));
        first->setTitle(QStringLiteral("返回"));
        first->setGeometry(5, 25, 60, 30);
        auto *field = new QLineEdit(screen->view());
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(20, 120, 200, 30);
        if (c.start)
            KeyFocus::setStart(screen->view(), field);
        list->open = [&, screen](const IndexPath &) { nav->pushViewController(screen, false); };
        press(Qt::Key_Return);
        ASSERT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(focused(), c.focusedAfterOpening);
        if (!c.title.isEmpty()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(screen->view());
            EXPECT_EQ(iface->role(), QAccessible::Pane);
            EXPECT_EQ(iface->text(QAccessible::Name), c.title);
            EXPECT_FALSE(KeyFocus::ring()) << "a ring around the whole screen";
        }
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), c.afterTab);
        nav->popViewControllerAnimated(false);
        flushDeletes();
        EXPECT_EQ(focused(), "0.0") << "not back on the row that opened it";
    }

    // The mouse in hand: the screen opens with the focus left alone.
    auto *screen = new ViewController;
    screen->setTitle(QStringLiteral("收藏"));
    list->open = [&, screen](const IndexPath &) { nav->pushViewController(screen, false); };
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 300));
    list->table->activateRow({0, 0});
    ASSERT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(screen->view()->hasFocus());
}

// A screen whose title comes after it opened (a page titled by its page) takes the focus as it
// opens and is said by its title as the title comes, told as a notice: a screen reader says no
// new name of what has its focus. A title there as it opens is said by the focus alone.
TEST_F(FocusBack, AScreenWhoseTitleComesLateSaysItAsItComes)
{
    ScreenReaderListener listener;
    ASSERT_TRUE(listener.hasPlatform());
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "0.0");
    for (const bool late : {true, false}) {
        SCOPED_TRACE(late ? "the title comes late" : "the title is there");
        auto *screen = new ViewController;
        screen->view()->setObjectName(QStringLiteral("screen"));
        KeyFocus::awaitTitle(screen->view());
        auto *first = new Button(screen->view());
        first->setTitle(QStringLiteral("关闭"));
        first->setGeometry(5, 500, 60, 30);
        if (!late)
            screen->setTitle(QStringLiteral("跟着晨刊记者走一趟雁岭关古道"));
        list->open = [&, screen](const IndexPath &) { nav->pushViewController(screen, false); };
        listener.told.clear();
        press(Qt::Key_Return);
        ASSERT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(focused(), "screen");
        screen->setTitle(QStringLiteral("跟着晨刊记者走一趟雁岭关古道"));
        EXPECT_EQ(Accessible::nameOf(screen->view()), QStringLiteral("跟着晨刊记者走一趟雁岭关古道"));
        EXPECT_EQ(listener.heard(QStringLiteral("跟着晨刊记者走一趟雁岭关古道")), late);
        EXPECT_EQ(focused(), "screen") << "the title took the focus away";
        nav->popViewControllerAnimated(false);
        flushDeletes();
        EXPECT_EQ(focused(), "0.0");
    }
}

}
