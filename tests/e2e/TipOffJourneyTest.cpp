// A reader sends a picture tip-off from the older tip-off form, reached through the developer
// entry, finds it sent in the transfer list and reopens it to look at its pictures as the server
// stored them.
#include "participation/ComplainsNamePicker.h"
#include "participation/ComplainsTest.h"
#include "participation/ShangchuanCell.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/DeveloperEntry.h"
#include "support/PhoneSized.h"

#include <QJsonArray>
#include <QJsonObject>

// Runs the journey once for each phone size the suite is instantiated with. GetParam() is that
// size, and its width tags every screenshot so the two runs keep separate files.
class TipOffJourneyTest : public PhoneSized<ComplainsTest>
{
protected:
    // Builds the screenshot file name from the given name and the current width. For example,
    // shot("x") on a screen 375 wide gives "x-375.png".
    QString shot(const char *name) const { return QStringLiteral("%1-%2.png").arg(QLatin1String(name)).arg(GetParam().width()); }
    // Opens the form by class name through the developer entry and finishes the push animation so
    // the form is on top. Returns null when the top screen is of another kind; the EXPECT only
    // records a failure, so the caller's ASSERT on the result is what stops the test.
    ComplainsViewController *openThroughEntry()
    {
        EXPECT_TRUE(DeveloperEntry::openNow(QStringLiteral("ComplainsViewController")));
        Animator::finishAll();
        return qobject_cast<ComplainsViewController *>(top());
    }
    // Opens the category picker when category is true, else the area picker, then chooses the row
    // and confirms. The drain lets the queued work that makes the picker run before picker() is
    // checked. A failed ASSERT here only returns from pick, so the caller's title checks fail next
    // rather than the test crashing.
    void pick(ComplainsViewController *form, bool category, int row)
    {
        category ? form->SelectCategory() : form->SelectArea();
        Dispatch::drain();
        ASSERT_TRUE(form->picker());
        form->picker()->choose(row);
        form->picker()->confirm();
    }
};

TEST_P(TipOffJourneyTest, PictureTipOffIsSentAndListedAsSent)
{
    launchToMainScreen();
    clock.advance(HomeViewController::HintMs);
    // An unknown class name must give false, so a true from openThroughEntry below means the name
    // was really looked up.
    EXPECT_FALSE(DeveloperEntry::openNow(QStringLiteral("NoSuchScreen")));
    ComplainsViewController *form = openThroughEntry();
    ASSERT_TRUE(form);

    form->subjectTextView()->setText(QStringLiteral("桥洞积水"));
    form->contentTextView()->setPlainText(QStringLiteral("雨后桥洞积水半米深，车辆无法通行，请尽快处理。"));
    form->usernameTextView()->setText(QStringLiteral("林晓"));
    form->phoneTextView()->setText(QStringLiteral("13812345678"));
    pick(form, true, 1);  // 交通出行
    pick(form, false, 2); // 苇州
    EXPECT_EQ(form->categoryBtn()->title(), QStringLiteral("交通出行"));
    EXPECT_EQ(form->areaBtn()->title(), QStringLiteral("苇州"));

    // Two flat-coloured JPEG files go in the test's data folder. Their colours are checked again
    // at the end, after the pictures went through the server and back.
    const QString album = data->path() + QStringLiteral("/album");
    QDir().mkpath(album);
    QList<PhotoAsset> photos;
    const QColor colours[] = {QColor(40, 110, 180), QColor(200, 120, 40)};
    for (int i = 0; i < 2; ++i) {
        QFile f(album + QStringLiteral("/%1.jpg").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(encoded(picture(640, 480, colours[i]), "JPEG"));
        photos.append({f.fileName()});
    }
    form->addImageAction();
    AppWindow::instance()->findChild<ActionSheet *>()->dismissWithClickedButtonIndex(1);
    Animator::finishAll();
    ASSERT_TRUE(media.pendingPhotos);
    media.pendingPhotos(photos);
    Dispatch::drain();
    flushDeletes();
    // One thumbnail for each picked photo.
    ASSERT_EQ(form->thumbnailContainers().size(), 2);
    shoot(shot("complains_form_filled"));

    form->ComplainsSubmit();
    // Right after the submit, before the queue drains, only the sending notice is shown. Draining
    // lets the upload finish, and the submitted notice then appears on the window.
    EXPECT_EQ(hudTexts(form->view()), QStringList{ComplainsViewController::SendingText});
    Dispatch::drain();
    EXPECT_TRUE(hudTexts(AppWindow::instance()).contains(ComplainsViewController::SubmittedText));
    const QJsonArray sent = server->content().state(QStringLiteral("older_tipoffs")).toArray();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("12"));
    EXPECT_EQ(sent.at(0).toObject().value(QStringLiteral("category")).toString(), QStringLiteral("3"));
    EXPECT_EQ(sent.at(0).toObject().value(QStringLiteral("imgs")).toArray().size(), 2);
    // Once the notice time has passed, the form leaves the top, so the next openThroughEntry gives
    // a fresh form.
    clock.advance(ComplainsViewController::kNoticeMs);
    Animator::finishAll();
    flushDeletes();
    EXPECT_NE(qobject_cast<ComplainsViewController *>(top()), form);

    // A new form's list button shows the stored tip-off as sent.
    ComplainsViewController *again = openThroughEntry();
    ASSERT_TRUE(again);
    again->listBtn()->click();
    Animator::finishAll();
    auto *list = qobject_cast<ChuanshuList *>(top());
    ASSERT_TRUE(list);
    // Lets the table lay out its cells before they are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(list->tableViews()->visibleCells().size(), 1);
    auto *row = qobject_cast<ShangchuanCell *>(list->tableViews()->visibleCells().first());
    EXPECT_EQ(row->lbTitle()->text(), QStringLiteral("桥洞积水"));
    EXPECT_EQ(row->lbId()->text(), QStringLiteral("图片投诉"));
    EXPECT_EQ(row->lbZT()->text(), ChuanshuList::SentText);
    EXPECT_EQ(row->lbFile()->text(), QStringLiteral("图片 2/2"));
    // The kind, the picture count and the state each show whole in a place of their own.
    const QList<Label *> line{row->lbId(), row->lbFile(), row->lbZT()};
    // Each pair of labels is compared once, with j starting at i+1, so three labels give three
    // overlap checks.
    for (qsizetype i = 0; i < line.size(); ++i) {
        SCOPED_TRACE(line[i]->text().toStdString());
        EXPECT_EQ(line[i]->shownText(), line[i]->text());
        // The text's width must fit the label's content width, and shownText equal to text means
        // nothing was cut short.
        EXPECT_LE(line[i]->fontMetrics().horizontalAdvance(line[i]->text()), line[i]->contentsRect().width());
        for (qsizetype j = i + 1; j < line.size(); ++j)
            EXPECT_FALSE(line[i]->geometry().intersects(line[j]->geometry())) << line[j]->text().toStdString();
    }
    shoot(shot("complains_transfer_list_sent"));

    // Reopened, its photo browser shows the pictures the server stored, not placeholders.
    list->didSelectRow(list->tableViews(), {0, 0});
    Animator::finishAll();
    auto *stored = qobject_cast<ComplainsViewController *>(top());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->imageViews().size(), 2);
    // Tapping the first picture opens the photo browser, and settleWithPictures lets the downloads
    // finish so the views hold real pixels.
    stored->gesTap(0);
    settleWithPictures();
    Animator::finishAll();
    ASSERT_EQ(PhotoBrowser::visibleBrowsers().size(), 1);
    for (int i = 0; i < 2; ++i) {
        const ImageView *view = stored->imageViews()[i];
        EXPECT_TRUE(view->imageUrl().startsWith(server->baseUrl() + QStringLiteral("/uploadfile/"))) << view->imageUrl().toStdString();
        const QImage shown = view->image().toImage();
        ASSERT_FALSE(shown.isNull()) << i;
        // The stored picture's own colour, which no placeholder has.
        const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        // The three channel differences added together must stay under 40, which leaves room for
        // JPEG loss. For example, a middle pixel of (42,108,183) against (40,110,180) sums to 7.
        EXPECT_LT(std::abs(middle.red() - colours[i].red()) + std::abs(middle.green() - colours[i].green())
                      + std::abs(middle.blue() - colours[i].blue()), 40)
            << i << " " << middle.name().toStdString();
    }
    shoot(shot("complains_reopened_photo_browser"));
    PhotoBrowser::visibleBrowsers().first()->dismiss();
    Animator::finishAll();
}

// Each test runs at Screen::Small and at Screen::Large. The name generator makes "W" plus the
// width, so the two runs get distinct names.
INSTANTIATE_TEST_SUITE_P(NarrowAndWide, TipOffJourneyTest, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });
