/*
 * Drives the running app with seeded, randomly chosen input and logs each action. start() arms a
 * single-shot timer, and step() re-arms it each time until stop() or maxSteps. Each step finds the
 * window in front with targetWindow(). When a configured screen is due, the step opens it with
 * openNextScreen(). Otherwise it rolls one weighted choice among taps, drags, swipes, typing, key
 * presses, page-picture callbacks, video presentations, push files and pauses. Every log() call
 * also records the registry names of all screens in the shown chain, so m_shown collects the
 * screens the walk has reached.
 */
#include "RandomWalk.h"

#include "detail/VideoPlayerViewController.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/TabBarController.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/Button.h"
#include "shell/ClassRegistry.h"
#include "shell/DeveloperEntry.h"
#include "shell/QHSliderViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// What a reader might type: plain words, long text, markup, numbers, odd characters.
const QStringList kHuntTexts{
    QStringLiteral("汐城新闻"),
    QStringLiteral("hello"),
    QStringLiteral("13800138000"),
    QStringLiteral("p@ssw0rd!"),
    QStringLiteral("<b>粗体</b><script>alert(1)</script>"),
    QStringLiteral("   "),
    QStringLiteral("很长的一段评论，").repeated(20),
    QStringLiteral("'; DROP TABLE news; --"),
    QStringLiteral("😀👍🏽"),
    QStringLiteral("%s%n%d\\0"),
};

// True only for line edits, text edits and plain text edits that are not read-only, so typing
// never targets a field that would ignore the text.
bool huntIsTextField(QWidget *w)
{
    return (qobject_cast<QLineEdit *>(w) && !qobject_cast<QLineEdit *>(w)->isReadOnly())
        || (qobject_cast<QTextEdit *>(w) && !qobject_cast<QTextEdit *>(w)->isReadOnly())
        || (qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w)->isReadOnly());
}

}

// m_random is seeded from m_options after the move, which relies on m_options being declared
// before m_random in the class.
RandomWalk::RandomWalk(Options options, StepLog log, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_log(std::move(log))
    , m_random(m_options.seed)
{
}

void RandomWalk::start()
{
    // The first step runs stepMs after this call, and each step schedules the next one itself.
    m_running = true;
    QTimer::singleShot(m_options.stepMs, this, &RandomWalk::step);
}

// Only clears the flag: the timer already pending still fires step(), which then returns without
// rescheduling, ending the chain.
void RandomWalk::stop() { m_running = false; }

// Follows the frontmost path from the root, preferring a presented screen, then a navigation
// controller's top, a tab bar's selected screen and the slider's main screen. The last entry is
// the screen on top. For example, tabs, then a navigation controller, its top screen and a
// presented screen give four entries. The depth cap of 16 bounds the walk if the links ever loop.
QList<ViewController *> RandomWalk::shownChain()
{
    QList<ViewController *> chain;
    AppWindow *window = AppWindow::existing();
    ViewController *vc = window ? window->rootViewController() : nullptr;
    for (int depth = 0; vc && depth < 16; ++depth) {
        chain << vc;
        if (ViewController *presented = vc->presentedViewController())
            vc = presented;
        else if (auto *nav = qobject_cast<NavigationController *>(vc); nav && nav->topViewController())
            vc = nav->topViewController();
        else if (auto *tabs = qobject_cast<TabBarController *>(vc); tabs && tabs->selectedViewController())
            vc = tabs->selectedViewController();
        else if (auto *slider = qobject_cast<QHSliderViewController *>(vc); slider && slider->MainVC())
            vc = slider->MainVC();
        else
            break;
    }
    return chain;
}

// The screen on top, for the log.
static QString huntTopScreen()
{
    const QList<ViewController *> chain = RandomWalk::shownChain();
    // Uses the Qt class name, not the registry name that noteShownScreens stores.
    return chain.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(chain.last()->metaObject()->className());
}

void RandomWalk::noteShownScreens()
{
    // Records the registry name of every screen in the chain, not just the top one.
    for (ViewController *vc : shownChain())
        m_shown.insert(ClassRegistry::classNameOf(vc));
}

void RandomWalk::log(const QString &what)
{
    // Noting screens here means every logged action also updates the record of screens reached.
    noteShownScreens();
    m_log(QStringLiteral("step %1 [%2]: %3").arg(m_step).arg(huntTopScreen(), what));
}

QString RandomWalk::describe(const QWidget *w) const
{
    // Yields text such as: class name, up to 12 characters of button text in quotes, then the
    // position in window coordinates and the size, for example "Button "Share" at 10,40 80x30".
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(b->text().left(12));
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return QStringLiteral("%1 at %2,%3 %4x%5").arg(name).arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
}

QList<QWidget *> RandomWalk::visibleWidgets(QWidget *window, const std::function<bool(QWidget *)> &keep) const
{
    QList<QWidget *> out;
    const QRect area = window->rect();
    // findChildren is recursive, so nested widgets count too. isVisible() is false when any
    // ancestor is hidden.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || w->width() <= 0 || w->height() <= 0)
            continue;
        // Widgets only partly inside the window are kept, and callers clip their rectangle to the
        // window.
        if (!area.intersects(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            continue;
        if (keep(w))
            out.append(w);
    }
    return out;
}

QWidget *RandomWalk::targetWindow() const
{
    // Order of preference: popup, modal widget, then the last visible top-level in Qt's list that
    // has a native window and is neither the app window nor a menu. Only after these comes the app
    // window, and only while it is visible. Before it is shown the result is null.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // Another window over the app's (a dialog, a picker): the one shown last.
    QWidget *top = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && w != AppWindow::existing() && !w->inherits("QMenu"))
            top = w;
    if (top)
        return top;
    AppWindow *window = AppWindow::existing();
    return window && window->isVisible() ? window : nullptr;
}

// --- Input ------------------------------------------------------------------------------------

void RandomWalk::press(QWidget *window, QPoint at)
{
    // Events go to the QWindow, so the point is in window-local coordinates.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    m_pressed = true;
}

void RandomWalk::moveTo(QWidget *window, QPoint at) { QTest::mouseMove(window->windowHandle(), at); }

void RandomWalk::release(QWidget *window, QPoint at)
{
    m_pressed = false;
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
}

void RandomWalk::tap(QWidget *window, QPoint at)
{
    press(window, at);
    // The window can go with the press (a tap that closes it).
    QPointer<QWidget> alive(window);
    // The release is sent only while the widget still exists and has a native window.
    if (alive && alive->windowHandle())
        release(window, at);
}

void RandomWalk::drag(QWidget *window, QPoint from, QPoint by, int steps)
{
    QPointer<QWidget> alive(window);
    press(window, from);
    QPoint at = from;
    for (int i = 1; i <= steps && alive && alive->windowHandle(); ++i) {
        // Moves in even fractions of the offset, so the last move lands exactly on from + by. From
        // 100,300 by 0,-200 in 4 steps gives y 250, 200, 150 and 100.
        at = from + by * i / steps;
        moveTo(window, at);
    }
    // If the window went away mid-drag, the loop stopped early and no release is sent.
    if (alive && alive->windowHandle())
        release(window, at);
}

// --- Actions ----------------------------------------------------------------------------------

void RandomWalk::tapWidget(QWidget *window)
{
    // Buttons and cells more often than the rest.
    QList<QWidget *> all = visibleWidgets(window, [](QWidget *) { return true; });
    QList<QWidget *> likely;
    for (QWidget *w : all)
        if (qobject_cast<QAbstractButton *>(w) || w->inherits("TableViewCell") || w->inherits("CollectionViewCell"))
            likely.append(w);
    // When buttons or cells are shown, two rolls in three pick from them; otherwise any visible
    // widget.
    const QList<QWidget *> &from = (!likely.isEmpty() && pick(3) > 0) ? likely : all;
    if (from.isEmpty())
        return tapPoint(window);
    QWidget *w = from.at(pick(int(from.size())));
    // Clipping keeps the tap point inside the window for widgets that hang over its edge.
    const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersected(window->rect());
    const QPoint at(between(r.left(), r.right()), between(r.top(), r.bottom()));
    log(QStringLiteral("tap %1 at %2,%3").arg(describe(w)).arg(at.x()).arg(at.y()));
    tap(window, at);
}

void RandomWalk::tapPoint(QWidget *window)
{
    const QPoint at(pick(window->width()), pick(window->height()));
    log(QStringLiteral("tap point %1,%2").arg(at.x()).arg(at.y()));
    tap(window, at);
}

void RandomWalk::tapPagePicture(QWidget *window)
{
    // The test double's page has no pictures to tap: its article pages tell the app of a tapped
    // picture as the real page's script does (the first of a video article plays the video).
    const QList<QWidget *> pages = visibleWidgets(window, [](QWidget *w) { return qobject_cast<FakeWebView *>(w) != nullptr; });
    if (pages.isEmpty()) {
        tapPoint(window);
        return;
    }
    // Picture 1 one time in three, otherwise picture 0.
    const int index = pick(3) == 0 ? 1 : 0;
    log(QStringLiteral("tap picture %1 in the page").arg(index));
    // Calls the page's app handler directly, bypassing mouse input, on a randomly chosen visible
    // page.
    static_cast<FakeWebView *>(pages.at(pick(int(pages.size()))))->callAppHandler(QStringLiteral("testObjcCallback"), index, false);
}

void RandomWalk::playVideo(QWidget *window)
{
    // As an article does when its video's picture is tapped: random taps seldom find the one
    // article with a video, and the video process is to be walked too.
    const QList<ViewController *> chain = shownChain();
    // Presents only over the app window and only when the top screen presents nothing yet;
    // otherwise it falls back to a random point tap.
    if (window != AppWindow::existing() || chain.isEmpty() || chain.last()->presentedViewController()) {
        tapPoint(window);
        return;
    }
    // One time in four the player gets the web page's path instead of the video file.
    const QString path = pick(4) == 0 ? QStringLiteral("/web/page.html") : QStringLiteral("/video/night-ferry.mp4");
    log(QStringLiteral("play the video %1 over %2").arg(path, ClassRegistry::classNameOf(chain.last())));
    // The player is presented without animation, with its URL built from serverBase plus the path.
    chain.last()->presentViewController(new VideoPlayerViewController(QUrl(m_options.serverBase + path)), false);
}

void RandomWalk::dragList(QWidget *window)
{
    const QList<QWidget *> lists = visibleWidgets(window, [](QWidget *w) { return w->inherits("ScrollView"); });
    QRect r = window->rect();
    QString what = QStringLiteral("window");
    if (!lists.isEmpty()) {
        QWidget *list = lists.at(pick(int(lists.size())));
        r = QRect(list->mapTo(window, QPoint(0, 0)), list->size()).intersected(window->rect());
        what = describe(list);
    }
    // Two rolls in three drag upward (negative dy). The distance runs from 40 to three quarters of
    // the area's height, but at least 60. For a height of 600 that is between(40, 450).
    const int dy = (pick(3) > 0 ? -1 : 1) * between(40, qMax(60, r.height() * 3 / 4));
    // An upward drag starts in the lower half and a downward one in the upper half, so the motion
    // mostly stays over the list.
    const QPoint from(between(r.left(), r.right()), dy < 0 ? between(r.center().y(), r.bottom()) : between(r.top(), r.center().y()));
    const int steps = between(2, 10);
    log(QStringLiteral("drag %1 from %2,%3 by %4 in %5").arg(what).arg(from.x()).arg(from.y()).arg(dy).arg(steps));
    // A few pixels of sideways jitter make the drag less than perfectly vertical.
    drag(window, from, QPoint(between(-8, 8), dy), steps);
}

void RandomWalk::swipeSideways(QWidget *window)
{
    const QList<QWidget *> strips = visibleWidgets(window, [](QWidget *w) {
        return w->inherits("SidewaysTableView") || w->inherits("PagedScrollView") || w->inherits("CycleScrollView");
    });
    QRect r = window->rect();
    QString what = QStringLiteral("window");
    if (!strips.isEmpty()) {
        QWidget *strip = strips.at(pick(int(strips.size())));
        r = QRect(strip->mapTo(window, QPoint(0, 0)), strip->size()).intersected(window->rect());
        what = describe(strip);
    }
    // The distance is at least 60, up to four fifths of the width with a floor of 80. For a width
    // of 375 that is between(60, 300).
    const int dx = (pick(2) ? -1 : 1) * between(60, qMax(80, r.width() * 4 / 5));
    // A leftward swipe starts in the right half, a rightward one in the left half.
    const QPoint from(dx < 0 ? between(r.center().x(), r.right()) : between(r.left(), r.center().x()),
                      between(r.top(), r.bottom()));
    const int steps = between(2, 8);
    log(QStringLiteral("swipe %1 from %2,%3 by %4 in %5").arg(what).arg(from.x()).arg(from.y()).arg(dx).arg(steps));
    drag(window, from, QPoint(dx, between(-6, 6)), steps);
}

void RandomWalk::pullToRefresh(QWidget *window)
{
    const QList<QWidget *> tables = visibleWidgets(window, [](QWidget *w) { return w->inherits("TableView"); });
    if (tables.isEmpty())
        return dragList(window);
    QWidget *table = tables.at(pick(int(tables.size())));
    const QRect r = QRect(table->mapTo(window, QPoint(0, 0)), table->size()).intersected(window->rect());
    // Starts 5 to 40 pixels below the table's top, clamped to its bottom for short tables.
    const QPoint from(between(r.left(), r.right()), qMin(r.bottom(), r.top() + between(5, 40)));
    log(QStringLiteral("pull %1 from %2,%3").arg(describe(table)).arg(from.x()).arg(from.y()));
    // Drags straight down 90 to 220 pixels in 6 to 12 moves.
    drag(window, from, QPoint(0, between(90, 220)), between(6, 12));
}

void RandomWalk::backSwipe(QWidget *window)
{
    // Starts within 12 pixels of the left edge and 80 pixels from the top and bottom. qMax(81, …)
    // keeps the range non-empty on short windows: a height of 100 gives between(80, 81).
    const QPoint from(between(0, 12), between(80, qMax(81, window->height() - 80)));
    log(QStringLiteral("back swipe from %1,%2").arg(from.x()).arg(from.y()));
    // Moves right by at least 120 pixels, up to the window's width.
    drag(window, from, QPoint(between(120, window->width()), between(-10, 10)), between(4, 12));
}

void RandomWalk::backButton(QWidget *window)
{
    const QList<QWidget *> backs = visibleWidgets(window, [window](QWidget *w) {
        auto *b = qobject_cast<QAbstractButton *>(w);
        if (!b)
            return false;
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        // A button qualifies by containing one of three texts, or by sitting in the top-left band
        // where x < 70 and 16 ≤ y < 64.
        return b->text().contains(QStringLiteral("返回")) || b->text().contains(QStringLiteral("关闭"))
            || b->text().contains(QStringLiteral("取消")) || (at.x() < 70 && at.y() >= 16 && at.y() < 64);
    });
    // With no such button the step falls back to an edge swipe.
    if (backs.isEmpty())
        return backSwipe(window);
    QWidget *b = backs.at(pick(int(backs.size())));
    log(QStringLiteral("back button %1").arg(describe(b)));
    tap(window, b->mapTo(window, b->rect().center()));
}

void RandomWalk::typeText(QWidget *window)
{
    // Falls back to tapping a widget when no editable field is shown.
    const QList<QWidget *> fields = visibleWidgets(window, huntIsTextField);
    if (fields.isEmpty())
        return tapWidget(window);
    QWidget *field = fields.at(pick(int(fields.size())));
    const QString text = kHuntTexts.at(pick(int(kHuntTexts.size())));
    // Enter follows the text one time in four.
    const bool enter = pick(4) == 0;
    log(QStringLiteral("type into %1: %2%3").arg(describe(field), text.left(20), enter ? QStringLiteral(" + Enter") : QString()));
    QPointer<QWidget> alive(field);
    // The tap can close or hide the field, which is why each character re-checks the guard.
    tap(window, field->mapTo(window, field->rect().center()));
    // Letters and digits come as key presses; everything else (Chinese, emoji) as committed
    // input-method text, the way an input method delivers it.
    for (const char32_t c : text.toUcs4()) {
        if (!alive || !alive->isVisible())
            break;
        // Only ASCII letters and digits become key clicks. Spaces, punctuation and all non-ASCII
        // characters arrive as committed input-method text.
        if (c < 128 && QChar::isLetterOrNumber(c)) {
            QTest::keyClick(alive, char(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUcs4(&c, 1));
            QApplication::sendEvent(alive, &commit);
        }
    }
    if (enter && alive && alive->isVisible())
        QTest::keyClick(alive, Qt::Key_Return);
}

void RandomWalk::switchTab(QWidget *window)
{
    const QList<QWidget *> bars = visibleWidgets(window, [](QWidget *w) { return qobject_cast<TabBar *>(w) != nullptr; });
    if (bars.isEmpty())
        return tapWidget(window);
    auto *bar = qobject_cast<TabBar *>(bars.at(pick(int(bars.size()))));
    // Returns without logging when the bar has no tabs or the chosen index has no button.
    if (bar->count() == 0)
        return;
    const int index = pick(bar->count());
    QWidget *button = bar->button(index);
    if (!button)
        return;
    log(QStringLiteral("tab %1").arg(index));
    tap(window, button->mapTo(window, button->rect().center()));
}

void RandomWalk::leftMenu(QWidget *window)
{
    // The menu button of the news home's bar and of the tab screens' navigation bars.
    const QPoint at(between(4, 30), between(24, 60));
    log(QStringLiteral("menu corner %1,%2").arg(at.x()).arg(at.y()));
    tap(window, at);
}

void RandomWalk::pressKey(QWidget *window)
{
    static const Qt::Key keys[] = {Qt::Key_Escape, Qt::Key_Back, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Tab};
    const Qt::Key key = keys[pick(int(std::size(keys)))];
    // Keys go to the focused widget when there is one, otherwise to the target window.
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    // The key code is logged in hexadecimal.
    log(QStringLiteral("key %1 to %2").arg(int(key), 0, 16).arg(describe(to)));
    QTest::keyClick(to, key);
}

void RandomWalk::dropPush()
{
    // Without an inbox directory the step does nothing and logs nothing.
    if (m_options.pushInbox.isEmpty())
        return;
    // Types mix integers, numeric and non-numeric strings and a negative value, and ids include an
    // empty one.
    static const QVariant types[] = {0, 1, 2, 6, 9, 10, 3, QStringLiteral("9"), -1, QStringLiteral("x")};
    static const char *ids[] = {"2361001", "2361002", "2361004", "2388001", "88", "", "0"}; // 2361004 has a video
    static const char *classids[] = {"2361", "2388", "2", "12", ""};
    QJsonObject push{{QStringLiteral("type"), QJsonValue::fromVariant(types[pick(int(std::size(types)))])},
                     {QStringLiteral("id"), QString::fromLatin1(ids[pick(int(std::size(ids)))])},
                     {QStringLiteral("classid"), QString::fromLatin1(classids[pick(int(std::size(classids)))])},
                     {QStringLiteral("url"), pick(2) ? m_options.serverBase + QStringLiteral("/page.html")
                                                     : QStringLiteral("javascript:alert(1)")},
                     {QStringLiteral("aps"), QJsonObject{{QStringLiteral("alert"), QStringLiteral("推送消息")}}}};
    const QByteArray body = QJsonDocument(push).toJson(QJsonDocument::Compact);
    log(QStringLiteral("push %1").arg(QString::fromUtf8(body)));
    QDir().mkpath(m_options.pushInbox);
    // Files are numbered by a counter padded to six digits, for example hunt-000001.
    const QString name = QStringLiteral("%1/hunt-%2").arg(m_options.pushInbox).arg(++m_pushes, 6, 10, QLatin1Char('0'));
    // The body is written under .part and then renamed to .json, so anything picking up .json
    // files never sees a half-written one. If the open fails, nothing is written, but the counter
    // has still advanced.
    QFile file(name + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(body);
        file.close();
        QFile::rename(name + QStringLiteral(".part"), name + QStringLiteral(".json"));
    }
}

// Opens the next screen of the list over the main screen. A window, a dialog or a presented
// screen in front is closed first, as a reader would close it, and the opening waits for the
// next step: Escape to a window, then, if it is still there, closing it; a presentation is
// dismissed.
void RandomWalk::openNextScreen(QWidget *window)
{
    // A window other than the app's takes two steps. The first step sends Escape and remembers the
    // window in m_covering. If the same window is still in front at the next due step, it is
    // closed.
    if (window != AppWindow::existing()) {
        if (window == m_covering) {
            log(QStringLiteral("close %1").arg(describe(window)));
            window->close();
        } else {
            log(QStringLiteral("key Escape to %1").arg(describe(window)));
            m_covering = window;
            QTest::keyClick(window, Qt::Key_Escape);
        }
        return;
    }
    // Dismisses the first presentation found from the root and stops there, one per step.
    for (ViewController *vc : shownChain()) {
        if (vc->presentedViewController()) {
            log(QStringLiteral("dismiss %1").arg(ClassRegistry::classNameOf(vc->presentedViewController())));
            vc->dismissViewController(false);
            return;
        }
    }
    // A screen that did not come to the front (a transition under way, a screen that closed
    // itself) is tried again at the next step, three times at most.
    const QString name = m_options.screens.at(m_nextScreen);
    log(QStringLiteral("open %1").arg(name));
    const bool opened = DeveloperEntry::openNow(name);
    noteShownScreens();
    const QList<ViewController *> chain = shownChain();
    const bool inFront = opened && !chain.isEmpty() && ClassRegistry::classNameOf(chain.last()) == name;
    // Moves on when the screen is on top or after the third try. A failing screen takes three due
    // steps: m_openTries goes 1, 2, then 3 and resets.
    if (inFront || ++m_openTries >= 3) {
        ++m_nextScreen;
        m_openTries = 0;
    }
}

void RandomWalk::step()
{
    // A stopped walk schedules nothing more.
    if (!m_running)
        return;
    ++m_step;
    QWidget *window = targetWindow();
    int pause = m_options.stepMs;
    // A screen is due once the steps taken reach its index times openEvery. With openEvery 10,
    // screen 0 opens at step 1 and screen 1 at step 11. Retries delay later screens, which then
    // fall due at once. An openEvery of 0 disables opening.
    const bool openDue = m_options.openEvery > 0 && m_nextScreen < m_options.screens.size()
                         && (m_step - 1) / m_options.openEvery >= m_nextScreen;
    if (!window) {
        log(QStringLiteral("no window yet"));
    } else if (openDue) {
        openNextScreen(window);
    } else {
        struct Weighted
        {
            int weight;
            void (RandomWalk::*action)(QWidget *);
        };
        static const Weighted actions[] = {
            {30, &RandomWalk::tapWidget},  {10, &RandomWalk::tapPoint},   {16, &RandomWalk::dragList},
            {10, &RandomWalk::swipeSideways}, {5, &RandomWalk::pullToRefresh}, {4, &RandomWalk::backSwipe},
            {8, &RandomWalk::backButton},  {6, &RandomWalk::typeText},   {4, &RandomWalk::switchTab},
            {3, &RandomWalk::leftMenu},    {2, &RandomWalk::pressKey},   {3, &RandomWalk::tapPagePicture},
            {2, &RandomWalk::playVideo},
        };
        // The weights sum to 103, so the total is 110. Rolls past the actions leave 0 to 6: 0 to 2
        // drop a push, 3 to 6 pause.
        int total = 3 + 4; // pushes and pauses
        for (const Weighted &a : actions)
            total += a.weight;
        int roll = pick(total);
        bool done = false;
        for (const Weighted &a : actions) {
            if (roll < a.weight) {
                (this->*a.action)(window);
                done = true;
                break;
            }
            roll -= a.weight;
        }
        if (!done && roll < 3) {
            dropPush();
        } else if (!done) {
            // A pause replaces stepMs as the delay before the next step.
            pause = between(200, 1500);
            log(QStringLiteral("wait %1 ms").arg(pause));
        }
    }
    // A maxSteps of 0 runs without end. The step that reaches the limit still acts, then emits
    // finished once and schedules nothing more.
    if (m_options.maxSteps > 0 && m_step >= m_options.maxSteps) {
        m_running = false;
        emit finished();
        return;
    }
    QTimer::singleShot(pause, this, &RandomWalk::step);
}
