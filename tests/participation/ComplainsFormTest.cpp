// The older tip-off form: its checks, thumbnail strip, picture files, pickers and keyboard lift.
#include "participation/ComplainsNamePicker.h"
#include "participation/ComplainsProgress.h"
#include "participation/ComplainsTest.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/Keyboard.h"
#include "platform/controllers/ModalPanel.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/PhotoLibraryPicker.h"
#include "platform/core/DataFolders.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "support/PhoneSized.h"

#include <QImageReader>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A subject of exactly three characters, the shortest subject the checks accept.
const QString kOk3 = QStringLiteral("积水了");
// A content of exactly ten characters, the shortest content the checks accept.
const QString kContent10 = QStringLiteral("一二三四五六七八九十");

// One row of the check table: the form's inputs, a picture count, and the expected message, which
// is empty when every check passes.
struct CheckCase
{
    const char *what;
    QString subject, content, name, phone, category, area;
    int pictures;
    QString expected;
};

}

TEST(ComplainsChecks, FirstFailingCheckInTheFormsOrder)
{
    const QString cat = QStringLiteral("交通出行"), area = QStringLiteral("苇州");
    const QString none; // nothing picked
    // The rows trace the boundaries. Subject and content are trimmed before counting, so "  积水 \n"
    // counts 2 and the padded nine-character content fails. A 50-character subject passes and 51
    // fails; 9 pictures pass and 10 fail. A one-digit phone passes while two digits fail. A mobile
    // number beginning 19 fails, one beginning 13 passes, and 010 plus eight digits passes. The
    // last row breaks every rule yet yields only the subject message, so checking stops at the
    // first failure.
    const CheckCase cases[] = {
        {"subject of 2 after trimming", QStringLiteral("  积水 \n"), kContent10, "林", "1", cat, area, 0, "主题不能少于3个字符"},
        {"subject of 3", kOk3, kContent10, "林", "1", cat, area, 0, ""},
        {"subject of 50", QString(50, u'字'), kContent10, "林", "1", cat, area, 0, ""},
        {"subject of 51", QString(51, u'字'), kContent10, "林", "1", cat, area, 0, "标题不能大于50个字符"},
        {"no category", kOk3, kContent10, "林", "1", none, area, 0, "请选择类别"},
        {"no area", kOk3, kContent10, "林", "1", cat, none, 0, "请选择地区"},
        {"content of 9", kOk3, QStringLiteral(" 一二三四五六七八九 "), "林", "1", cat, area, 0, "内容不能少于10个字符"},
        {"name of spaces", kOk3, kContent10, "   ", "1", cat, area, 0, "爆料人名字不能为空"},
        {"no phone", kOk3, kContent10, "林", " ", cat, area, 0, "手机号码不能为空"},
        {"ten pictures", kOk3, kContent10, "林", "1", cat, area, 10, "爆料所选择图片已超过九张"},
        {"nine pictures", kOk3, kContent10, "林", "1", cat, area, 9, ""},
        {"phone of one digit passes untested", kOk3, kContent10, "林", "1", cat, area, 0, ""},
        {"phone of two digits", kOk3, kContent10, "林", "12", cat, area, 0, "手机号码错误"},
        {"mobile beginning 19", kOk3, kContent10, "林", "19812345678", cat, area, 0, "手机号码错误"},
        {"mobile beginning 13", kOk3, kContent10, "林", "13812345678", cat, area, 0, ""},
        {"landline 010 + 8 digits", kOk3, kContent10, "林", "01012345678", cat, area, 0, ""},
        {"only the first failure", QStringLiteral("a"), QStringLiteral("短"), "", "", none, none, 12, "主题不能少于3个字符"},
    };
    // Each row's description is streamed into the failure output, so a failing row can be told
    // apart from the others.
    for (const CheckCase &c : cases)
        EXPECT_EQ(ComplainsViewController::checkProblem(c.subject, c.content, c.name, c.phone, c.category, c.area,
                                                        c.pictures),
                  c.expected)
            << c.what;
}

TEST(ComplainsChecks, KeyboardLiftFollowsTheScreenHeight)
{
    // The shorter screen gets the larger lift: a height of 480 gives 235, and 568 gives 150.
    EXPECT_EQ(ComplainsViewController::liftFor(480), 235);
    EXPECT_EQ(ComplainsViewController::liftFor(568), 150);
}

class ComplainsFormTest : public ComplainsTest
{
protected:
    // Builds n entries with made-up paths that never exist on disk, which is enough for the layout
    // and list checks.
    static QList<ComplainsPictureFiles::Entry> entries(int n)
    {
        QList<ComplainsPictureFiles::Entry> out;
        for (int i = 0; i < n; ++i)
            out.append({QStringLiteral("/nowhere/%1.jpeg").arg(i), QStringLiteral("/nowhere/small_%1.jpeg").arg(i)});
        return out;
    }
};

TEST_F(ComplainsFormTest, StripPlacesThumbnailsAndTheAddButton)
{
    ComplainsViewController *form = openForm();
    // With no pictures, the add button sits at x 17.
    EXPECT_EQ(form->addImageBtn()->x(), 17);
    form->selectComplete(entries(3));
    const QList<QWidget *> thumbs = form->thumbnailContainers();
    ASSERT_EQ(thumbs.size(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(thumbs.at(n)->geometry(), QRect(98 * n + 7, 6, 87, 77)) << n;
    // The add button moves one step per thumbnail: 98*3+17 = 311.
    EXPECT_EQ(form->addImageBtn()->x(), 98 * 3 + 17);
    // The scroll content ends 10 past the add button's right edge.
    EXPECT_EQ(form->imagesScrollview()->contentSize().width(), form->addImageBtn()->geometry().right() + 1 + 10);

    // A long press shows that thumbnail's delete button; deleting re-lays out the rest.
    form->gesLongPress(1);
    auto *remove = thumbs.at(1)->findChild<Button *>(QStringLiteral("deleteButton"));
    ASSERT_TRUE(remove);
    EXPECT_TRUE(remove->isVisible());
    // Only the long-pressed thumbnail shows its delete button.
    EXPECT_FALSE(thumbs.at(0)->findChild<Button *>(QStringLiteral("deleteButton"))->isVisible());
    remove->click();
    ASSERT_EQ(form->selectedImages().size(), 2);
    // Deleting index 1 removes the middle entry, so the entry from path 2 moves down to index 1.
    EXPECT_EQ(form->selectedImages().at(1).fullImgPath, QStringLiteral("/nowhere/2.jpeg"));
    EXPECT_EQ(form->addImageBtn()->x(), 98 * 2 + 17);
}

TEST_F(ComplainsFormTest, DeletingTheOnlyPicturePutsTheAddButtonBack)
{
    ComplainsViewController *form = openForm();
    form->selectComplete(entries(1));
    form->btnDeleteTap(0);
    EXPECT_TRUE(form->thumbnailContainers().isEmpty());
    EXPECT_EQ(form->addImageBtn()->x(), 17);
    // Width with no thumbnails: the button at 17, 87 wide, plus 10, for 114.
    EXPECT_EQ(form->imagesScrollview()->contentSize().width(), 17 + 87 + 10);
}

TEST_F(ComplainsFormTest, NinePicturesLimit)
{
    ComplainsViewController *form = openForm();
    form->selectComplete(entries(8));
    form->addImageAction(); // eight shown: the source sheet
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    auto *sheet = AppWindow::instance()->findChild<ActionSheet *>();
    ASSERT_TRUE(sheet);
    // The sheet's destructive slot holds the camera choice.
    EXPECT_EQ(sheet->buttonTitle(sheet->destructiveButtonIndex()), QStringLiteral("相机"));
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex());
    // Finishing the animations and flushing deferred deletes removes the dismissed sheet, so later
    // lookups start from a clear window.
    Animator::finishAll();
    flushDeletes();

    // Nine more from the album: all entries kept, the strip stops at ten thumbnails.
    form->selectComplete(entries(9));
    EXPECT_EQ(form->selectedImages().size(), 17);
    EXPECT_EQ(form->thumbnailContainers().size(), 10);
    // With 17 entries, the add action shows an alert instead of the source sheet.
    form->addImageAction();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(AlertView::visibleAlerts().first()->title(), QStringLiteral("温馨提示"));
    EXPECT_EQ(AlertView::visibleAlerts().first()->message(), QStringLiteral("一次仅能上传九张图片"));
    EXPECT_EQ(AlertView::visibleAlerts().first()->buttonTitle(0), QStringLiteral("确认"));

    fillForm(form);
    // Submitting with 17 pictures fails the nine-picture check, shows only that message and stores
    // no contribution.
    form->ComplainsSubmit();
    EXPECT_EQ(hudTexts(form->view()), QStringList{QStringLiteral("爆料所选择图片已超过九张")});
    EXPECT_TRUE(ComplainsStore::allContributions().isEmpty());
}

TEST_F(ComplainsFormTest, PictureFilesByKind)
{
    // Source files go under the test's data folder, apart from the upload folder the entries are
    // written into.
    const QString source = data->path() + QStringLiteral("/source");
    QDir().mkpath(source);
    // Writes the bytes under the given name and returns the file's path. Some cases give the name
    // an extension that does not match the content.
    auto sourceFile = [&](const QString &name, const QByteArray &bytes) {
        QFile f(source + u'/' + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    struct FileCase
    {
        const char *what;
        std::function<ComplainsPictureFiles::Entry()> write;
        QString extension;
        QByteArray format;
        QSize full, small;
    };
    const QImage wide = picture(600, 300);
    // Camera pictures keep their 600x300 size and are JPEG, with a small copy of the same size.
    // Album pictures come out 440x440 with a 210x210 small copy. They are PNG only when the
    // content is PNG, whatever the file name says, and any other format, such as BMP, becomes
    // JPEG.
    const FileCase cases[] = {
        {"camera", [&] { return ComplainsPictureFiles::writeCamera(wide); }, "jpeg", "jpeg", {600, 300}, {600, 300}},
        {"album PNG", [&] { return ComplainsPictureFiles::writeAlbum(sourceFile("a.png", encoded(wide, "PNG"))); },
         "png", "png", {440, 440}, {210, 210}},
        {"album JPEG", [&] { return ComplainsPictureFiles::writeAlbum(sourceFile("b.jpg", encoded(wide, "JPEG"))); },
         "jpeg", "jpeg", {440, 440}, {210, 210}},
        {"told by content, not name", [&] { return ComplainsPictureFiles::writeAlbum(sourceFile("c.png", encoded(wide, "JPEG"))); },
         "jpeg", "jpeg", {440, 440}, {210, 210}},
        {"another format becomes JPEG", [&] { return ComplainsPictureFiles::writeAlbum(sourceFile("d.bmp", encoded(wide, "BMP"))); },
         "jpeg", "jpeg", {440, 440}, {210, 210}},
    };
    // Stored names are an integer, possibly negative, followed by a jpeg or png extension.
    const QRegularExpression name(QStringLiteral("^-?\\d+\\.(jpeg|png)$"));
    for (const FileCase &c : cases) {
        const ComplainsPictureFiles::Entry entry = c.write();
        ASSERT_FALSE(entry.isEmpty()) << c.what;
        const QFileInfo full(entry.fullImgPath);
        // Every full copy is written directly into the upload folder.
        EXPECT_EQ(full.absolutePath(), QFileInfo(folder()).absoluteFilePath()) << c.what;
        EXPECT_TRUE(name.match(full.fileName()).hasMatch()) << c.what << full.fileName().toStdString();
        EXPECT_EQ(full.suffix(), c.extension) << c.what;
        // The small copy sits beside the full one, with "small_" before the same file name.
        EXPECT_EQ(entry.thumbImgPath, folder() + QStringLiteral("/small_") + full.fileName()) << c.what;
        QImageReader fullReader(entry.fullImgPath), smallReader(entry.thumbImgPath);
        EXPECT_EQ(fullReader.format(), c.format) << c.what;
        EXPECT_EQ(fullReader.size(), c.full) << c.what;
        EXPECT_EQ(smallReader.size(), c.small) << c.what;
    }
    // The camera's small copy is the same picture at a lower quality.
    const QImage noisy = [] {
        QImage image(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
        return image;
    }();
    const auto camera = ComplainsPictureFiles::writeCamera(noisy);
    EXPECT_LT(QFileInfo(camera.thumbImgPath).size(), QFileInfo(camera.fullImgPath).size());
    // Something that is no picture gives no entry.
    EXPECT_TRUE(ComplainsPictureFiles::writeAlbum(sourceFile("e.jpg", "not a picture")).isEmpty());
}

TEST_F(ComplainsFormTest, StoredPathsStayInsideTheUploadFolder)
{
    // uploadFile returns the plain file name, which is the form that stored paths take.
    const QString inside = uploadFile(QStringLiteral("123.jpeg"), "x");
    QDir().mkpath(data->path() + QStringLiteral("/elsewhere"));
    // A symbolic link inside the upload folder that points to a folder outside it, used by the
    // "through a link" case.
    QFile::link(data->path() + QStringLiteral("/elsewhere"), folder() + QStringLiteral("/link"));
    struct PathCase { const char *what; QString stored; bool resolves; };
    // Only paths that stay inside the upload folder resolve. A parent escape, an absolute path
    // elsewhere, a path through the link and the text "(null)" are all refused.
    const PathCase cases[] = {
        {"plain name as the store hands it back", DataFolders::documentsFile(inside), true},
        {"full path in the folder", folder() + u'/' + inside, true},
        {"parent escape", folder() + QStringLiteral("/../secret.db"), false},
        {"another folder", QStringLiteral("/etc/passwd"), false},
        {"through a link", folder() + QStringLiteral("/link/x.jpeg"), false},
        {"unset", QStringLiteral("(null)"), false},
    };
    for (const PathCase &c : cases)
        EXPECT_EQ(ComplainsPictureFiles::resolve(c.stored).has_value(), c.resolves) << c.what;
    // storedName turns a full path inside the folder back into its plain name, and gives nothing
    // for a path outside it.
    EXPECT_EQ(ComplainsPictureFiles::storedName(folder() + u'/' + inside), inside);
    EXPECT_FALSE(ComplainsPictureFiles::storedName(QStringLiteral("/etc/passwd")));
}

TEST_F(ComplainsFormTest, AlbumPicturesAreProcessedOffTheMainThread)
{
    ComplainsViewController *form = openForm();
    const QString source = data->path() + QStringLiteral("/album");
    QDir().mkpath(source);
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        QFile f(source + QStringLiteral("/%1.png").arg(i));
        f.open(QIODevice::WriteOnly);
        // Each picture gets a different colour, so the two files differ.
        f.write(encoded(picture(100, 80, QColor(20 * i, 90, 60)), "PNG"));
        paths << f.fileName();
    }
    form->addImageAction();
    auto *sheet = AppWindow::instance()->findChild<ActionSheet *>();
    ASSERT_TRUE(sheet);
    sheet->dismissWithClickedButtonIndex(1); // 相册
    ASSERT_TRUE(media.pendingPhotos);
    // The album offers at most nine pictures.
    EXPECT_EQ(media.lastMaxCount, 9);
    EXPECT_TRUE(media.lastSelectAllBar); // "全选" and "全不选" under the photos
    media.pendingPhotos({{paths.at(0)}, {paths.at(1)}});
    // Processing has started but not finished, so the progress overlay is on the form's view.
    ASSERT_TRUE(ComplainsProgress::on(form->view()));
    EXPECT_EQ(ComplainsProgress::on(form->view())->text(), QStringLiteral("正在处理..."));
    EXPECT_EQ(media.pickerClosed, 0); // the picker stays until the batch is done
    // Draining runs the background writes and their completion, which closes the picker and
    // removes the progress.
    Dispatch::drain();
    flushDeletes();
    EXPECT_EQ(media.pickerClosed, 1);
    EXPECT_FALSE(ComplainsProgress::on(form->view()));
    ASSERT_EQ(form->selectedImages().size(), 2);
    EXPECT_EQ(form->thumbnailContainers().size(), 2);
    // The batch's small copies exist on disk.
    EXPECT_TRUE(QFileInfo::exists(form->selectedImages().at(1).thumbImgPath));
}

TEST_F(ComplainsFormTest, CameraPictureAndMissingCamera)
{
    ComplainsViewController *form = openForm();
    media.cameraAvailable = false;
    form->addImageAction();
    // Index 0 is the camera choice; with the camera marked unavailable, nothing is shown.
    AppWindow::instance()->findChild<ActionSheet *>()->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(media.cameraShown, 0);
    Animator::finishAll();
    flushDeletes();

    media.cameraAvailable = true;
    form->addImageAction();
    AppWindow::instance()->findChild<ActionSheet *>()->dismissWithClickedButtonIndex(0);
    // The camera callback waits for the test to hand it a picture.
    ASSERT_TRUE(media.pendingPicture);
    media.pendingPicture(picture(300, 200));
    ASSERT_EQ(form->selectedImages().size(), 1);
    // Camera pictures are stored as JPEG files.
    EXPECT_TRUE(form->selectedImages().first().fullImgPath.endsWith(QStringLiteral(".jpeg")));
}

TEST_F(ComplainsFormTest, PickersShowTheServersNamesAndSetTheButtons)
{
    ComplainsViewController *form = openForm();
    form->SelectCategory();
    EXPECT_FALSE(form->categoryBtn()->isEnabled()); // one request at a time
    // Draining delivers the server's category list and opens the picker.
    Dispatch::drain();
    ComplainsNamePicker *picker = form->picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), QStringLiteral("类别选择"));
    // The category picker carries tag 1.
    EXPECT_EQ(picker->tag(), 1);
    EXPECT_EQ(picker->names().value(1), QStringLiteral("交通出行"));
    // The wheel opens on the first name; confirming unmoved picks the name in its band.
    const QString first = picker->names().value(0);
    ASSERT_FALSE(first.isEmpty());
    picker->confirm();
    EXPECT_EQ(form->categoryName(), first);
    EXPECT_EQ(form->categoryBtn()->title(), first);

    form->SelectArea();
    Dispatch::drain();
    ASSERT_TRUE(form->picker());
    EXPECT_EQ(form->picker()->title(), QStringLiteral("地区选择"));
    // Index 2 picks the third area name.
    form->picker()->choose(2);
    form->picker()->confirm();
    EXPECT_EQ(form->areaName(), QStringLiteral("苇州"));
    EXPECT_EQ(form->areaBtn()->title(), QStringLiteral("苇州"));
    const auto requests = zorvRequests(QStringLiteral("areas"));
    ASSERT_FALSE(requests.empty());
    // The area request carries neither a token nor a version field.
    EXPECT_FALSE(requests.back().form.contains(QStringLiteral("token")));
    EXPECT_FALSE(requests.back().form.contains(QStringLiteral("version")));
    // The pair is kept for the submission's lookup.
    EXPECT_EQ(DBUtils::getComplainAreaListItemByName(QStringLiteral("苇州"))->ID, QStringLiteral("3"));
}

TEST_F(ComplainsFormTest, NameAndPhoneLiftTheForm)
{
    ComplainsViewController *form = openForm();
    // Screenshot of the empty form before any field takes focus.
    shoot(QStringLiteral("complains_form_empty.png"));
    AppWindow::instance()->activateWindow();
    QCoreApplication::processEvents();
    // Clearing the log means the search below sees only animations started by the focus change.
    Animator::clearLog();
    form->phoneTextView()->setFocus();
    QCoreApplication::processEvents();
    // The form's own slide, beside the keyboard's.
    const auto lift = std::find_if(Animator::log().rbegin(), Animator::log().rend(),
                                   [&](const Animator::Record &r) { return r.target == form->body(); });
    // The log is searched newest first for an animation whose target is the form body.
    ASSERT_NE(lift, Animator::log().rend());
    EXPECT_EQ(lift->durationMs, 300);
    // The body slides up by 150, the same value liftFor gives for a height of 568.
    EXPECT_EQ(lift->end.toPoint(), QPoint(0, -150));
    Animator::finishAll();
    EXPECT_EQ(form->body()->pos(), QPoint(0, -150));
    form->subjectTextView()->setFocus(); // the subject does not lift
    QCoreApplication::processEvents();
    Animator::finishAll();
    // Focusing the subject slides the body back to 0.
    EXPECT_EQ(form->body()->pos(), QPoint(0, 0));
}

TEST_F(ComplainsFormTest, ReopenedTipOffsShowTheirTextsWithoutSubmitting)
{
    // Two stored JPEGs that differ in colour.
    const QString a = uploadFile(QStringLiteral("11.jpeg"), encoded(picture(90, 80), "JPEG"));
    const QString b = uploadFile(QStringLiteral("12.jpeg"), encoded(picture(90, 80, Qt::red), "JPEG"));
    const Contribution withPictures = store(QStringLiteral("C-1"), QStringLiteral("路灯不亮"), {a, b});
    const Contribution textOnly = store(QStringLiteral("C-2"), QStringLiteral("噪音扰民"), {});

    struct ReopenCase { const char *what; Contribution stored; int thumbnails; };
    const ReopenCase cases[] = {{"picture tip-off", withPictures, 2}, {"text tip-off", textOnly, 0}};
    for (const ReopenCase &c : cases) {
        // A fresh form for each case, given the stored tip-off before it is opened.
        auto *form = new ComplainsViewController;
        form->setContribution(c.stored);
        openForm(form);
        // The title label shows the details heading instead of the new-form title.
        EXPECT_EQ(form->complainsLabel()->text(), QStringLiteral("投诉详情")) << c.what;
        EXPECT_EQ(form->subjectTextView()->text(), *c.stored.title) << c.what;
        EXPECT_EQ(form->contentTextView()->toPlainText(), *c.stored.content) << c.what;
        // The name and phone are filled although nothing was typed.
        EXPECT_EQ(form->usernameTextView()->text(), QStringLiteral("林晓")) << c.what;
        EXPECT_EQ(form->phoneTextView()->text(), QStringLiteral("13812345678")) << c.what;
        // Submit and list buttons are hidden for a stored tip-off.
        EXPECT_FALSE(form->submitBtn()->isVisible()) << c.what;
        EXPECT_FALSE(form->listBtn()->isVisible()) << c.what;
        EXPECT_EQ(form->thumbnailContainers().size(), c.thumbnails) << c.what;
        EXPECT_EQ(form->imageViews().size(), c.thumbnails) << c.what;
        // Nothing can be added to a stored tip-off.
        EXPECT_FALSE(form->addImageBtn()->isVisibleTo(form->view())) << c.what;
        form->addImageAction();
        // The add action does nothing here: no source sheet appears.
        EXPECT_FALSE(AppWindow::instance()->findChild<ActionSheet *>()) << c.what;
        if (c.thumbnails)
            shoot(QStringLiteral("complains_form_reopened.png"));
        // Pops the form and flushes deletes, so the next case starts with no form left on the
        // stack.
        rootNav()->popViewControllerAnimated(false);
        Animator::finishAll();
        flushDeletes();
    }
}

TEST_F(ComplainsFormTest, UploadCopiesGoWithTheirPictureButNeverWhileAStoredTipOffNamesThem)
{
    using Entry = ComplainsPictureFiles::Entry;
    // Takes a camera picture through the form and returns the entry that was added last.
    const auto take = [this](ComplainsViewController *form) {
        form->processCameraPicture(picture(120, 90));
        return form->selectedImages().last();
    };
    // True when both the full and the small copy are on disk.
    const auto onDisk = [](const Entry &e) { return QFileInfo::exists(e.fullImgPath) && QFileInfo::exists(e.thumbImgPath); };
    // True when both copies have been removed.
    const auto gone = [](const Entry &e) { return !QFileInfo::exists(e.fullImgPath) && !QFileInfo::exists(e.thumbImgPath); };
    // Leaves the form without sending and lets its teardown and deferred deletes finish.
    const auto leave = [this](ComplainsViewController *form) {
        form->BackHome();
        Animator::finishAll();
        flushDeletes();
    };

    // Taken out of the strip: that picture's two copies go, the others stay.
    ComplainsViewController *form = openForm();
    const Entry first = take(form);
    const Entry second = take(form);
    ASSERT_TRUE(onDisk(first));
    ASSERT_TRUE(onDisk(second));
    // Deleting the first thumbnail removes only its two files.
    form->btnDeleteTap(0);
    EXPECT_TRUE(gone(first));
    EXPECT_TRUE(onDisk(second));
    // Left without sending: the rest go as well.
    leave(form);
    EXPECT_TRUE(gone(second));

    // A stored tip-off reopened: its pictures stay, taken out of the strip or left.
    const QString a = uploadFile(QStringLiteral("21.jpeg"), encoded(picture(90, 80), "JPEG"));
    const QString b = uploadFile(QStringLiteral("22.jpeg"), encoded(picture(90, 80, Qt::red), "JPEG"));
    // A small copy exists for 21 only, to show that an extra small file also survives.
    uploadFile(QStringLiteral("small_21.jpeg"), encoded(picture(40, 30), "JPEG"));
    auto *reopened = new ComplainsViewController;
    reopened->setContribution(store(QStringLiteral("C-7"), QStringLiteral("路灯不亮"), {a, b}));
    openForm(reopened);
    ASSERT_EQ(reopened->selectedImages().size(), 2);
    // Deleting a reopened tip-off's picture and then leaving removes none of its files, including
    // that small copy.
    reopened->btnDeleteTap(0);
    leave(reopened);
    for (const QString &name : {a, b, QStringLiteral("small_21.jpeg")})
        EXPECT_TRUE(QFileInfo::exists(folder() + u'/' + name)) << name.toStdString();

    // Sent: the stored tip-off names its pictures while they go up and after the form closed.
    fillLookups();
    form = openForm();
    const Entry sent = take(form);
    fillForm(form);
    form->ComplainsSubmit();
    // Advancing the clock by kNoticeMs lets the form's notice run out, so the form closes.
    clock.advance(ComplainsViewController::kNoticeMs);
    Animator::finishAll();
    Dispatch::drain();
    flushDeletes();
    // The form is no longer on top, yet the sent picture's files remain on disk.
    EXPECT_NE(top(), form);
    EXPECT_TRUE(onDisk(sent));
}

TEST_F(ComplainsFormTest, CheckMessagesShowAsLightTextOnTheDarkBox)
{
    ComplainsViewController *form = openForm();
    // The window is shown so the screenshot contains real pixels.
    shownWindow();
    form->ComplainsSubmit(); // nothing typed
    const QList<HudOverlay *> shown = HudOverlay::overlaysOn(form->view());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->text(), QStringLiteral("主题不能少于3个字符"));
    auto *label = shown.first()->findChild<QLabel *>();
    ASSERT_TRUE(label);
    const QImage shot = shoot(QStringLiteral("complains_form_check_message.png"));
    // The label's rectangle in window coordinates, so its pixels can be read from the screenshot.
    const QRect area(label->mapTo(form->view()->window(), QPoint(0, 0)), label->size());
    int light = 0, total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++total)
            light += qGray(shot.pixel(x, y)) > 160;
    ASSERT_GT(total, 0);
    // White glyphs cover a part of the box; the rest is the box's dark ground.
    EXPECT_LT(double(light) / total, 0.5) << light << " of " << total << " pixels are light";
}

// Closing a stored tip-off's photo browser gives the focus back to where it was: to no field when
// none had it (no keyboard comes up), to the field being typed in without selecting its text.
TEST_F(ComplainsFormTest, ClosingThePhotoBrowserGivesTheFocusBack)
{
    const QString a = uploadFile(QStringLiteral("31.jpeg"), encoded(picture(90, 80), "JPEG"));
    auto *form = new ComplainsViewController;
    form->setContribution(store(QStringLiteral("C-9"), QStringLiteral("路灯不亮"), {a}));
    openForm(form);
    activeWindow();
    // The keyboard is created before the loop, so its visibility can be read in both passes.
    Keyboard::instance();

    // The first pass has no field focused; the second focuses the phone field with a mouse focus
    // reason.
    for (QLineEdit *typing : {static_cast<QLineEdit *>(nullptr), form->phoneTextView()}) {
        SCOPED_TRACE(typing ? "typing the telephone" : "no field focused");
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        if (typing)
            typing->setFocus(Qt::MouseFocusReason);
        Animator::finishAll();
        // Recorded here so the check after closing compares against the state before the browser
        // opened.
        const bool keyboardUp = Keyboard::instance().isVisible();

        // A tap on thumbnail 0 opens the photo browser.
        form->gesTap(0);
        Animator::finishAll();
        ASSERT_EQ(PhotoBrowser::visibleBrowsers().size(), 1);
        // Escape closes the browser.
        QTest::keyClick(PhotoBrowser::visibleBrowsers().first(), Qt::Key_Escape);
        Animator::finishAll();
        flushDeletes();
        EXPECT_TRUE(PhotoBrowser::visibleBrowsers().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), typing);
        for (QLineEdit *field : {form->subjectTextView(), form->usernameTextView(), form->phoneTextView()})
            EXPECT_FALSE(field->hasSelectedText());
        EXPECT_EQ(Keyboard::instance().isVisible(), keyboardUp);
    }
}

namespace {

// The real photo library's picker, at the small and the large phone's size.
class ComplainsAlbumTest : public PhoneSized<ComplainsTest>
{
protected:
    void SetUp() override
    {
        PhoneSized::SetUp();
        // Points the pictures folder at the temporary library, so the picker lists only the test's
        // files.
        AppConfig::instance().setValue(QStringLiteral("PICTURES_DIR"), library.path());
        // Clearing the current media picker makes the form open the real photo library picker.
        MediaPicker::setCurrent(nullptr);
    }
    // The album picker of the form, opened through its picture source sheet.
    PhotoLibraryPicker *openAlbum(ComplainsViewController *form)
    {
        form->addImageAction();
        auto *sheet = AppWindow::instance()->findChild<ActionSheet *>();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // pointer. The null return lets the caller's ASSERT stop the test.
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        sheet->dismissWithClickedButtonIndex(1); // 相册
        // Moves the clock past the sheet's slide and the panel's slide, so both have finished
        // before the picker is looked up.
        clock.advance(ActionSheet::SlideMs + ModalPanel::SlideMs);
        flushDeletes();
        Dispatch::drain(); // the thumbnails
        QCoreApplication::processEvents();
        return AppWindow::instance()->findChild<PhotoLibraryPicker *>();
    }

    // Holds the picture files the picker lists; it is removed with the fixture.
    QTemporaryDir library;
};

}

// After "完成" the album picker stays open under "正在处理..." until its batch is written; then
// the picker goes and the strip shows the batch. Cancelled, it goes at once.
TEST_P(ComplainsAlbumTest, ThePickerStaysOpenUnderItsProgressUntilTheBatchIsDone)
{
    // Three distinct colours, so each library picture differs.
    const QColor colours[] = {QColor(40, 110, 180), QColor(200, 120, 40), QColor(60, 160, 90)};
    for (int i = 0; i < 3; ++i) {
        QFile f(library.filePath(QStringLiteral("%1.jpg").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encoded(picture(640, 480, colours[i]), "JPEG"));
    }
    ComplainsViewController *form = openForm();
    // The screen width as text, used in the screenshot names.
    const QString size = QStringLiteral("%1").arg(GetParam().width());

    QPointer<PhotoLibraryPicker> picker = openAlbum(form);
    ASSERT_TRUE(picker);
    // Selects the first and third pictures.
    picker->toggle(0);
    picker->toggle(2);
    picker->doneButton()->click();
    ASSERT_TRUE(picker);
    // Right after "完成", the picker is neither dismissing nor hidden.
    EXPECT_FALSE(picker->isDismissing());
    EXPECT_TRUE(picker->isVisible());
    ComplainsProgress *progress = ComplainsProgress::on(picker);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->text(), QStringLiteral("正在处理..."));
    // The progress overlay covers the whole picker.
    EXPECT_EQ(progress->geometry(), picker->rect());
    // There are no thumbnails yet, because the writes have not run.
    EXPECT_TRUE(form->thumbnailContainers().isEmpty());
    shoot(QStringLiteral("complains-album-processing-%1.png").arg(size));

    // The background writes and their completion run here.
    Dispatch::drain();
    QCoreApplication::processEvents();
    ASSERT_TRUE(picker);
    // Only now does the picker start dismissing, with both thumbnails already in the strip.
    EXPECT_TRUE(picker->isDismissing());
    EXPECT_EQ(form->thumbnailContainers().size(), 2);
    clock.advance(ModalPanel::SlideMs);
    flushDeletes();
    // The QPointer becomes null once the picker is deleted after its slide.
    EXPECT_FALSE(picker);
    // No field had the focus before the album: none has it after, and no keyboard comes up.
    EXPECT_TRUE(focusIsFree());
    EXPECT_FALSE(Keyboard::instance().isVisible());
    shoot(QStringLiteral("complains-album-done-%1.png").arg(size));

    picker = openAlbum(form);
    ASSERT_TRUE(picker);
    picker->toggle(1);
    // Cancel starts dismissing at once without any progress overlay, and the strip keeps its two
    // thumbnails.
    picker->cancel();
    EXPECT_TRUE(picker->isDismissing());
    EXPECT_FALSE(ComplainsProgress::on(picker));
    clock.advance(ModalPanel::SlideMs);
    flushDeletes();
    EXPECT_FALSE(picker);
    EXPECT_EQ(form->thumbnailContainers().size(), 2);
}

// Runs every test in the suite at the small and the large screen size, naming each instance by its
// width.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, ComplainsAlbumTest, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) { return std::to_string(info.param.width()); });
