/*
 * Drives the whole submission send of NetRequestUtils against a local test server, under a manual
 * scheduler and a key window so the status bar notice can be read at fixed points. A test encoder
 * turns each picture into 250000 bytes of one letter, so every upload attempt sends three pieces
 * whose first bytes tell which picture they carry, and attemptsOf groups the recorded requests by
 * that letter. send waits for one callback, drains dispatched work, then advances the clock to
 * capture the outcome notice. The tests check retry counts, distinct file names, stored paths in
 * the form, notice texts and styles, and skipped callbacks.
 */
#include "net/HttpTransport.h"
#include "net/NetRequestUtils.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Scheduler.h"
#include "server/DemoSwitches.h"
#include "server/UploadStore.h"
#include "support/TestSupport.h"
#include "utils/KeyWindow.h"
#include "utils/StatusBarNotice.h"
#include "utils/UserMgrInfo.h"

#include <QTest>
#include <QWidget>
#include "support/QtPrinters.h"

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

// Larger than two pieces, so every attempt sends exactly three requests, which the count of 33 =
// 11 attempts × 3 in the first test depends on.
constexpr qsizetype kEncodingSize = 250000; // three pieces: 102400 + 102400 + 45200

// Filled by send; completions and errors are counted apart so a doubled or crossed callback shows,
// and onMainThread is ANDed over every callback, so one call off the main thread makes it false.
struct Outcome
{
    int completions = 0;
    int errors = 0;
    bool onMainThread = true;
    QString sendingText; // the notice right after the send started
    QString outcomeText; // the notice once the outcome is up
    StatusBarNotice::Style outcomeStyle = StatusBarNotice::Style::Default;
    int calls() const { return completions + errors; }
};

class SubmissionSendTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        Scheduler::setCurrent(&clock);
        window.resize(375, 667);
        KeyWindow::setKeyWindow(&window);
    }
    void TearDown() override
    {
        // Time is advanced first so pending timers run while the key window and scheduler are
        // still set, then both are cleared in the reverse order of SetUp.
        clock.advance(5000);
        KeyWindow::setKeyWindow(nullptr);
        Scheduler::setCurrent(nullptr);
        ServerTest::TearDown();
    }

    // A complaint draft with fixed fields and `pictures` images; tests change type or tipOffType
    // to pick another kind of submission.
    static TipOffPtr complaint(int pictures)
    {
        TipOffPtr draft = TipOff::tipOffForSend();
        draft->type = QStringLiteral("1");
        draft->tipOffType = QStringLiteral("tipoff");
        draft->title = QStringLiteral("滨海路路灯不亮");
        draft->content = QStringLiteral("入夜后整条路一片漆黑。");
        draft->name = QStringLiteral("林晓");
        draft->mobile = QStringLiteral("13800001111");
        draft->address = QStringLiteral("汐城市滨海路");
        // Picture i is filled with red 'a' + i, which the test encoder turns into its bytes.
        for (int i = 0; i < pictures; ++i) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(QColor('a' + i, 0, 0));
            draft->pickerImages.append(PickerImage::pickerImageWithImage(image));
        }
        return draft;
    }

    // The encoding of picture `letter`: three pieces, every byte the letter.
    static QByteArray encoding(char letter) { return QByteArray(kEncodingSize, letter); }
    // The red channel of pixel (0,0) gives the letter, so picture 0 (red 97, 'a') encodes to
    // 250000 bytes of 'a'; attemptsOf relies on this to tell pictures apart.
    static QByteArray testEncoding(const QImage &image) { return encoding(char(qRed(image.pixel(0, 0)))); }

    // The names of the attempts that sent picture `letter`, in order.
    QStringList attemptsOf(char letter) const
    {
        // Only an attempt's first piece (start=0) is counted, matched by its first 16 bytes, so
        // each attempt contributes one name however many pieces it sent.
        QStringList names;
        for (const RecordedRequest &piece : pieces())
            if (piece.queryItems.value("start") == "0" && piece.body.startsWith(encoding(letter).left(16)))
                names << piece.queryItems.value("FileName");
        return names;
    }

    static void expectDistinct(const QStringList &names)
    {
        // indexOf returns the first match, so a name that was already used fails at its second
        // position.
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(names.indexOf(names[i]), i) << names[i].toStdString() << " is used twice";
    }

    // Each `img` path of the form, fetched from the stand-in, holds the picture of its place.
    void expectPathsHoldTheirPictures(const QMap<QString, QString> &form, const char *letters)
    {
        // The i-th letter is expected behind form field img(i+1): "ac" checks that img1 holds
        // picture 'a' and img2 holds 'c'.
        for (int i = 0; letters[i]; ++i) {
            const QString path = form.value(QStringLiteral("img%1").arg(i + 1));
            HttpRequest request;
            request.url = server().baseUrl() + path;
            request.method = "GET";
            request.kind = HttpRequest::Kind::Picture;
            const HttpResponse stored = HttpTransport::perform(request);
            EXPECT_EQ(stored.status, 200) << path.toStdString();
            // On failure the stored body's first byte, or '-' when empty, shows which picture the
            // path really holds.
            EXPECT_TRUE(stored.body == encoding(letters[i]))
                << "img" << i + 1 << " " << path.toStdString() << " holds picture "
                << (stored.body.isEmpty() ? '-' : stored.body.front()) << ", not " << letters[i];
        }
    }

    // Sends with an encoder that gives each picture bytes of its own (three pieces), waits for
    // the one callback, lets anything stray arrive, and lets the outcome notice come up.
    Outcome send(const TipOffPtr &draft, QObject *context = nullptr)
    {
        Outcome outcome;
        NetRequestUtils net;
        net.jpegEncoder = [](const QImage &image, double) { return testEncoding(image); };
        // The callbacks capture outcome by reference; qWaitFor below processes events for up to 30
        // s until either has run.
        net.request_SendTipOff_WithObj(
            draft,
            [&] { ++outcome.completions; outcome.onMainThread &= Dispatch::isMainThread(); },
            [&] { ++outcome.errors; outcome.onMainThread &= Dispatch::isMainThread(); },
            context);
        // Read as soon as the call returns, so this is the notice shown when the send starts, or
        // empty when none is visible.
        outcome.sendingText = StatusBarNotice::isVisible() ? StatusBarNotice::text() : QString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.calls() > 0; }, 30000));
        // Work dispatched after the first callback runs here, so a stray second callback is
        // counted before the outcome is read.
        Dispatch::drain();
        clock.advance(500);
        outcome.outcomeText = StatusBarNotice::text();
        outcome.outcomeStyle = StatusBarNotice::style();
        // The clock moves on again after reading, so the next send in the same test starts from a
        // later time.
        clock.advance(2000);
        return outcome;
    }

    std::vector<RecordedRequest> pieces() const
    {
        std::vector<RecordedRequest> out;
        // Only op=uppic requests are picture pieces; form posts such as addts are left out.
        for (const RecordedRequest &r : m_server->requests())
            if (r.queryItems.value(QStringLiteral("op")) == QLatin1String("uppic"))
                out.push_back(r);
        return out;
    }

    ManualScheduler clock;
    QWidget window;
};

TEST_F(SubmissionSendTest, PictureRefusedEveryTimeIsTriedNineTimesAndTheComplaintStillGoesOut)
{
    // The stand-in refuses every piece of picture "b", whenever and under whatever name it comes.
    UploadStore::refusePicture(server().content(), encoding('b').left(16));
    const TipOffPtr draft = complaint(3);

    const Outcome outcome = send(draft);

    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.sendingText, "正在发送投诉");
    EXPECT_EQ(outcome.outcomeText, "投诉发送成功,上传成功数2,上传失败数1");
    EXPECT_EQ(UserMgrInfo::instance()->failureCount.load(), 0);

    const QStringList a = attemptsOf('a'), b = attemptsOf('b'), c = attemptsOf('c');
    EXPECT_EQ(a.size(), 1);
    // b is tried 9 times and a and c once each: 11 attempts in all.
    EXPECT_EQ(b.size(), 9);
    EXPECT_EQ(c.size(), 1);
    expectDistinct(a + b + c);

    // Every attempt sends all three pieces under its one name, in order.
    const auto sent = pieces();
    // 11 attempts × 3 pieces = 33; the loop below takes each attempt's three pieces as adjacent
    // records.
    ASSERT_EQ(sent.size(), 33u);
    const qsizetype sizes[] = {102400, 102400, 45200};
    for (size_t attempt = 0; attempt < 11; ++attempt) {
        const QString name = sent[attempt * 3].queryItems.value("FileName");
        EXPECT_TRUE(name.startsWith("qel_"));
        for (size_t k = 0; k < 3; ++k) {
            const RecordedRequest &piece = sent[attempt * 3 + k];
            EXPECT_EQ(piece.path, StandInServer::kBoardScript);
            // start is the byte offset of the piece: 0, 102400 and 204800.
            EXPECT_EQ(piece.queryItems.value("start"), QString::number(k * 102400));
            EXPECT_EQ(piece.queryItems.value("FileName"), name);
            EXPECT_EQ(piece.queryItems.value("act"), "qel");
            EXPECT_EQ(piece.queryItems.value("version"), "2");
            EXPECT_EQ(piece.queryItems.value("type"), "1");
            EXPECT_EQ(piece.queryItems.value("token"), "rudoMintGap");
            EXPECT_EQ(piece.headers.value("content-type"), "application/octet-stream");
            EXPECT_EQ(piece.body.size(), sizes[k]);
        }
    }

    const auto forms = server().requestsFor("addts");
    ASSERT_EQ(forms.size(), 1u);
    const auto &form = forms[0].form;
    // The given-up picture is left out of the form and later ones move up: c's path is img2 and
    // there is no img3.
    EXPECT_EQ(form.value("img1"), UploadStore::storedPath("tousu", a.value(0)));
    EXPECT_EQ(form.value("img2"), UploadStore::storedPath("tousu", c.value(0)));
    EXPECT_FALSE(form.contains("img3"));
    expectPathsHoldTheirPictures(form, "ac");
    // serverImages keeps the same paths in the same order; the next test shows a resend reusing
    // them.
    EXPECT_EQ(draft->serverImages, (QStringList{form.value("img1"), form.value("img2")}));

    // Upload states follow picture order: a and c uploaded, b failed.
    EXPECT_EQ(draft->pickerImages[0]->uploadState.load(), PickerImage::Uploaded);
    EXPECT_EQ(draft->pickerImages[1]->uploadState.load(), PickerImage::Failed);
    EXPECT_EQ(draft->pickerImages[2]->uploadState.load(), PickerImage::Uploaded);
}

TEST_F(SubmissionSendTest, ResendAfterARefusedFormCarriesEveryStoredPathAndRetriesTheGivenUpPicture)
{
    UploadStore::refusePicture(server().content(), encoding('b').left(16));
    // The next addts post is refused too, so the first send fails after its uploads have gone up.
    DemoSwitches::refuseNext(server().content(), "addts");
    const TipOffPtr draft = complaint(3);

    const Outcome first = send(draft);
    EXPECT_EQ(first.errors, 1);
    EXPECT_EQ(first.completions, 0);
    EXPECT_EQ(first.outcomeText, "投诉发送失败");
    // Every name the first send used, to check the retry's new name against.
    const QStringList firstNames = attemptsOf('a') + attemptsOf('b') + attemptsOf('c');

    UploadStore::refusePicture(server().content(), {});
    // The prefix is reset before this send, after which b's one further attempt is accepted.
    const Outcome second = send(draft);
    EXPECT_EQ(second.completions, 1);
    EXPECT_EQ(second.errors, 0);
    EXPECT_EQ(second.sendingText, "正在发送投诉");
    EXPECT_EQ(second.outcomeText, "投诉发送成功");

    // Only the given-up picture went up again, under a name of its own; the form names all
    // three in picture order, each path holding its own picture.
    EXPECT_EQ(attemptsOf('a').size(), 1);
    EXPECT_EQ(attemptsOf('c').size(), 1);
    const QStringList b = attemptsOf('b');
    // 9 refused attempts from the first send plus 1 from the second.
    ASSERT_EQ(b.size(), 10);
    expectDistinct(firstNames + QStringList{b.last()});
    const auto forms = server().requestsFor("addts");
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[1].form.value("img2"), UploadStore::storedPath("tousu", b.last()));
    expectPathsHoldTheirPictures(forms[1].form, "abc");
    for (const PickerImagePtr &picture : draft->pickerImages)
        EXPECT_EQ(picture->uploadState.load(), PickerImage::Uploaded);
}

TEST_F(SubmissionSendTest, PhotoPostGoesThroughTheContentScript)
{
    TipOffPtr draft = complaint(1);
    // Type 100 with tipOffType photograph takes the content script, its own upload action, folder
    // and post instead of the complaint path.
    draft->type = QStringLiteral("100");
    draft->tipOffType = QStringLiteral("photograph");
    draft->columns = QStringLiteral("32");

    const Outcome outcome = send(draft);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.sendingText, "正在发送岑影");
    EXPECT_EQ(outcome.outcomeText, "发送成功");

    const auto sent = pieces();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].path, StandInServer::kContentScript);
    EXPECT_EQ(sent[0].queryItems.value("action"), "set_cenying_upload");
    EXPECT_EQ(sent[0].queryItems.value("version"), "3.9");
    const auto posts = server().requestsFor("set_info_cenying");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].form.value("classid"), "32");
    EXPECT_EQ(posts[0].form.value("img1"), UploadStore::storedPath("cenying", sent[0].queryItems.value("FileName")));

    // Refused: the kind's failure text and the error callback; the server's message is not shown.
    DemoSwitches::refuseNext(server().content(), "set_info_cenying");
    const Outcome refused = send(draft);
    EXPECT_EQ(refused.errors, 1);
    EXPECT_EQ(refused.outcomeText, "岑影发送失败");

    // With no pictures no piece is sent and the post carries no img1.
    draft->pickerImages.clear();
    const Outcome bare = send(draft);
    EXPECT_EQ(bare.completions, 1);
    EXPECT_EQ(bare.outcomeText, "岑影发送成功");
    EXPECT_FALSE(server().requestsFor("set_info_cenying").back().form.contains("img1"));
}

TEST_F(SubmissionSendTest, AFailedSendIsToldInTheErrorStyleNeverInTheSuccessOne)
{
    using Style = StatusBarNotice::Style;
    // One row per kind and outcome: the draft's type fields, the post to refuse when refused is
    // set, and the notice text and style expected.
    struct Case {
        const char *what;
        const char *type, *tipOffType, *post;
        bool refused;
        const char *text;
        Style style;
    };
    const Case cases[] = {
        {"complaint refused", "1", "tipoff", "addts", true, "投诉发送失败", Style::Error},
        {"complaint sent", "1", "tipoff", "addts", false, "投诉发送成功", Style::Success},
        {"photo post refused", "100", "photograph", "set_info_cenying", true, "岑影发送失败", Style::Error},
        {"photo post sent", "100", "photograph", "set_info_cenying", false, "岑影发送成功", Style::Success},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TipOffPtr draft = complaint(0);
        draft->type = QString::fromLatin1(c.type);
        draft->tipOffType = QString::fromLatin1(c.tipOffType);
        if (c.refused)
            DemoSwitches::refuseNext(server().content(), c.post);
        const Outcome outcome = send(draft);
        EXPECT_EQ(outcome.outcomeText, QString::fromUtf8(c.text));
        EXPECT_EQ(int(outcome.outcomeStyle), int(c.style));
    }
}

TEST_F(SubmissionSendTest, NoReplyFailsAndAGoneCallerGetsNoCallback)
{
    TipOffPtr draft = complaint(0);
    // Type 2 is a kind with its own sending and failure texts, checked below.
    draft->type = QStringLiteral("2");
    // With the server stopped there is no reply at all, and the send fails as a refusal does.
    server().stop();
    const Outcome outcome = send(draft);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(outcome.sendingText, "正在发送咨询");
    EXPECT_EQ(outcome.outcomeText, "咨询发送失败");

    // The outcome is still shown when the screen that sent is gone; its callbacks are skipped.
    auto screen = std::make_unique<QObject>();
    int calls = 0;
    NetRequestUtils net;
    net.request_SendTipOff_WithObj(draft, [&] { ++calls; }, [&] { ++calls; }, screen.get());
    // The context is destroyed before draining and advancing, so neither callback may run, yet the
    // failure notice still shows.
    screen.reset();
    Dispatch::drain();
    clock.advance(500);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(StatusBarNotice::text(), "咨询发送失败");
}

TEST_F(SubmissionSendTest, FileNameIsPercentEncodedInTheQuery)
{
    // The file name starts with the telephone from UserInfo.plist: '+', space and '&' must appear
    // in the raw query as %2B, %20 and %26, while the decoded item reads back as written.
    Preferences::instance().setString(QStringLiteral("Nick"), QStringLiteral("林晓"));
    PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")),
                        {{"UserName", "林晓"}, {"telephone", "+86 138&1"}});
    TipOff draft;
    draft.type = QStringLiteral("1");
    NetRequestUtils net;
    // Ten bytes fit in one piece, so exactly one request with start=0 is sent.
    net.jpegEncoder = [](const QImage &, double) { return QByteArray(10, 'j'); };
    ASSERT_TRUE(net.uploadImage(QImage(2, 2, QImage::Format_RGB32), QString(), QStringLiteral("image"), draft));
    const auto sent = pieces();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].query.contains("FileName=%2B86%20138%261_"));
    EXPECT_TRUE(sent[0].queryItems.value("FileName").startsWith("+86 138&1_"));
    EXPECT_EQ(sent[0].queryItems.value("start"), "0");
}

TEST_F(SubmissionSendTest, EmptyEncodingIsAFailedAttemptWithoutARequest)
{
    TipOff draft;
    draft.type = QStringLiteral("1");
    NetRequestUtils net;
    int encodings = 0;
    // An empty encoding is retried 9 times, as many as a refused picture, without any request
    // reaching the server.
    net.jpegEncoder = [&](const QImage &, double) { ++encodings; return QByteArray(); };
    EXPECT_FALSE(net.uploadImage(QImage(), QString(), QStringLiteral("image"), draft));
    EXPECT_EQ(encodings, 9);
    EXPECT_TRUE(server().requests().empty());
    // exchange(0) reads the single failure and also resets the shared counter for later tests.
    EXPECT_EQ(UserMgrInfo::instance()->failureCount.exchange(0), 1);
    EXPECT_EQ(net.uploadNum, 1);
    EXPECT_TRUE(draft.serverImages.isEmpty());
}

}
