/*
 * Builds the fixture for the tip-off form tests. SetUp resets the config, starts the server,
 * installs the fixture's FakeMediaPicker as the current picker and checks the picture cache
 * folder. TearDown dismisses any visible alert, drains queued work and unhooks the picker before
 * the base teardown. openForm launches to the main screen once per test, waits out the first-run
 * hint, then pushes the form onto the root navigation controller. The static helpers write picture
 * files into the upload folder, build images and their encoded bytes, store a tip-off with its
 * file tasks, and fill the form so every check passes. zorvRequests picks the board requests whose
 * act is "zorv" and whose op matches.
 */
#pragma once
// The older tip-off form's fixture: the whole shell on the manual clock, a fresh data folder,
// the stand-in server behind the board addresses and a fake camera and photo library.

#include "DBHelper/DBUtils.h"
#include "home/HomeViewController.h"
#include "participation/ChuanshuList.h"
#include "participation/ComplainsPictureFiles.h"
#include "participation/ComplainsSender.h"
#include "participation/ComplainsStore.h"
#include "participation/ComplainsViewController.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"
#include "support/AppTest.h"
#include "ui/HudOverlay.h"
#include "utils/FileExistUtil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

class ComplainsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The config is reset on every test, so values one test stores do not carry into the next.
        AppConfig::instance().reset();
        startServer();
        // Camera and library requests from the form reach this fixture's own picker. TearDown sets
        // the picker back to null because the member is destroyed with the fixture.
        MediaPicker::setCurrent(&media);
        FileExistUtil::checkComplainsImageCache();
    }
    void TearDown() override
    {
        // Alerts are dismissed with their first button before Dispatch::drain, so any work their
        // handlers queue still runs inside this test.
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
        Dispatch::drain();
        MediaPicker::setCurrent(nullptr);
        AppTest::TearDown();
    }

    // The form pushed over the main screen, as the developer entry and the older topic page do.
    ComplainsViewController *openForm(ComplainsViewController *form = new ComplainsViewController)
    {
        // The shell is launched only once per test; a second openForm pushes onto the same root
        // navigation stack.
        if (!launched) {
            launchToMainScreen();
            clock.advance(HomeViewController::HintMs); // the first-run hint goes
            launched = true;
        }
        // The push is not animated, so the form is the top controller at once. processEvents then
        // runs the queued events before the caller reads the form.
        rootNav()->pushViewController(form, false);
        QCoreApplication::processEvents();
        return form;
    }
    ViewController *top() const { return rootNav()->topViewController(); }

    static QString folder() { return ComplainsPictureFiles::uploadFolder(); }

    // A picture file in the upload folder holding `bytes`; its stored name.
    static QString uploadFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder() + u'/' + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return name;
    }
    static QByteArray bytesOf(qsizetype size, char fill)
    {
        QByteArray b(size, fill);
        return b;
    }
    static QByteArray encoded(const QImage &image, const char *format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // If Qt has no writer for `format`, save fails and the returned bytes stay empty.
        image.save(&buffer, format);
        return bytes;
    }
    static QImage picture(int w, int h, QColor colour = QColor(30, 120, 200))
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    // A stored tip-off with one file task per name.
    static Contribution store(const QString &cId, const QString &title, const QStringList &files,
                              const QString &state = QStringLiteral("0"))
    {
        Contribution c;
        c.cId = cId;
        c.title = title;
        c.content = QStringLiteral("路灯坏了很久，晚上经过非常危险。");
        // With no files the type is "text", and with any file it is "image". Every task starts at
        // uploadstate "0", whatever `state` the tip-off itself is given.
        c.type = files.isEmpty() ? QStringLiteral("text") : QStringLiteral("image");
        c.contributionName = QStringLiteral("林晓");
        c.contributionPhone = QStringLiteral("13812345678");
        c.uploadState = state;
        QList<ContributionTask> tasks;
        for (const QString &file : files) {
            ContributionTask t;
            t.cid = cId;
            t.filepath = file;
            t.filetype = QStringLiteral("image");
            t.uploadstate = QStringLiteral("0");
            tasks << t;
        }
        // The tip-off and its tasks are saved in one call and share the same cId.
        ComplainsStore::saveContributionAndTask(c, tasks);
        return c;
    }

    // The lookups the pickers fill, as the form's category and area lists leave them.
    void fillLookups()
    {
        // An ASSERT in a void helper only returns from this helper. A caller that must stop on
        // failure has to check HasFatalFailure itself.
        ASSERT_FALSE(ComplainsSender::fetchNames(true).isEmpty());
        ASSERT_FALSE(ComplainsSender::fetchNames(false).isEmpty());
    }
    static ComplainsSender::Snapshot snapshotFor(const QString &cId)
    {
        // Holds the same subject, content, name, phone, category and area that fillForm enters, so
        // a snapshot taken from a filled form can be compared with this one.
        return {cId, QStringLiteral("桥下积水"), QStringLiteral("雨后桥洞积水半米深，车辆无法通行。"),
                QStringLiteral("林晓"), QStringLiteral("13812345678"), QStringLiteral("交通出行"),
                QStringLiteral("苇州")};
    }
    // Fills the form so that every check passes.
    static void fillForm(ComplainsViewController *form)
    {
        form->subjectTextView()->setText(QStringLiteral("桥下积水"));
        form->contentTextView()->setPlainText(QStringLiteral("雨后桥洞积水半米深，车辆无法通行。"));
        form->usernameTextView()->setText(QStringLiteral("林晓"));
        form->phoneTextView()->setText(QStringLiteral("13812345678"));
        // Picker 1 takes the category and picker 2 the area, matching the last two snapshot
        // fields.
        form->setPicked(1, QStringLiteral("交通出行"));
        form->setPicked(2, QStringLiteral("苇州"));
    }
    static QStringList hudTexts(QWidget *view)
    {
        QStringList out;
        for (HudOverlay *o : HudOverlay::overlaysOn(view))
            out << o->text();
        return out;
    }
    std::vector<RecordedRequest> zorvRequests(const QString &op) const
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest &r : server->requestsTo(QString::fromLatin1(StandInServer::kBoardScript))) {
            // act and op are read from the form body first and from the query string otherwise, so
            // POST and GET calls both match.
            const QString act = r.form.value(QStringLiteral("act"), r.queryItems.value(QStringLiteral("act")));
            const QString o = r.form.value(QStringLiteral("op"), r.queryItems.value(QStringLiteral("op")));
            if (act == QLatin1String("zorv") && o == op)
                out.push_back(r);
        }
        return out;
    }

    FakeMediaPicker media;
    bool launched = false;
};
