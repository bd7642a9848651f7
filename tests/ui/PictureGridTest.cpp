/*
 * Exercises the picture row of a form: ImagesPickerCell's grid of tiles on the small screen, its
 * add, delete and browse taps, the camera and photo library checks in CameraHelper, and
 * PicturePickerFlow's action sheet. PictureGridTest builds a table whose single row holds the
 * cell. It then installs FakeMediaPicker and FakePermissionService as the current services, so
 * tests can choose permissions and camera availability and hand back pictures. Grid tests watch
 * rowTaps to tell taps the grid handles from those that fall through to the table row.
 * PicturePickerFlowTest opens the sheet on the same table and counts calls of the reload callback.
 */
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/core/PermissionService.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/CameraHelper.h"
#include "ui/ImagePickerCCell.h"
#include "ui/ImagesPickerCell.h"
#include "ui/PicturePickerFlow.h"
#include "ui/UICustomCollectionView.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using Status = PermissionService::Status;
using Resource = PermissionService::Resource;

// Each picture gets its own hue (i * 50), so a pixel read back later shows which picture it came
// from; the browser test relies on this.
TipOffPtr draftWith(int pictures)
{
    TipOffPtr draft = TipOff::tipOffForSend();
    for (int i = 0; i < pictures; ++i) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 50, 180, 220));
        draft->pickerImages << PickerImage::pickerImageWithImage(image);
    }
    return draft;
}

// A form's table with the picture row as its only row.
class PictureRow : public TableViewDataSource, public TableViewDelegate
{
public:
    // The cell is made in SetUp, and this same pointer is answered for the only row, with a fixed
    // height of 180.
    ImagesPickerCell *cell = nullptr;
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *, const IndexPath &) override { return cell; }
    int heightForRow(TableView *, const IndexPath &) override { return 180; }
};

class PictureGridTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The small screen must be set before the cell is built, since the expected 65 tile size
        // belongs to it. TearDown restores the default screen last.
        Screen::setSize(Screen::Small); // S = 65
        row.cell = new ImagesPickerCell(QStringLiteral("TipOffSendImagesCell"));
        window = shownWindow();
        table = new TableView(TableView::Style::Plain, window);
        table->setGeometry(Screen::bounds());
        table->setDataSource(&row);
        table->setDelegate(&row);
        table->show();
        table->reloadData();
        // Counts row selections. Taps on tiles must never reach the row, while taps on empty grid
        // background must.
        QObject::connect(table, &TableView::rowSelected, [this] { ++rowTaps; });
        MediaPicker::setCurrent(&media);
        PermissionService::setCurrent(&permissions);
    }
    void TearDown() override
    {
        MediaPicker::setCurrent(nullptr);
        PermissionService::setCurrent(nullptr);
        UiTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    ImagesPickerCell *cell() const { return row.cell; }
    UICustomCollectionView *grid() const { return row.cell->mediaView(); }
    ImagePickerCCell *tile(int i) const { return static_cast<ImagePickerCCell *>(grid()->cellForItem({0, i})); }
    // Taps the centre of the item's frame as given by the layout, in the grid content widget's
    // coordinates, so it works for the add tile too.
    void tapTile(int i) { Finger(window).tap(grid()->layout()->frameForItem({0, i}).center(), grid()->contentWidget()); }
    static AlertView *lastAlert() { return AlertView::visibleAlerts().isEmpty() ? nullptr : AlertView::visibleAlerts().last(); }
    // Dismisses each visible alert and flushes deferred deletes, so lastAlert sees none of them in
    // the next case.
    static void closeAlerts()
    {
        for (AlertView *a : AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0);
        flushDeletes();
    }

    AppWindow *window = nullptr;
    TableView *table = nullptr;
    PictureRow row;
    FakeMediaPicker media;
    FakePermissionService permissions;
    int rowTaps = 0;
};

TEST_F(PictureGridTest, TilesAndGridHeightFollowThePictureCount)
{
    struct Case { int pictures; int tiles; int height; };
    // One extra tile holds the add button, four tiles fit in a row, and each row takes 75 (a 65
    // tile plus a 10 gap). So 3 pictures give 4 tiles in one row of 75, and 4 pictures give 5
    // tiles in two rows, 150.
    const Case cases[] = {{0, 1, 75}, {3, 4, 75}, {4, 5, 150}, {6, 7, 150}};
    EXPECT_EQ(ImagePickerCCell::ccellSize(), QSize(65, 65));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pictures);
        TipOffPtr draft = draftWith(c.pictures);
        cell()->setCurTipOff(draft);
        EXPECT_EQ(ImagesPickerCell::cellHeightWithObj(draft), c.height);
        // The width 290 is 4 tiles of 65 plus 3 gaps of 10, so tile 3 starts at 3 * 75 = 225.
        EXPECT_EQ(grid()->geometry(), QRect(15, 10, 290, c.height));
        ASSERT_EQ(grid()->numberOfItems(0), c.tiles);
        for (int i = 0; i < c.tiles; ++i) {
            ASSERT_TRUE(tile(i));
            EXPECT_EQ(tile(i)->size(), QSize(65, 65));
            EXPECT_EQ(tile(i)->curPickerImg(), i < c.pictures ? draft->pickerImages[i] : nullptr);
            // Only picture tiles show a delete button.
            EXPECT_EQ(tile(i)->deleteBtn() && tile(i)->deleteBtn()->isVisible(), i < c.pictures);
        }
        // Four a row, the fifth tile starts the second row.
        EXPECT_EQ(tile(0)->geometry().topLeft(), QPoint(0, 0));
        if (c.tiles >= 4)
            EXPECT_EQ(tile(3)->geometry(), QRect(225, 0, 65, 65));
        if (c.tiles > 4)
            EXPECT_EQ(tile(4)->geometry().topLeft(), QPoint(0, 75));
    }
    // After the loop the draft holds 6 pictures, so tile 5 is a picture. Its 20 x 20 delete button
    // sits in the tile's top right corner: 45 + 20 = 65.
    EXPECT_EQ(tile(5)->deleteBtn()->geometry(), QRect(45, 0, 20, 20));
    // The height helper accepts the shared pointer, a raw pointer or std::any; anything that is
    // not a TipOff gives 0.
    EXPECT_EQ(ImagesPickerCell::cellHeightWithObj(draftWith(2).get()), 75);
    EXPECT_EQ(ImagesPickerCell::cellHeightWithObj(QStringLiteral("TipOff")), 0);
    EXPECT_EQ(ImagesPickerCell::cellHeightWithObj(std::any()), 0);
}

TEST_F(PictureGridTest, AddTileAsksForPicturesUntilSixThenAlerts)
{
    int asked = 0;
    cell()->addPicturesBlock = [&] { ++asked; };
    // With 5 pictures, tile 5 is the add tile and calls addPicturesBlock. With 6 pictures, tile 6
    // is the add tile, and the cap of six shows a one-button alert instead of calling the block.
    cell()->setCurTipOff(draftWith(5));
    tapTile(5);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lastAlert(), nullptr);

    cell()->setCurTipOff(draftWith(6));
    tapTile(6);
    EXPECT_EQ(asked, 1);
    AlertView *alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "最多只可选择6张照片");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitle(0), "知道了");
    EXPECT_EQ(rowTaps, 0);
}

TEST_F(PictureGridTest, DeleteTakesThePictureOutButKeepsTheHeightUntilHandedInAgain)
{
    TipOffPtr draft = draftWith(4);
    const auto second = draft->pickerImages[1];
    cell()->setCurTipOff(draft);
    ASSERT_EQ(grid()->height(), 150);
    // Deleting removes the picture from the draft itself and shifts the rest forward. The grid
    // reloads to 3 pictures plus the add tile but keeps its height of 150. Only when the draft is
    // handed in again do the 4 tiles fit one row of 75.
    Finger(window).tap(QPoint(10, 10), tile(0)->deleteBtn());
    ASSERT_EQ(draft->pickerImages.size(), 3);
    EXPECT_EQ(draft->pickerImages[0], second);
    EXPECT_EQ(grid()->numberOfItems(0), 4);
    EXPECT_EQ(tile(0)->curPickerImg(), second);
    EXPECT_EQ(tile(3)->curPickerImg(), nullptr);
    EXPECT_EQ(grid()->height(), 150);
    EXPECT_EQ(rowTaps, 0);
    cell()->setCurTipOff(draft);
    EXPECT_EQ(grid()->height(), 75);
}

TEST_F(PictureGridTest, TappedPictureOpensTheBrowserAtItsIndex)
{
    TipOffPtr draft = draftWith(4);
    cell()->setCurTipOff(draft);
    tapTile(2);
    const auto browsers = PhotoBrowser::visibleBrowsers();
    ASSERT_EQ(browsers.size(), 1);
    PhotoBrowser *browser = browsers[0];
    EXPECT_EQ(browser->startIndex(), 2);
    ASSERT_EQ(browser->entries().size(), 4);
    // Every browser entry uses the tapped tile's image view as its source, and each entry's
    // picture matches the draft picture with the same index.
    ImageView *tappedView = cell()->imageViewsDict().at({0, 2});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(browser->entries()[i].image.toImage().pixelColor(5, 5), draft->pickerImages[i]->image.pixelColor(5, 5));
        EXPECT_EQ(browser->entries()[i].sourceView, tappedView);
    }
    // The browser's current index is checked only after its zoom time has passed on the manual
    // clock.
    clock.advance(PhotoBrowser::ZoomMs);
    EXPECT_EQ(browser->currentIndex(), 2);
    EXPECT_EQ(rowTaps, 0);
}

TEST_F(PictureGridTest, TapOnTheEmptyBackgroundReachesTheTable)
{
    cell()->setCurTipOff(draftWith(0));
    // With no pictures, only the add tile at 0..65 answers hit tests. Empty background answers
    // null, so the tap goes on to the table row.
    EXPECT_EQ(grid()->hitTest(QPoint(200, 30)), nullptr);
    EXPECT_NE(grid()->hitTest(QPoint(30, 30)), nullptr);
    Finger(window).tap(QPoint(200, 30), grid());
    EXPECT_EQ(rowTaps, 1);
    cell()->setCurTipOff(draftWith(3));
    // With 3 pictures the tiles end at y 65, so y 70 is background.
    Finger(window).tap(QPoint(100, 70), grid()); // under the row of tiles
    EXPECT_EQ(rowTaps, 2);
    EXPECT_TRUE(PhotoBrowser::visibleBrowsers().isEmpty());
}

TEST_F(PictureGridTest, ScreenshotWithThreePictures)
{
    table->setBackgroundColor(QColor(241, 241, 241));
    cell()->setCurTipOff(draftWith(3));
    // Lets pending layout and paint events run before the grab. The size check only guards against
    // an empty image.
    QCoreApplication::processEvents();
    const QString path = testOutputPath(QStringLiteral("picture-grid-three.png"));
    ASSERT_TRUE(window->grab().save(path));
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

TEST_F(PictureGridTest, PermissionTable)
{
    struct Case {
        const char *name;
        bool camera;              // checking the camera (else the photo library)
        bool hasCamera;
        std::optional<Status> status;
        bool allowed;
        QString alert;            // the alert's message, empty for none
    };
    // Library checks refuse Restricted and Denied, and a missing camera does not block the
    // library. Camera checks also need a camera, and the "no camera, denied" case shows the camera
    // is checked first: its message is the no-camera one, not CameraSettingText. An unknown
    // (nullopt) camera status is allowed.
    const Case cases[] = {
        {"library not decided", false, true, Status::NotDetermined, true, {}},
        {"library restricted", false, true, Status::Restricted, false, CameraHelper::PhotoSettingText},
        {"library denied", false, true, Status::Denied, false, CameraHelper::PhotoSettingText},
        {"library granted", false, true, Status::Authorized, true, {}},
        {"library, no camera", false, false, Status::Authorized, true, {}},
        {"camera not decided", true, true, Status::NotDetermined, true, {}},
        {"camera unknown", true, true, std::nullopt, true, {}},
        {"camera restricted", true, true, Status::Restricted, false, CameraHelper::CameraSettingText},
        {"camera denied", true, true, Status::Denied, false, CameraHelper::CameraSettingText},
        {"camera granted", true, true, Status::Authorized, true, {}},
        {"no camera", true, false, Status::Authorized, false, QStringLiteral("该设备不支持拍照")},
        {"no camera, denied", true, false, Status::Denied, false, QStringLiteral("该设备不支持拍照")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        media.cameraAvailable = c.hasCamera;
        permissions.set(c.camera ? Resource::Camera : Resource::PhotoLibrary, c.status);
        const bool allowed = c.camera ? CameraHelper::checkCameraAuthorizationStatus()
                                      : CameraHelper::checkPhotoLibraryAuthorizationStatus();
        EXPECT_EQ(allowed, c.allowed);
        AlertView *alert = lastAlert();
        EXPECT_EQ(alert ? alert->message() : QString(), c.alert);
        if (alert) {
            EXPECT_EQ(alert->title(), "提示");
            EXPECT_EQ(alert->buttonTitle(0), "知道了");
            EXPECT_EQ(alert->numberOfButtons(), 1);
        }
        closeAlerts();
    }
    // Pins the exact wording of the two settings messages.
    EXPECT_EQ(CameraHelper::PhotoSettingText, "请在iPhone的“设置->隐私->照片”中打开本应用的访问权限");
    EXPECT_EQ(CameraHelper::CameraSettingText, "请在iPhone的“设置->隐私->相机”中打开本应用的访问权限");
}

class PicturePickerFlowTest : public PictureGridTest
{
protected:
    ActionSheet *openSheet(const TipOffPtr &draft)
    {
        // Lets a sheet from an earlier call finish sliding away and be deleted, so findChild finds
        // only the new sheet.
        clock.advance(ActionSheet::SlideMs); // an earlier sheet finishes sliding away
        flushDeletes();
        // The lambda counts reloads, which must happen only when pictures were appended.
        PicturePickerFlow::addPictures(table, draft, [this] { ++reloads; });
        auto *sheet = window->findChild<ActionSheet *>();
        EXPECT_TRUE(sheet);
        return sheet;
    }
    int reloads = 0;
};

TEST_F(PicturePickerFlowTest, CameraAppendsOnePictureScaledForTheScreenAndKeepsTheOriginalInTheAlbum)
{
    // The 320 x 568 screen, high quality: the picture covers 640 x 1136.
    TipOffPtr draft = draftWith(2);
    ActionSheet *sheet = openSheet(draft);
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitle(0), "拍照");
    EXPECT_EQ(sheet->buttonTitle(1), "从相册选择");
    EXPECT_EQ(sheet->buttonTitle(2), "取消");
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->dismissWithClickedButtonIndex(0);
    ASSERT_EQ(media.cameraShown, 1);

    QImage taken(3000, 2668, QImage::Format_RGB32);
    taken.fill(Qt::darkCyan);
    media.pendingPicture(taken);
    ASSERT_EQ(draft->pickerImages.size(), 3);
    // Cover scaling of 3000 x 2668 to 640 x 1136 takes max(640/3000 ≈ 0.213, 1136/2668 ≈ 0.426) ≈
    // 0.426 and gives 1277 x 1136. The appended picture starts NotSent, and the unscaled original
    // goes to the album.
    EXPECT_EQ(draft->pickerImages[2]->image.size(), QSize(1277, 1136));
    EXPECT_EQ(draft->pickerImages[2]->uploadState.load(), PickerImage::NotSent);
    ASSERT_EQ(media.album.size(), 1);
    EXPECT_EQ(media.album[0].size(), QSize(3000, 2668));
    EXPECT_EQ(reloads, 1);

    // Cancelling the camera changes nothing.
    openSheet(draft)->dismissWithClickedButtonIndex(0);
    // A null picture is how the fake reports a cancelled camera.
    media.pendingPicture(QImage());
    EXPECT_EQ(draft->pickerImages.size(), 3);
    EXPECT_EQ(media.album.size(), 1);
    EXPECT_EQ(reloads, 1);
}

TEST_F(PicturePickerFlowTest, LibraryOffersOnlyTheRoomLeftAndAppendsInOrder)
{
    QTemporaryDir dir;
    QList<PhotoAsset> chosen;
    // Two files of 400 x 300 and 800 x 300 on disk, picked as library assets.
    for (int i = 0; i < 2; ++i) {
        QImage img(400 + i * 400, 300, QImage::Format_RGB32);
        img.fill(Qt::yellow);
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(i));
        ASSERT_TRUE(img.save(path));
        chosen << PhotoAsset{path};
    }
    TipOffPtr draft = draftWith(4);
    openSheet(draft)->dismissWithClickedButtonIndex(1);
    ASSERT_EQ(media.libraryShown, 1);
    // The library may offer only the room left under six: 6 - 4 = 2 here, and 6 - 1 = 5 below.
    EXPECT_EQ(media.lastMaxCount, 2);
    media.pendingPhotos(chosen);
    ASSERT_EQ(draft->pickerImages.size(), 6);
    EXPECT_EQ(draft->pickerImages[4]->image.size(), QSize(400, 300));
    EXPECT_EQ(draft->pickerImages[5]->image.size(), QSize(800, 300));
    EXPECT_EQ(reloads, 1);
    // Library picks are appended in the chosen order with their sizes kept, and nothing is written
    // to the album.
    EXPECT_TRUE(media.album.isEmpty());

    // Cancelled: nothing appended, the row is not reloaded.
    TipOffPtr other = draftWith(1);
    openSheet(other)->dismissWithClickedButtonIndex(1);
    EXPECT_EQ(media.lastMaxCount, 5);
    // An empty selection appends nothing and does not call the reload callback.
    media.pendingPhotos({});
    EXPECT_EQ(other->pickerImages.size(), 1);
    EXPECT_EQ(reloads, 1);
}

TEST_F(PicturePickerFlowTest, RefusedAccessOrCancelOpensNoPicker)
{
    TipOffPtr draft = draftWith(1);
    // Denied library access shows the settings alert and never opens the library picker.
    permissions.set(Resource::PhotoLibrary, Status::Denied);
    openSheet(draft)->dismissWithClickedButtonIndex(1);
    EXPECT_EQ(media.libraryShown, 0);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), CameraHelper::PhotoSettingText);
    closeAlerts();

    // Without a camera, the camera button shows an alert and opens nothing.
    media.cameraAvailable = false;
    openSheet(draft)->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(media.cameraShown, 0);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), "该设备不支持拍照");
    closeAlerts();

    // Button 2 is the cancel button: no picker, no alert, no append and no reload.
    openSheet(draft)->dismissWithClickedButtonIndex(2);
    EXPECT_EQ(media.cameraShown + media.libraryShown, 0);
    EXPECT_EQ(lastAlert(), nullptr);
    EXPECT_EQ(draft->pickerImages.size(), 1);
    EXPECT_EQ(reloads, 0);
}

} // namespace
