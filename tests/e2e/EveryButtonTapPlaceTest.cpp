// Every screen, at the small and the large phone's size against the stand-in server: each shown,
// enabled button has a place to tap of at least 44 x 44 points inside the window, and no label or
// other widget lying over it takes its taps; a button a list shows only in part is scrolled into
// sight first. The screens are those of the walk (EveryScreenWalk.h). Screenshots go to
// build/test-output for a look.
#include "e2e/EveryScreenWalk.h"
#include "platform/widgets/ScrollView.h"
#include "support/TapPlaces.h"
#include "ui/ImagePickerCCell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

namespace {

class EveryButtonTapPlace : public EveryScreenWalk
{
protected:
    // Controls that cannot have a full place without taking a neighbour's taps, by screen ("" for
    // any) and object name.
    static bool isException(const QString &screen, const QWidget *control)
    {
        static const struct {
            const char *screen;
            const char *name;
            bool onlyBesideThePill = false;
        } exceptions[] = {
            // The shades over the ends of the column strip: a finger-sized place would take the
            // taps of the strip's first and last titles; the menu and add buttons beside them,
            // which act alike, have full places.
            {"", "leftShade"},
            {"", "rightShade"},
            // A background under the whole form that closes the keyboard: the fields lie on it.
            {"ComplainsViewController", "keyboardBackground"},
            // The search field's left end lies over the back button's last 4 points, and the
            // button is at the window's edge.
            {"SearchTableViewController", "leftButton"},
            // The red-star article's top bar: the share (30) and the favourite (26), 10 points
            // from the edge and from each other and 6 from the text size, have 82 points between
            // the text size and the edge, short of two fingers: they split the gap between them
            // so that both go without alike (41 each).
            {"VadOvovNewsDetailsController", "share"},
            {"VadOvovNewsDetailsController", "favourite"},
            // The live room's share (24) lies 5 points from the edge and 10 from the favourite,
            // whose star fills its frame: it takes the whole gap (the favourite finds its full
            // place on its other side), 39 points.
            {"PhotoLiveViewController", "share"},
            // The red-star article's top bar: the share (30) and the favourite (26) with 10-point
            // gaps between them and the edge leave 76 points, short of two fingers; each takes
            // what it lacks as far as the other leaves it.
            // The live room's share (24) lies 5 points from the edge and 10 from the favourite.
            // A photo's comment mark (20) lies against its like button, 10 points from the edge.
            // The board list's search strip: between the places of the bar's controls and the
            // type choosers' own frames there are 43 points.
            {"TipOffListViewController", "search"},
            // The column editor's delete badge on the first row's last chip lies diagonally
            // below the "排序|删除" pill: each place is full alone, but their corners meet and the
            // nearer control takes the presses there.
            // A picture tile's delete disc (20) on the tile's corner: at 320 the tile is 65 with
            // 10-point gaps and the place row's button just above, so no 44 x 44 about the disc
            // spares the tile's middle, which opens the picture.
            {"form-with-picture", "deletePicture"},
            {"column-editor-sorting", "deleteBadge", true},
            {"column-editor-sorting", "排序|删除", true},
        };
        for (const auto &e : exceptions)
            if ((!*e.screen || screen == QLatin1String(e.screen)) && namedAs(control, QString::fromUtf8(e.name))
                && (!e.onlyBesideThePill || besidePill(control)))
                return true;
        return false;
    }

    static bool namedAs(const QWidget *control, const QString &name)
    {
        const auto *button = qobject_cast<const Button *>(control);
        return control->objectName() == name || (button && button->title() == name);
    }
    // Whether the column editor's "排序|删除" pill and a delete badge lie within a finger of each
    // other, `control` being one of them.
    static bool besidePill(const QWidget *control)
    {
        QWidget *window = control->window();
        const QRect near = QRect(control->mapTo(window, QPoint(0, 0)), control->size())
                               .adjusted(-HitArea::MinimumSide, -HitArea::MinimumSide, HitArea::MinimumSide,
                                         HitArea::MinimumSide);
        // The badge looks for the pill, the pill for a badge.
        const QString other = namedAs(control, QStringLiteral("deleteBadge")) ? QStringLiteral("排序|删除")
                                                                              : QStringLiteral("deleteBadge");
        for (const QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (namedAs(b, other) && b->isVisible() && near.intersects(QRect(b->mapTo(window, QPoint(0, 0)), b->size())))
                return true;
        return false;
    }

    // The shown, enabled buttons (and other controls) of the window whose place to tap is short
    // or taken.
    QStringList offenders(const QString &screen, QWidget *judged)
    {
        QWidget *window = delegate->getWindow();
        QStringList found;
        QList<QPointer<QWidget>> controls;
        for (QWidget *b : judged->findChildren<QWidget *>())
            if (qobject_cast<QAbstractButton *>(b) || b->property("qiyu_control").toBool())
                controls << b;
        for (const QPointer<QWidget> &b : controls) {
            // A list scrolled to show another control may have put this one away.
            if (!b || !b->isVisibleTo(window) || !b->isEnabled() || b->testAttribute(Qt::WA_TransparentForMouseEvents)
                || b->width() <= 0 || b->height() <= 0)
                continue;
            // A button that a list has scrolled partly away is judged where the reader scrolls it
            // to; one wholly out of sight (on another page) is not judged.
            const QRect frame = scrolledIntoSight(b, window);
            if (frame.isEmpty())
                continue;
            const QString fault = tapPlaceFault(b);
            if (fault.isEmpty() || isException(screen, b))
                continue;
            found << QStringLiteral("%1: %2 %3x%4 at %5,%6 in %7: %8")
                         .arg(screen, tapPlaceName(b))
                         .arg(b->width())
                         .arg(b->height())
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(QString::fromLatin1(b->parentWidget()->metaObject()->className()), fault);
        }
        return found;
    }
    // The part of `control`'s frame (in the window) that the widgets holding it leave in sight.
    static QRect seenOf(QWidget *control, QWidget *window)
    {
        QRect seen(control->mapTo(window, QPoint(0, 0)), control->size());
        for (QWidget *p = control->parentWidget(); p; p = p->parentWidget())
            seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        return seen;
    }
    // Scrolls the lists holding `control` until it is wholly in sight, as a reader does before
    // tapping it, and answers its frame in the window; empty when it stays partly or wholly hidden.
    static QRect scrolledIntoSight(QWidget *control, QWidget *window)
    {
        const auto frame = [&] { return QRect(control->mapTo(window, QPoint(0, 0)), control->size()); };
        if (seenOf(control, window).isEmpty())
            return {};
        for (QWidget *p = control->parentWidget(); p && seenOf(control, window) != frame(); p = p->parentWidget())
            if (auto *list = qobject_cast<ScrollView *>(p); list && list->contentWidget()->isAncestorOf(control))
                list->scrollRectToVisible(QRect(control->mapTo(list->contentWidget(), QPoint(0, 0)), control->size()),
                                          false);
        return seenOf(control, window) == frame() ? frame() : QRect();
    }
    void check(const QString &name, QWidget *judged) override
    {
        shoot(QStringLiteral("tap-places-%1-%2.png").arg(name).arg(GetParam().first));
        const QStringList found = offenders(name, judged ? judged : delegate->getWindow());
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
    }
    void checkLaterState(const QString &name) override
    {
        if (name != QLatin1String("form-with-picture"))
            return;
        // The disc's place reaches out of the tile, but the tile's middle still opens the picture.
        QWidget *window = delegate->getWindow();
        for (ImagePickerCCell *tile : window->findChildren<ImagePickerCCell *>()) {
            if (!tile->isVisible() || !tile->deleteBtn() || !tile->deleteBtn()->isVisible())
                continue;
            const QPoint middle = tile->mapTo(window, tile->rect().center());
            EXPECT_NE(HitArea::reached(window, middle), tile->deleteBtn()) << middle.x() << "," << middle.y();
        }
    }
};

TEST_P(EveryButtonTapPlace, RegisteredScreens)
{
    walkRegisteredScreens();
}

TEST_P(EveryButtonTapPlace, MainTabsSideMenuAndPushedScreens)
{
    walkMainTabsSideMenuAndPushedScreens();
}

// States a screen reaches only once the reader acts or its content has come: the sweep of the
// screens as they open does not see their controls.
TEST_P(EveryButtonTapPlace, ScreensInLaterStates)
{
    walkScreensInLaterStates();
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryButtonTapPlace, everyScreenWalkSizes(), everyScreenWalkSizeName);

} // namespace
