/*
 * Checks the photo browser and the photo library picker. The browser opens at the second of three
 * pictures, flying out of a source image view; the tests then drive double taps, wheel zoom and a
 * single tap that closes it after a delay. The picker tests write generated pictures to a
 * temporary folder and open the picker past its panel slide. They check a limited selection kept
 * in the order tapped, a single answer on done or cancel, thumbnails of every PNG kind against a
 * scaled reference, and the optional select-all bar. Time moves only through the test clock, and
 * widgets go away through flushDeletes.
 */
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/PhotoLibraryPicker.h"
#include "platform/controllers/ZoomingImagePage.h"
#include "platform/core/Dispatch.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CollectionView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "support/PngFormats.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"

#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

QPixmap picture(QSize size, QColor color)
{
    QPixmap pm(size);
    pm.fill(color);
    return pm;
}

// A press and release at `pos` of the window with chosen event times, so that two taps can
// come close enough to count as a double tap.
void tapAt(QWidget *window, QPoint pos, ulong timeMs)
{
    // Falls back to the window when no child lies at pos; the event position is mapped into the
    // target's own coordinates.
    QWidget *target = window->childAt(pos);
    if (!target)
        target = window;
    const QPointF local = target->mapFrom(window, pos);
    const QPointF global = window->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The release comes 20 ms after the press; taps given 100 ms apart count as a double tap,
    // while taps 10000 ms apart do not.
    press.setTimestamp(timeMs);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    release.setTimestamp(timeMs + 20);
    QApplication::sendEvent(target, &release);
}

class PhotoBrowserTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = shownWindow();
        // All three entries share one 80 x 80 source view at (20, 100), which the browser grows
        // out of; it starts at index 1.
        source = new ImageView(picture({80, 80}, Qt::red), window);
        source->setGeometry(20, 100, 80, 80);
        source->show();
        const QList<PhotoBrowser::Entry> entries = {{picture({300, 150}, Qt::red), source},
                                                    {picture({300, 600}, Qt::green), source},
                                                    {picture({100, 100}, Qt::blue), source}};
        browser = new PhotoBrowser(entries, 1);
        browser->show();
    }
    AppWindow *window = nullptr;
    ImageView *source = nullptr;
    QPointer<PhotoBrowser> browser;
};

TEST_F(PhotoBrowserTest, GrowsOutOfTheSourceViewAndShowsTheStartPicture)
{
    ASSERT_EQ(PhotoBrowser::visibleBrowsers(), QList<PhotoBrowser *>{browser.data()});
    const auto &log = Animator::log();
    // The first geometry animation in the log is the flight out of the source view.
    auto flight = std::find_if(log.begin(), log.end(), [](const Animator::Record &r) { return r.property == "geometry"; });
    ASSERT_NE(flight, log.end());
    EXPECT_EQ(flight->durationMs, PhotoBrowser::ZoomMs);
    // The green 300 x 600 picture fitted into the 320 x 568 window.
    EXPECT_EQ(flight->end.toRect(), QRect(18, 0, 284, 568));
    // The expected frame is height-bound: 600 scaled to 568 gives a width of 300 × 568 / 600 =
    // 284, centred at x = (320 − 284) / 2 = 18.
    clock.advance(PhotoBrowser::ZoomMs);
    EXPECT_EQ(browser->currentIndex(), 1);
    EXPECT_EQ(browser->startIndex(), 1);
    EXPECT_EQ(browser->entries().size(), 3);
    // The counter is one-based: index 1 of 3 reads "2/3".
    EXPECT_EQ(browser->findChild<Label *>()->text(), "2/3");
    EXPECT_DOUBLE_EQ(browser->backdropAlpha(), 1.0);
}

TEST_F(PhotoBrowserTest, DoubleTapAndWheelZoomSingleTapCloses)
{
    clock.advance(PhotoBrowser::ZoomMs);
    const QPoint centre(187, 333);
    // Two taps 100 ms apart zoom to DoubleTapZoom, and the close that the first tap scheduled is
    // dropped, which the later advance of 1000 ms confirms.
    tapAt(window, centre, 10000);
    tapAt(window, centre, 10100);
    EXPECT_DOUBLE_EQ(browser->zoomScale(), PhotoBrowser::DoubleTapZoom);
    clock.advance(1000); // the first tap's close was called off by the second
    ASSERT_TRUE(browser);
    tapAt(window, centre, 20000);
    tapAt(window, centre, 20100);
    EXPECT_DOUBLE_EQ(browser->zoomScale(), 1.0);

    // Page 1 holds the current picture; twelve wheel steps of 120 each zoom in, and the scale
    // stops at MaxZoom.
    auto *page = browser->findChildren<ZoomingImagePage *>().at(1);
    for (int i = 0; i < 12; ++i) {
        QWheelEvent wheel(QPointF(187, 333), window->mapToGlobal(QPointF(187, 333)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &wheel);
    }
    EXPECT_DOUBLE_EQ(browser->zoomScale(), PhotoBrowser::MaxZoom);

    // A single tap closes only after a delay: the browser is still visible at 300 ms and gone by
    // 400 ms; after the zoom back and flushDeletes, the QPointer is null.
    tapAt(window, centre, 30000);
    clock.advance(300);
    EXPECT_FALSE(PhotoBrowser::visibleBrowsers().isEmpty());
    clock.advance(100);
    EXPECT_TRUE(PhotoBrowser::visibleBrowsers().isEmpty());
    clock.advance(PhotoBrowser::ZoomMs);
    flushDeletes();
    EXPECT_FALSE(browser);
}

class PhotoLibraryPickerTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = shownWindow();
        for (int i = 0; i < 5; ++i) {
            // Five PNGs from 120 to 160 wide and 90 high, with hues 0 to 240 in steps of 60, so
            // each tile differs.
            QImage img(120 + i * 10, 90, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 60, 200, 200));
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            ASSERT_TRUE(img.save(path));
            photos << PhotoAsset{path};
        }
    }
    PhotoLibraryPicker *open(QList<PhotoAsset> list, int max, bool selectAllBar = false)
    {
        // Each answer the picker gives is appended to answers, so a count of 1 shows that it
        // answered exactly once.
        auto *picker = new PhotoLibraryPicker(std::move(list), max, [this](const QList<PhotoAsset> &chosen) {
            answers << QList<PhotoAsset>(chosen);
        }, selectAllBar);
        picker->showIn(window);
        clock.advance(ModalPanel::SlideMs);
        return picker;
    }
    QTemporaryDir dir;
    AppWindow *window = nullptr;
    QList<PhotoAsset> photos;
    QList<QList<PhotoAsset>> answers;
};

TEST_F(PhotoLibraryPickerTest, ChoosesNoMoreThanTheMaximumInTheOrderTapped)
{
    QPointer<PhotoLibraryPicker> picker = open(photos, 2);
    // Draining lets the thumbnails load; with nothing chosen, the done button is disabled.
    Dispatch::drain();
    EXPECT_EQ(picker->thumbnailCount(), 5);
    EXPECT_FALSE(picker->doneButton()->isEnabled());

    CollectionView *grid = picker->grid();
    const QRect tile3 = grid->layout()->frameForItem({0, 3});
    // Tapping tile 3 chooses it and toggle(0) adds a second; with a maximum of 2, toggle(1)
    // returns false. The selection keeps the order tapped, {3, 0}, not index order.
    Finger(window).tap(tile3.center(), grid->contentWidget());
    EXPECT_TRUE(picker->toggle(0));
    EXPECT_FALSE(picker->toggle(1)); // a third choice is refused
    EXPECT_EQ(picker->selection(), (QList<int>{3, 0}));
    EXPECT_EQ(picker->doneButton()->title(), "完成(2/2)");
    // Taking 3 back frees a place, so 4 is accepted, leaving {0, 4}.
    EXPECT_TRUE(picker->toggle(3)); // taken back, room for another
    EXPECT_TRUE(picker->toggle(4));

    Finger(window).tap(QPoint(5, 5), picker->doneButton());
    // Done answers the paths in selection order: photo 0, then photo 4.
    ASSERT_EQ(answers.size(), 1);
    ASSERT_EQ(answers[0].size(), 2);
    EXPECT_EQ(answers[0][0].path, photos[0].path);
    EXPECT_EQ(answers[0][1].path, photos[4].path);
    clock.advance(ModalPanel::SlideMs);
    flushDeletes();
    EXPECT_FALSE(picker);
}

// A thumbnail of any PNG kind looks as the whole picture scaled down to cover its tile: no noise,
// no grey stripes.
TEST_F(PhotoLibraryPickerTest, ThumbnailsOfEveryPngKindLookAsTheWholePictureScaled)
{
    const QList<PngFormats::Format> &formats = PngFormats::all();
    QList<PhotoAsset> library;
    QList<QByteArray> files;
    for (const PngFormats::Format &format : formats) {
        // One 1000 x 800 file per PNG kind; the write must store every byte. The reference decodes
        // the whole file and scales it to 250 x 200, a quarter of each side.
        files << PngFormats::encode(format, QSize(1000, 800));
        QFile file(dir.filePath(QStringLiteral("kind%1.png").arg(library.size())));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(files.last()) == files.last().size());
        library << PhotoAsset{file.fileName()};
    }
    PhotoLibraryPicker *picker = open(library, 9);
    Dispatch::drain();
    ASSERT_EQ(picker->thumbnailCount(), formats.size());
    for (int i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(formats[i].name);
        const QImage thumbnail = picker->thumbnail(i).toImage();
        const PngFormats::Difference d = PngFormats::difference(thumbnail, PngFormats::wholeThenScaled(files[i], QSize(250, 200)));
        EXPECT_TRUE(PngFormats::sameSquares(d)) << "mean " << d.mean << ", largest " << d.largest;
    }
    window->grab().save(testOutputPath(QStringLiteral("photo-library-png-kinds.png")));
}

TEST_F(PhotoLibraryPickerTest, CancelAnswersNothingAndAnEmptyLibrarySaysSo)
{
    // Cancel answers an empty list even though photo 1 was chosen; a later finish adds no second
    // answer.
    PhotoLibraryPicker *picker = open(photos, 6);
    picker->toggle(1);
    picker->cancel();
    picker->finish(); // already answered
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].isEmpty());

    // An empty library shows "没有照片", while the label of the non-empty picker stays hidden.
    PhotoLibraryPicker *empty = open({}, 6);
    EXPECT_TRUE(empty->emptyLabel()->isVisible());
    EXPECT_EQ(empty->emptyLabel()->text(), "没有照片");
    EXPECT_FALSE(picker->emptyLabel()->isVisible());
}

TEST_F(PhotoLibraryPickerTest, SelectAllBarChoosesUpToTheMaximumAndClearsTheChoice)
{
    // The toolbar exists only when the picker is opened with selectAllBar set.
    EXPECT_EQ(open(photos, 9)->toolbar(), nullptr); // only when asked for

    struct Case {
        const char *what;
        int max;
        QList<int> before;
        QList<int> all;
    };
    // Select-all keeps the photos already chosen first, then adds the others in index order until
    // the maximum: with a maximum of 3 and {3} chosen, the result is {3, 0, 1}; a full selection
    // stays as it is.
    const std::vector<Case> cases = {
        {"room for every photo", 9, {}, {0, 1, 2, 3, 4}},
        {"the maximum still holds", 3, {}, {0, 1, 2}},
        {"photos already chosen keep their places", 3, {3}, {3, 0, 1}},
        {"nothing more when full", 2, {4, 2}, {4, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PhotoLibraryPicker *picker = open(photos, c.max, true);
        QWidget *bar = picker->toolbar();
        ASSERT_TRUE(bar);
        // A bar along the bottom, under the photos: "全选" at its left, "全不选" at its right.
        EXPECT_EQ(bar->geometry(), QRect(0, picker->height() - 44, picker->width(), 44));
        // The grid ends above the bar, so the bar covers no tile.
        EXPECT_LE(picker->grid()->geometry().bottom(), bar->geometry().top() - 1);
        Button *all = picker->selectAllButton();
        Button *none = picker->selectNoneButton();
        ASSERT_TRUE(all && none);
        EXPECT_EQ(all->title(), QStringLiteral("全选"));
        EXPECT_EQ(none->title(), QStringLiteral("全不选"));
        EXPECT_LT(all->geometry().center().x(), bar->width() / 2);
        EXPECT_GT(none->geometry().center().x(), bar->width() / 2);
        // Each button is at least 44 by 44, and childAt at its centre returns the button itself,
        // so nothing lies on top of it.
        for (Button *button : {all, none}) {
            EXPECT_GE(button->width(), 44);
            EXPECT_GE(button->height(), 44);
            EXPECT_EQ(window->childAt(button->mapTo(window, button->rect().center())), button);
        }
        for (int index : c.before)
            picker->toggle(index);
        Finger(window).tap(all->rect().center(), all);
        EXPECT_EQ(picker->selection(), c.all);
        if (c.max == 3 && c.before.isEmpty())
            window->grab().save(testOutputPath(QStringLiteral("photo-library-select-all.png")));
        // The title counts chosen against the maximum; for example, three of three reads
        // "完成(3/3)".
        EXPECT_EQ(picker->doneButton()->title(), QStringLiteral("完成(%1/%2)").arg(c.all.size()).arg(c.max));
        Finger(window).tap(none->rect().center(), none);
        EXPECT_TRUE(picker->selection().isEmpty());
        EXPECT_FALSE(picker->doneButton()->isEnabled());
        // Each picker is cancelled, slid out and deleted before the next case opens another in the
        // same window.
        picker->cancel();
        clock.advance(ModalPanel::SlideMs);
        flushDeletes();
    }
}

} // namespace
