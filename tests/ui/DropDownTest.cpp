/*
 * Drives the two drop-down filter bars, DropDownListView and the plain DDownListView, through
 * finger taps on a shown window. It checks their list, dimmed backdrop, arrows, button titles and
 * what reaches the host. ChoiceSource serves sections and rows from string lists and records every
 * chooseAtSection call in heard; BoardListFilter also turns picks into type and area codes. The
 * fixture lays a white host over the window, and boardBar puts a bar under a title strip at y 104.
 * tapSection, tapRow and settle turn each step into a tap plus a clock advance, and Animator's log
 * is read to count arrow turns.
 */
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/DDownListView.h"
#include "ui/DropDownListView.h"

#include <QFileInfo>

#include <cmath>

namespace {

// The phone screen the bars are laid out on.
constexpr int kDropScreenW = Screen::Default.width();
// Used for the backdrop's height, which runs from the bar's bottom edge to the foot of the screen.
constexpr int kDropScreenH = Screen::Default.height();

// The hosts' side of the bars, with the rows they list.
class ChoiceSource : public DropDownChooseDataSource, public DropDownChooseDelegate
{
public:
    // Sections and rows come straight from the list of lists, so an empty outer list gives zero
    // sections, which initWithFrame is expected to refuse.
    explicit ChoiceSource(QList<QStringList> lists) : m_lists(std::move(lists)) {}
    int numberOfSections() override { return int(m_lists.size()); }
    // QList::value returns a default value past the end, so an unknown section reports 0 rows and
    // titleInSection returns an engaged optional holding a default string instead of failing.
    int numberOfRowsInSection(int section) override { return int(m_lists.value(section).size()); }
    std::optional<QString> titleInSection(int section, int index) override { return m_lists.value(section).value(index); }
    // Returns 0 for every section; the tests expect each list to start with its first row checked
    // and currentIndexRows to start at "0".
    int defaultShowSection(int) override { return 0; }
    void chooseAtSection(int section, int index) override { heard.push_back({section, index}); }
    // One (section, row) pair per report, in order; tests compare the whole vector, so a repeated
    // report shows up as an extra entry.
    std::vector<std::pair<int, int>> heard;

protected:
    QList<QStringList> m_lists;
};

// The public-affairs list: a type filter and an area filter ("全部地域" then the board's areas).
class BoardListFilter : public ChoiceSource
{
public:
    // Section 0 has seven type rows and section 1 has four area rows; tapRow indices and the
    // numberOfRows checks of 7 and 4 depend on these counts.
    BoardListFilter()
        : ChoiceSource({{"全部类型", "建议", "咨询", "投诉", "单位回复", "记者行动", "每周简报"},
                        {"全部地域", "汐城区", "雁岭县", "鹭湾区"}})
    {
    }
    void chooseAtSection(int section, int index) override
    {
        ChoiceSource::chooseAtSection(section, index);
        // typeCodes lines up one to one with section 0's rows, so row 3 ("投诉") gives "1" and row 0
        // gives an empty code.
        static const QStringList typeCodes = {"", "3", "2", "1", "100", "103", "113"};
        static const QStringList areaIds = {"11", "12", "13"};
        // The bounds check keeps a stray index out of typeCodes, so an out-of-range type pick
        // leaves typeFilter as it was. Area row 0 clears the filter and row n takes areaIds[n-1],
        // e.g. row 2 gives "12"; past the end value() yields an empty string.
        if (section == 0 && index >= 0 && index < typeCodes.size())
            typeFilter = typeCodes[index];
        else if (section == 1)
            areaFilter = index == 0 ? QString() : areaIds.value(index - 1);
    }
    // "unset" tells "never reported" apart from the empty code that row 0 sets.
    QString typeFilter = "unset";
    QString areaFilter = "unset";
};

// The consultation form: one section of the three submission kinds.
class ConsultKinds : public ChoiceSource
{
public:
    // One section with three rows, so a setSelect aimed at section 3 falls outside the bar.
    ConsultKinds() : ChoiceSource({{"投诉", "咨询", "建议"}}) {}
};

// A host that gives no titles.
class Untitled : public DropDownChooseDataSource
{
public:
    // Two one-row sections with no titleInSection override; the colour test expects the button to
    // read "--" in that case.
    int numberOfSections() override { return 2; }
    int numberOfRowsInSection(int) override { return 1; }
    int defaultShowSection(int) override { return 0; }
};

class DropDownTest : public UiTest
{
protected:
    // The host fills the window with an opaque white background, so the backdrop pixel check can
    // expect half-strength black over a known white, about 127 per channel.
    void SetUp() override
    {
        UiTest::SetUp();
        window = shownWindow();
        host = new QWidget(window);
        host->setGeometry(window->rect());
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, Qt::white);
        host->setPalette(pal);
        host->show();
    }
    // A 40 px bar at y 104, full screen width, light grey style. setMSuperView gives the host as
    // the parent for the backdrop and list, so the backdrop is expected to start at y 144.
    DropDownListView *boardBar()
    {
        auto *bar = DropDownListView::initWithFrame(QRect(0, 104, kDropScreenW, 40), &board, &board,
                                                    QStringLiteral("lightGrayColor"), host);
        bar->setMSuperView(host);
        bar->show();
        return bar;
    }
    // Taps at (20, 19) inside the section's button: near its left edge and at mid-height of the 38
    // px button.
    void tapSection(DropDownBar *bar, int section) { Finger(window).tap(QPoint(20, 19), bar->sectionButton(section)); }
    // Row rects are in the content widget's coordinates, so the tap goes to that widget. The
    // section index is 0 because the open list shows one section's rows as its only section.
    void tapRow(DropDownBar *bar, int row)
    {
        TableView *list = bar->mTableView();
        Finger(window).tap(list->rectForRow({0, row}).center(), list->contentWidget());
    }
    // Advances the test clock by the bar's animation length, so open and close animations have
    // finished before the next check.
    void settle() { clock.advance(DropDownBar::AnimationMs); }
    // An arrow points down when it has turned whole turns only.
    static bool pointsDown(ImageView *icon) { return std::fmod(icon->rotation(), 360.0) == 0.0; }
    // Counts rotation animations recorded for this icon since the log was last cleared. It counts
    // animations started, not net angle, so opening and closing count as two.
    static int turnsOf(const QObject *icon)
    {
        int n = 0;
        for (const auto &r : Animator::log())
            if (r.target == icon && r.property == "rotation")
                ++n;
        return n;
    }

    AppWindow *window = nullptr;
    QWidget *host = nullptr;
    // Passed by address as both data source and delegate, so it must outlive every bar built in a
    // test.
    BoardListFilter board;
};

TEST_F(DropDownTest, FirstSectionArrowTurnsWithItsList)
{
    DropDownListView *bar = boardBar();
    ImageView *arrow = bar->sectionIcon(0);
    // Tap0 and Tap1 tap a section button, Backdrop taps the dimmed area at (100, 500) below the
    // list, and Pick3 picks row 3 of the open list.
    enum Action { Tap0, Tap1, Backdrop, Pick3 };
    struct Step { Action action; int open; bool arrowDown; };
    // Each step gives the section expected open afterwards (-1 for none) and whether section 0's
    // arrow points down. Section 0 is closed three ways: a second tap, the backdrop and a pick.
    // Opening section 1 leaves arrow 0 down.
    const Step steps[] = {
        {Tap0, 0, false}, {Tap0, -1, true}, {Tap0, 0, false}, {Backdrop, -1, true},
        {Tap0, 0, false}, {Pick3, -1, true}, {Tap1, 1, true}, {Tap1, -1, true},
    };
    for (const Step &s : steps) {
        switch (s.action) {
        case Tap0: tapSection(bar, 0); break;
        case Tap1: tapSection(bar, 1); break;
        case Backdrop: Finger(window).tap(QPoint(100, 500), host); break;
        case Pick3: tapRow(bar, 3); break;
        }
        settle();
        EXPECT_EQ(bar->currentExtendSection(), s.open);
        EXPECT_EQ(bar->isShow(), s.open != -1);
        EXPECT_EQ(pointsDown(arrow), s.arrowDown) << arrow->rotation();
        EXPECT_EQ(bar->mTableView()->isVisible(), s.open != -1);
    }
    // Section 0 opens three times and closes three times in the steps, giving six rotations.
    // Section 1's arrow is expected never to animate, even while its list is open.
    EXPECT_EQ(turnsOf(arrow), 6);
    EXPECT_EQ(turnsOf(bar->sectionIcon(1)), 0);
    EXPECT_DOUBLE_EQ(bar->sectionIcon(1)->rotation(), 0.0);
    // The first rotation record in the log sets the duration checked, 300 ms.
    const auto turn = std::find_if(Animator::log().begin(), Animator::log().end(),
                                   [](const Animator::Record &r) { return r.property == "rotation"; });
    EXPECT_EQ(turn->durationMs, 300);
    // The picked row names the section and reaches the host.
    EXPECT_EQ(bar->sectionButton(0)->title(), "投诉");
    EXPECT_EQ(board.heard, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(board.typeFilter, "1");
    // currentIndexRows holds one string per section: section 0 is now at row 3 and section 1 is
    // still at its default 0.
    EXPECT_EQ(bar->currentIndexRows(), (QStringList{"3", "0"}));
}

TEST_F(DropDownTest, ListOpensUnderTheBarAndClosesToNothing)
{
    DropDownListView *bar = boardBar();
    tapSection(bar, 0);
    QWidget *backdrop = bar->mTableBaseView();
    TableView *list = bar->mTableView();
    EXPECT_EQ(backdrop->parentWidget(), host);
    // 144 is the bar's top, 104, plus its height, 40; the backdrop fills the rest of the screen.
    EXPECT_EQ(backdrop->geometry(), QRect(0, 144, kDropScreenW, kDropScreenH - 144));
    // Black at half strength over the white page.
    const QColor dimmed = window->grab(QRect(100, 500, 1, 1)).toImage().pixelColor(0, 0);
    EXPECT_NEAR(dimmed.red(), 127, 2);
    EXPECT_EQ(dimmed.red(), dimmed.blue());
    // The list starts 5 px above the backdrop, at y 139. It is 240 px high, six 40 px rows of the
    // seven.
    EXPECT_EQ(list->geometry(), QRect(0, 139, kDropScreenW, 240));
    EXPECT_EQ(list->numberOfRows(0), 7);
    EXPECT_EQ(list->rectForRow({0, 1}).height(), 40);
    EXPECT_EQ(list->indexPathForSelectedRow(), (IndexPath{0, 0}));
    EXPECT_EQ(list->cellForRow({0, 0})->accessoryType(), TableViewCell::Accessory::Checkmark);
    EXPECT_EQ(list->cellForRow({0, 1})->accessoryType(), TableViewCell::Accessory::None);
    EXPECT_EQ(list->cellForRow({0, 5})->textLabel()->text(), "记者行动");
    EXPECT_EQ(list->cellForRow({0, 5})->textLabel()->font().pixelSize(), 14);

    tapSection(bar, 0);
    settle();
    // Closing collapses the list to zero height and fades list and backdrop to 0.2 before hiding
    // them. Neither is deleted, so reopening reuses the same list.
    EXPECT_EQ(list->geometry(), QRect(0, 139, kDropScreenW, 0));
    EXPECT_DOUBLE_EQ(Animator::opacity(list), 0.2);
    EXPECT_DOUBLE_EQ(Animator::opacity(backdrop), 0.2);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(backdrop->isVisible());

    // Opening again grows the same list back.
    tapSection(bar, 0);
    EXPECT_EQ(bar->mTableView(), list);
    EXPECT_EQ(list->height(), 0);
    settle();
    EXPECT_EQ(list->geometry(), QRect(0, 139, kDropScreenW, 240));
    EXPECT_DOUBLE_EQ(Animator::opacity(list), 1.0);
}

TEST_F(DropDownTest, SwitchingSectionsReloadsTheOpenList)
{
    DropDownListView *bar = boardBar();
    tapSection(bar, 0);
    settle();
    TableView *list = bar->mTableView();
    // Cleared so only the animations caused by switching sections are checked.
    Animator::clearLog();
    tapSection(bar, 1);
    EXPECT_EQ(bar->currentExtendSection(), 1);
    EXPECT_TRUE(list->isVisible());
    // Any opacity animation ending below 1 would mean the list closed before reopening; switching
    // must reload it in place.
    for (const auto &r : Animator::log())
        EXPECT_FALSE(r.property == "opacity" && r.end.toDouble() < 1.0) << "no closing animation";
    settle();
    EXPECT_TRUE(pointsDown(bar->sectionIcon(0)));
    EXPECT_EQ(list->height(), 240);
    // The open list now holds section 1's four areas.
    ASSERT_EQ(list->numberOfRows(0), 4);
    EXPECT_EQ(list->cellForRow({0, 3})->textLabel()->text(), "鹭湾区");
    tapRow(bar, 2);
    EXPECT_EQ(bar->sectionButton(1)->title(), "雁岭县");
    // Row 2, "雁岭县", maps to areaIds[1], which is "12".
    EXPECT_EQ(board.areaFilter, "12");
}

TEST_F(DropDownTest, PresetChoiceNamesTheButtonAndMarksTheRow)
{
    DropDownListView *bar = boardBar();
    // The first argument is the row and the second the section: row 2 of section 1 titles the area
    // button and is reported to the host.
    bar->setSelect(2, 1);
    EXPECT_EQ(bar->sectionButton(1)->title(), "雁岭县");
    EXPECT_EQ(board.heard, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(bar->currentIndexRows(), (QStringList{"0", "2"}));
    // Presetting does not open the list, create the table view or turn any arrow.
    EXPECT_FALSE(bar->isShow());
    EXPECT_EQ(bar->mTableView(), nullptr);
    EXPECT_EQ(turnsOf(bar->sectionIcon(0)), 0);

    tapSection(bar, 1);
    TableView *list = bar->mTableView();
    // When section 1 is opened later, only the preset row 2 carries the checkmark.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(list->cellForRow({0, row})->accessoryType() == TableViewCell::Accessory::Checkmark, row == 2) << row;

    // The consultation form presets its kind the same way; a section out of range only titles.
    ConsultKinds kinds;
    auto *consult = DropDownListView::initWithFrame(QRect(75, 20, 225, 40), &kinds, &kinds, "blackColor", host);
    consult->setSelect(1, 0);
    EXPECT_EQ(consult->sectionButton(0)->title(), "咨询");
    EXPECT_EQ(kinds.heard, (std::vector<std::pair<int, int>>{{0, 1}}));
    // No section 3 exists, so currentIndexRows still holds only section 0 at row 1.
    consult->setSelect(0, 3);
    EXPECT_EQ(consult->currentIndexRows(), QStringList{"1"});
}

TEST_F(DropDownTest, ColourNamesSectionsAndIcons)
{
    const Button plain;
    struct Case { const char *name; QColor color; int size; };
    // Two style names pick a fixed title colour and pixel size; any other name keeps a plain
    // Button's colour and font.
    const Case cases[] = {{"blackColor", Qt::black, 18},
                          {"lightGrayColor", QColor(170, 170, 170), 16},
                          {"other", plain.currentTitleColor(), plain.titleFont().pixelSize()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *bar = DropDownListView::initWithFrame(QRect(0, 0, 300, 40), &board, &board, c.name, host);
        ASSERT_TRUE(bar);
        for (int i = 0; i < 2; ++i) {
            Button *b = bar->sectionButton(i);
            // Two sections on 300 px give 150 px buttons, inset 1 px top and bottom in the 40 px
            // bar.
            EXPECT_EQ(b->geometry(), QRect(150 * i, 1, 150, 38));
            EXPECT_EQ(b->currentTitleColor(), c.color);
            EXPECT_EQ(b->titleFont().pixelSize(), c.size);
        }
        EXPECT_EQ(bar->sectionButton(0)->title(), "全部类型");
        EXPECT_EQ(bar->sectionButton(1)->title(), "全部地域");
        EXPECT_EQ(bar->sectionIcon(0)->pos(), QPoint(110, 16));
        EXPECT_EQ(bar->sectionIcon(1)->pos(), QPoint(180, 11));
        delete bar;
    }
    // Zero sections or a null data source both make initWithFrame return nullptr, and the plain
    // bar also refuses zero sections.
    ChoiceSource none({});
    EXPECT_EQ(DropDownListView::initWithFrame(QRect(0, 0, 300, 40), &none, &none, "blackColor", host), nullptr);
    EXPECT_EQ(DropDownListView::initWithFrame(QRect(0, 0, 300, 40), nullptr, nullptr, "blackColor", host), nullptr);
    EXPECT_EQ(DDownListView::initWithFrame(QRect(0, 0, 300, 40), &none, &none, host), nullptr);
    Untitled untitled;
    auto *bar = DropDownListView::initWithFrame(QRect(0, 0, 300, 40), &untitled, nullptr, "other", host);
    EXPECT_EQ(bar->sectionButton(1)->title(), "--");
    // Without a delegate the rows do nothing.
    bar->setMSuperView(host);
    bar->show();
    tapSection(bar, 0);
    tapRow(bar, 0);
    // With a null delegate, a tapped row neither closes the list nor reports anywhere, so section
    // 0 stays open.
    EXPECT_EQ(bar->currentExtendSection(), 0);
}

TEST_F(DropDownTest, PlainBarListIsOneSectionWideAndArrowsFollowTheirSections)
{
    struct Case { int sections; int barWidth; int listWidth; };
    // One section on a 200 px bar gives a 200 px list; two on 300 px give a list one section wide,
    // 150 px.
    const Case cases[] = {{1, 200, 200}, {2, 300, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sections);
        // The photo publish form lists its channels in one section.
        ChoiceSource channels(c.sections == 1 ? QList<QStringList>{{"风光", "人文", "生活", "默认"}}
                                              : QList<QStringList>{{"风光", "人文"}, {"近一周", "近一月"}});
        // The form's channel row: the bar at the row's left edge.
        auto *row = new QWidget(host);
        row->setGeometry(0, 120, kDropScreenW, 44);
        row->show();
        // The bar sits at x 20 inside a row widget at y 120, but its backdrop and list go to the
        // host.
        auto *bar = DDownListView::initWithFrame(QRect(20, 0, c.barWidth, 40), &channels, &channels, row);
        bar->setMSuperView(host);
        bar->show();
        // The icon is 12 x 12, 16 px in from its section's right edge. E.g. two sections on 300
        // px: sw is 150, so section 1's icon is at 150 + 150 - 16 = 284.
        const qreal sw = qreal(c.barWidth) / c.sections;
        for (int i = 0; i < c.sections; ++i) {
            EXPECT_EQ(bar->sectionButton(i)->titleFont().bold(), true);
            EXPECT_EQ(bar->sectionButton(i)->currentTitleColor(), QColor(Qt::black));
            EXPECT_EQ(bar->sectionIcon(i)->geometry(), QRect(int(sw * i + sw - 16), 14, 12, 12));
        }

        tapSection(bar, 0);
        // Unlike DropDownListView's backdrop, which starts under the bar, this backdrop covers the
        // whole screen.
        EXPECT_EQ(bar->mTableBaseView()->geometry(), Screen::bounds());
        EXPECT_EQ(bar->mTableView()->height(), 0);
        settle();
        // (20, 160) is the bar's spot in host coordinates: x 20, and the row top 120 plus the bar
        // height 40.
        EXPECT_EQ(bar->mTableView()->geometry(), QRect(20, 160, c.listWidth, 240));
        TableViewCell *first = bar->mTableView()->cellForRow({0, 0});
        // Titles are centred and carry no checkmark, unlike the filter bar's rows.
        EXPECT_EQ(first->textLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_EQ(first->accessoryType(), TableViewCell::Accessory::None);

        // Every arrow points down exactly while its section is closed.
        auto check = [&] {
            for (int i = 0; i < c.sections; ++i)
                EXPECT_EQ(pointsDown(bar->sectionIcon(i)), bar->currentExtendSection() != i) << i;
        };
        check();
        if (c.sections == 2) {
            tapSection(bar, 1);
            settle();
            check();
            EXPECT_EQ(bar->mTableView()->numberOfRows(0), 2);
        }
        Finger(window).tap(QPoint(300, 500), host); // the dimmed backdrop under the list
        settle();
        EXPECT_FALSE(bar->isShow());
        check();
        tapSection(bar, 0);
        settle();
        // Row 1 of section 0 is "人文" in both cases.
        tapRow(bar, 1);
        settle();
        check();
        EXPECT_EQ(bar->sectionButton(0)->title(), "人文");
        EXPECT_EQ(channels.heard.back(), (std::pair<int, int>{0, 1}));
        delete bar;
        delete row;
    }
}

TEST_F(DropDownTest, ScreenshotOfAnOpenFilter)
{
    // A bold title strip at y 64, directly above the bar, so the screenshot shows the bar under a
    // heading.
    auto *title = new Label(QStringLiteral("民生直通车"), host);
    title->setGeometry(0, 64, kDropScreenW, 40);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(Fonts::boldSystem(17));
    title->show();
    DropDownListView *bar = boardBar();
    tapSection(bar, 0);
    settle();
    // Flushes pending paint and layout events before the window is grabbed.
    QCoreApplication::processEvents();
    const QString path = testOutputPath(QStringLiteral("drop-down-open.png"));
    ASSERT_TRUE(window->grab().save(path));
    // A file over 1000 bytes is a rough sign that a real image was written.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

} // namespace
