// Sending a stored tip-off: pieces, piece replies, the submission and the two routes.
#include "participation/ComplainsTest.h"
#include "platform/core/Preferences.h"
#include "server/UploadStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <atomic>

// Fixture for the sending tests; its helpers store tip-offs and their picture tasks, which the
// tests hand to ComplainsSender, and they read back the server's recorded requests.
class ComplainsSendTest : public ComplainsTest
{
protected:
    // Builds a single unsent task (uploadstate "0") for one file, as ComplainsSender::upLoading
    // takes it.
    static ContributionTask taskFor(const QString &name)
    {
        ContributionTask t;
        // A name starting with '/' is kept as it is, so tests can point at files outside the
        // upload folder; any other name is joined under folder(), e.g. "a.jpeg" becomes folder() +
        // "/a.jpeg".
        t.filepath = name.startsWith(u'/') ? name : folder() + u'/' + name;
        t.uploadstate = QStringLiteral("0");
        return t;
    }
    // Stores a picture tip-off whose files hold `contents`; its cId.
    QString storePictures(const QString &cId, const QList<QByteArray> &contents)
    {
        QStringList names;
        // Each file name joins a number from the cId's hash with the index i (…0.jpeg, …1.jpeg,
        // …), so a tip-off's files get names apart from each other.
        for (int i = 0; i < contents.size(); ++i)
            names << uploadFile(QStringLiteral("%1%2.jpeg").arg(qHash(cId) % 100000).arg(i), contents.at(i));
        // Every picture tip-off stored here shares one title; only the cId and the files differ.
        store(cId, QStringLiteral("桥下积水"), names);
        return cId;
    }
};

// The upload name is the time as yyyyMMddhhmmss followed by the file name's digits: 2016-03-05
// 09:07:02 and "-1234567.jpeg" give "20160305090702" + "1234567".
TEST_F(ComplainsSendTest, UploadNameIsAFreshStampAndTheFilesDigits)
{
    const QDateTime when(QDate(2016, 3, 5), QTime(9, 7, 2));
    const QString first = ComplainsSender::uploadName(QStringLiteral("-1234567.jpeg"), when);
    EXPECT_EQ(first, QStringLiteral("201603050907021234567"));
    // The same second again still gives a name never handed out.
    const QString second = ComplainsSender::uploadName(QStringLiteral("-1234567.jpeg"), when);
    EXPECT_NE(second, first);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(second).hasMatch()) << second.toStdString();
}

// Each case gives the file size and the (start, length) of each piece expected on the wire.
TEST_F(ComplainsSendTest, FilesGoUpInPiecesOf102400Bytes)
{
    struct PieceCase { const char *what; qsizetype size; QList<std::pair<QString, qsizetype>> pieces; };
    // 102401 bytes split into a full piece at start 0 and a one-byte piece at start 102400; an
    // empty file sends no piece at all.
    const PieceCase cases[] = {
        {"exactly one piece", 102400, {{"0", 102400}}},
        {"one byte more", 102401, {{"0", 102400}, {"102400", 1}}},
        {"empty file", 0, {}},
    };
    for (const PieceCase &c : cases) {
        // Cleared on each pass so the counted "uppic" requests belong to this case alone.
        server->clearRequests();
        const QString name = uploadFile(QStringLiteral("%1.jpeg").arg(c.size), bytesOf(c.size, 'p'));
        const auto path = ComplainsSender::upLoading(taskFor(name));
        const auto pieces = zorvRequests(QStringLiteral("uppic"));
        ASSERT_EQ(pieces.size(), size_t(c.pieces.size())) << c.what;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].queryItems.value(QStringLiteral("start")), c.pieces.at(int(i)).first) << c.what;
            EXPECT_EQ(pieces[i].body.size(), c.pieces.at(int(i)).second) << c.what;
            EXPECT_EQ(pieces[i].queryItems.value(QStringLiteral("type")), QStringLiteral("1")) << c.what;
            EXPECT_EQ(pieces[i].headers.value(QStringLiteral("content-type")), QStringLiteral("application/octet-stream"));
        }
        // Only a non-empty file yields a stored path; the empty file ends with none.
        EXPECT_EQ(path.has_value(), c.size > 0) << c.what;
        // The pieces share one FileName, and the server's copy under that name must be as long as
        // the whole file.
        if (c.size > 0) // the server joined every piece under the one name
            EXPECT_EQ(UploadStore::file(server->content(), pieces.front().queryItems.value(QStringLiteral("FileName"))).size(),
                      c.size)
                << c.what;
    }
}

TEST_F(ComplainsSendTest, PieceRepliesGiveTheLastStoredPath)
{
    // Each case lists the server's reply to each piece, in order, and the path upLoading should
    // return, or none.
    struct ReplyCase { const char *what; QList<QByteArray> replies; std::optional<QString> path; };
    const ReplyCase cases[] = {
        {"numeric status", {R"({"status":1,"imgPath":"/u/a.jpeg"})"}, QStringLiteral("/u/a.jpeg")},
        {"text status", {R"({"status":"1","imgPath":"/u/b.jpeg"})"}, QStringLiteral("/u/b.jpeg")},
        {"two objects, comma-joined", {R"({"status":"0"},{"status":"1","imgPath":"/u/c.jpeg"})"}, QStringLiteral("/u/c.jpeg")},
        {"refused", {R"({"status":"0","imgPath":"/u/d.jpeg"})"}, std::nullopt},
        {"not JSON", {"<html>busy</html>"}, std::nullopt},
        {"last path wins", {R"({"status":"1","imgPath":"/u/e1.jpeg"})", R"({"status":"1","imgPath":"/u/e2.jpeg"})"},
         QStringLiteral("/u/e2.jpeg")},
        {"a later failed piece keeps the path", {R"({"status":"1","imgPath":"/u/f.jpeg"})", "oops"}, QStringLiteral("/u/f.jpeg")},
    };
    for (const ReplyCase &c : cases) {
        const QList<QByteArray> replies = c.replies;
        server->onBoardOp(QStringLiteral("zorv"), QStringLiteral("uppic"), [replies](const RecordedRequest &r) {
            // The piece index comes from its start offset: start 102400 gives piece 1.
            // replies.value returns an empty array for an index past the end.
            const int piece = int(r.queryItems.value(QStringLiteral("start")).toLongLong() / 102400);
            return StandInReply::raw(replies.value(piece), "text/html; charset=utf-8");
        });
        // A file of 102400 × (n − 1) + 5 bytes goes up in exactly n pieces, one per reply: with
        // two replies, 102405 bytes make a full piece and a 5-byte piece.
        const QString name = uploadFile(QStringLiteral("r%1.jpeg").arg(replies.size()), bytesOf(102400 * (replies.size() - 1) + 5, 'r'));
        EXPECT_EQ(ComplainsSender::upLoading(taskFor(name)), c.path) << c.what;
    }
}

// Neither an absolute path outside the upload folder nor a ".." path that climbs out of it is read
// or sent.
TEST_F(ComplainsSendTest, AFileOutsideTheUploadFolderIsNeverSent)
{
    QFile outside(data->path() + QStringLiteral("/private.jpeg"));
    outside.open(QIODevice::WriteOnly);
    outside.write("secret");
    outside.close();
    EXPECT_FALSE(ComplainsSender::upLoading(taskFor(outside.fileName())));
    EXPECT_FALSE(ComplainsSender::upLoading(taskFor(folder() + QStringLiteral("/../../private.jpeg"))));
    // No piece request reached the server for either file.
    EXPECT_TRUE(zorvRequests(QStringLiteral("uppic")).empty());
}

TEST_F(ComplainsSendTest, SecondPictureFailing)
{
    fillLookups();
    const QString cId = storePictures(QStringLiteral("CID-FAIL"), {bytesOf(300, 'a'), bytesOf(300, 'b'), bytesOf(300, 'c')});
    // The server is set to refuse one picture's content, here the second of the three files.
    UploadStore::refusePicture(server->content(), "bbb");
    EXPECT_EQ(ComplainsSender::uploadAction(snapshotFor(cId)), ComplainsSender::Outcome::UploadFailed);
    const QList<ContributionTask> tasks = ComplainsStore::tasksOf(cId);
    ASSERT_EQ(tasks.size(), 3);
    // After the refusal the other two pictures still go up and are marked "1", so one failure does
    // not stop the rest.
    const char *states[] = {"1", "0", "1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tasks.at(i).uploadstate, QString::fromLatin1(states[i])) << i;
        // Only the refused task lacks a server path; an empty value or the text "(null)" both
        // count as lacking.
        EXPECT_EQ(tasks.at(i).serverfileUrl.value_or(QString()).isEmpty() || tasks.at(i).serverfileUrl == u"(null)",
                  i == 1)
            << i;
    }
    // With a picture missing, the tip-off is not submitted and its row stays unsent ("0").
    EXPECT_TRUE(zorvRequests(QStringLiteral("addts")).empty());
    EXPECT_EQ(ComplainsStore::allContributions().first().uploadState, QStringLiteral("0"));
}

TEST_F(ComplainsSendTest, PictureRouteSubmitsEveryPathInOrderWithTheIdsCrossed)
{
    fillLookups();
    // The middle file is one byte over a piece, so it goes up in two pieces but still gives one
    // path.
    const QString cId = storePictures(QStringLiteral("CID-OK"), {bytesOf(10, '1'), bytesOf(102401, '2'), bytesOf(20, '3')});
    EXPECT_EQ(ComplainsSender::uploadAction(snapshotFor(cId)), ComplainsSender::Outcome::Sent);
    const auto submits = zorvRequests(QStringLiteral("addts"));
    ASSERT_EQ(submits.size(), size_t(1));
    const QMap<QString, QString> &form = submits.front().form;
    EXPECT_EQ(form.value(QStringLiteral("type")), QStringLiteral("12"));    // 交通出行, a category
    EXPECT_EQ(form.value(QStringLiteral("category")), QStringLiteral("3")); // 苇州, an area
    EXPECT_EQ(form.value(QStringLiteral("tname")), QStringLiteral("林晓"));
    EXPECT_EQ(form.value(QStringLiteral("memo")), QStringLiteral("13812345678"));
    // Three pictures fill img1 to img3; img4 and the listed fields must not be in the form.
    for (const char *absent : {"token", "version", "oauth_token", "img4"})
        EXPECT_FALSE(form.contains(QString::fromLatin1(absent))) << absent;
    const QList<ContributionTask> tasks = ComplainsStore::tasksOf(cId);
    // imgN carries the server path stored on the Nth task, so the order of the pictures is kept.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.value(QStringLiteral("img%1").arg(i + 1)), tasks.at(i).serverfileUrl) << i;
    EXPECT_EQ(ComplainsStore::allContributions().first().uploadState, QStringLiteral("1"));

    // Sent again (a retry of a stored tip-off): the stored paths count, nothing goes up twice.
    server->clearRequests();
    // A retry submits from the paths already stored on the tasks and sends no picture pieces.
    EXPECT_EQ(ComplainsSender::uploadAction(snapshotFor(cId)), ComplainsSender::Outcome::Sent);
    EXPECT_TRUE(zorvRequests(QStringLiteral("uppic")).empty());
}

// A reply is accepted only with statecode 1, as a number or as text, and message exactly
// "success"; a JSON array or a missing reply is refused.
TEST_F(ComplainsSendTest, OnlyStatecodeOneWithSuccessIsAccepted)
{
    struct AcceptCase { const char *what; QByteArray reply; bool accepted; };
    const AcceptCase cases[] = {
        {"number", R"({"statecode":1,"message":"success"})", true},
        {"text", R"({"statecode":"1","message":"success"})", true},
        {"other message", R"({"statecode":1,"message":"提交成功"})", false},
        {"refused", R"({"statecode":0,"message":"success"})", false},
        {"a list", R"([{"statecode":1,"message":"success"}])", false},
    };
    // Each reply is parsed into an array or an object value, so the array case reaches isAccepted
    // as an array.
    for (const AcceptCase &c : cases)
        EXPECT_EQ(ComplainsSender::isAccepted(QJsonDocument::fromJson(c.reply).isArray()
                                                  ? QJsonValue(QJsonDocument::fromJson(c.reply).array())
                                                  : QJsonValue(QJsonDocument::fromJson(c.reply).object())),
                  c.accepted)
            << c.what;
    EXPECT_FALSE(ComplainsSender::isAccepted(std::nullopt));
}

TEST_F(ComplainsSendTest, UnknownCategoryOrAreaIsNotSubmitted)
{
    fillLookups();
    ComplainsSender::Snapshot s = snapshotFor(QStringLiteral("CID-X"));
    // An area name absent from the lookups leaves no id to send, so submit stops with NoIds before
    // posting.
    s.areaName = QStringLiteral("不存在的地区");
    EXPECT_EQ(ComplainsSender::submit(s, {}), ComplainsSender::Outcome::NoIds);
    EXPECT_TRUE(zorvRequests(QStringLiteral("addts")).empty());
}

TEST_F(ComplainsSendTest, TextRouteRefusedStaysOpenAndSilentThenSendsAsOneRow)
{
    fillLookups();
    ComplainsViewController *form = openForm();
    fillForm(form);
    // A statecode of 1 with a message other than "success" counts as refused.
    server->onBoardOp(QStringLiteral("zorv"), QStringLiteral("addts"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", "审核中"}});
    });
    form->ComplainsSubmit();
    // The button stays disabled while the submission is in flight, so a second tap cannot send it
    // twice.
    EXPECT_FALSE(form->submitBtn()->isEnabled()); // one submission at a time
    Dispatch::drain();
    // On refusal the form stays on top, shows no message and keeps its text, so the user can send
    // again.
    EXPECT_EQ(top(), form);
    EXPECT_TRUE(hudTexts(form->view()).isEmpty());
    EXPECT_TRUE(form->submitBtn()->isEnabled());
    EXPECT_EQ(form->subjectTextView()->text(), QStringLiteral("桥下积水"));
    const QString cId = form->contributionId();
    // The contribution id is an upper-case UUID.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(cId).hasMatch()) << cId.toStdString();
    ASSERT_EQ(ComplainsStore::allContributions().size(), 1);
    // The refused tip-off is still stored, as a text tip-off not yet sent.
    EXPECT_EQ(ComplainsStore::allContributions().first().uploadState, QStringLiteral("0"));
    EXPECT_EQ(ComplainsStore::allContributions().first().type, QStringLiteral("text"));

    server->onBoardOp(QStringLiteral("zorv"), QStringLiteral("addts"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", "success"}});
    });
    form->subjectTextView()->setText(QStringLiteral("桥下积水严重"));
    form->ComplainsSubmit();
    Dispatch::drain();
    // The second submission reuses the same id and updates the one stored row in place, so no
    // second row appears.
    EXPECT_EQ(form->contributionId(), cId);
    const QList<Contribution> rows = ComplainsStore::allContributions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().cId, cId);
    EXPECT_EQ(rows.first().title, QStringLiteral("桥下积水严重"));
    EXPECT_EQ(rows.first().uploadState, QStringLiteral("1"));
    EXPECT_EQ(hudTexts(form->view()), QStringList{ComplainsViewController::SubmittedText});
    // A 2000 ms delay is scheduled after the "submitted" message, and the form leaves only once
    // the clock passes it.
    EXPECT_EQ(std::count(clock.scheduledDelays().begin(), clock.scheduledDelays().end(), 2000) > 0, true);
    clock.advance(2000);
    Animator::finishAll();
    EXPECT_NE(top(), form);
}

TEST_F(ComplainsSendTest, PictureRouteSaysSendingThenTellsTheOutcome)
{
    fillLookups();
    ComplainsViewController *form = openForm();
    fillForm(form);
    const ComplainsPictureFiles::Entry entry = ComplainsPictureFiles::writeCamera(picture(200, 150));
    form->selectComplete({entry});
    QFile written(entry.fullImgPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The camera file's exact bytes are refused, so the upload fails on the picture route.
    UploadStore::refusePicture(server->content(), written.readAll());
    form->ComplainsSubmit();
    // While sending, the Sending message is shown over the form's view before any network work
    // runs.
    EXPECT_EQ(hudTexts(form->view()), QStringList{ComplainsViewController::SendingText});
    Dispatch::drain();
    // Refused upload: told so over the window, never "submitted".
    const QStringList told = hudTexts(AppWindow::instance());
    EXPECT_TRUE(told.contains(ComplainsViewController::SendFailedText)) << told.join(u'|').toStdString();
    EXPECT_FALSE(told.contains(ComplainsViewController::SubmittedText));
    EXPECT_TRUE(zorvRequests(QStringLiteral("addts")).empty());
    clock.advance(2000);
    Animator::finishAll();
    EXPECT_NE(top(), form);
}

// The upload runs on the network thread while the main thread writes and reads the store, and
// every write must still be there.
TEST_F(ComplainsSendTest, WorkerAndMainThreadStoreCallsLoseNothing)
{
    fillLookups();
    QList<QByteArray> files;
    for (int i = 0; i < 6; ++i)
        files << bytesOf(2000 + i, char('a' + i));
    const QString cId = storePictures(QStringLiteral("CID-STRESS"), files);
    // Atomic because the network thread writes it; -1 means the upload has not finished.
    std::atomic<int> outcome{-1};
    Dispatch::network([&] { outcome = int(ComplainsSender::uploadAction(snapshotFor(cId))); });
    for (int i = 0; i < 40; ++i) {
        store(QStringLiteral("CID-MAIN-%1").arg(i), QStringLiteral("第%1条").arg(i), {QStringLiteral("m%1.jpeg").arg(i)});
        ComplainsStore::allContributions();
        ComplainsStore::tasksOf(cId);
    }
    Dispatch::drain();
    EXPECT_EQ(outcome.load(), int(ComplainsSender::Outcome::Sent));
    const QList<Contribution> rows = ComplainsStore::allContributions();
    // 41 rows: the 40 stored from the main thread plus the stress tip-off.
    EXPECT_EQ(rows.size(), 41);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(ComplainsStore::tasksOf(QStringLiteral("CID-MAIN-%1").arg(i)).size(), 1) << i;
    for (const ContributionTask &t : ComplainsStore::tasksOf(cId))
        EXPECT_EQ(t.uploadstate, QStringLiteral("1"));
    EXPECT_EQ(ComplainsStore::allContributions().first().uploadState, QStringLiteral("1"));
}
