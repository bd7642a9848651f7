/*
 * Drives the tip-off submission path from start to finish against a local test server. Pictures
 * are JPEG-encoded through a replaceable encoder and split into 102400-byte pieces, each posted
 * raw and answered with a stored path. The collected paths then go into one form post, whose
 * outcome reaches the status bar and one of two callbacks. Pure helpers are checked first: piece
 * splitting, the piece request, reply reading, re-encoding, file names and result texts. The
 * fixture installs a recording feedback object before each test and removes it after, and its send
 * helper swaps in a fixed-size encoder so every picture becomes exactly three pieces. Later tests
 * read the server's recorded requests to check piece order, query fields, retries and form
 * contents.
 */
#include "net/ChunkedUpload.h"
#include "net/NetRequestUtils.h"
#include "net/SubmissionFeedback.h"
#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "server/DemoSwitches.h"
#include "server/UploadStore.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

constexpr qsizetype kEncodingSize = 250000; // three pieces: 102400 + 102400 + 45200

// Serves as the current feedback object and keeps every status-bar text in arrival order. Each
// text is tagged so that a query text and an outcome text can be told apart in one list.
class RecordingFeedback : public SubmissionFeedback
{
public:
    void showStatusBarQueryStr(const QString &text) override { record(QStringLiteral("query:") + text); }
    void showStatusBarSuccessStr(const QString &text) override { record(QStringLiteral("outcome:") + text); }
    // Hands out its own counter, so tests can read how many failures the upload code counted
    // through the feedback interface.
    std::atomic<qint32> &failureCount() override { return failures; }

    QStringList texts;
    bool allOnMainThread = true;
    std::atomic<qint32> failures{0};

private:
    void record(const QString &text)
    {
        // Combined with AND, so once any text arrives off the main thread the flag stays false for
        // the rest of the test.
        allOnMainThread = allOnMainThread && Dispatch::isMainThread();
        texts << text;
    }
};

// Tallies the two callbacks of one send. calls() lets the wait stop at the first callback of
// either kind, and onMainThread turns false if either callback ran on another thread.
struct Outcome
{
    int completions = 0;
    int errors = 0;
    bool onMainThread = true;
    int calls() const { return completions + errors; }
};

class SubmissionTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Installed after the base setup so every status text during the test lands in this
        // fixture's recorder.
        SubmissionFeedback::setCurrent(&feedback);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, while the member still exists, so the global pointer
        // never refers to a destroyed recorder.
        SubmissionFeedback::setCurrent(nullptr);
        ServerTest::TearDown();
    }

    // Builds a complaint draft (type 1, kind tipoff) with filled contact and text fields and the
    // given number of tiny blank pictures. The picture contents never matter because send replaces
    // the encoder.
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
        for (int i = 0; i < pictures; ++i)
            draft->pickerImages.append(PickerImage::pickerImageWithImage(QImage(8, 8, QImage::Format_RGB32)));
        return draft;
    }

    // Sends and waits until the one callback came, then lets anything stray arrive too.
    Outcome send(const TipOffPtr &draft)
    {
        Outcome outcome;
        NetRequestUtils net;
        // Every picture encodes to kEncodingSize bytes whatever the image, so each one uploads as
        // exactly three pieces and piece counts in these tests are multiples of three.
        net.jpegEncoder = [](const QImage &, double) { return QByteArray(kEncodingSize, 'j'); };
        net.request_SendTipOff_WithObj(
            draft,
            [&] { ++outcome.completions; outcome.onMainThread &= Dispatch::isMainThread(); },
            [&] { ++outcome.errors; outcome.onMainThread &= Dispatch::isMainThread(); });
        // Waits up to 30 seconds for either callback. A timeout fails the expectation but still
        // returns the tallies, so the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.calls() > 0; }, 30000));
        Dispatch::drain();
        return outcome;
    }

    // Returns the recorded requests whose op query item equals op, in recorded order. By default
    // these are the picture pieces, which carry op uppic.
    std::vector<RecordedRequest> pieces(const QString &op = QStringLiteral("uppic")) const
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest &r : m_server->requests())
            if (r.queryItems.value(QStringLiteral("op")) == op)
                out.push_back(r);
        return out;
    }

    RecordingFeedback feedback;
};

// Pieces are 102400 bytes with a shorter last one. 250000 gives two full pieces and 250000 -
// 204800 = 45200, one byte over a full piece adds a one-byte piece, and zero bytes give no pieces.
TEST(ChunkedUpload, PiecesOfAnEncoding)
{
    using P = ChunkedUpload::Piece;
    EXPECT_EQ(ChunkedUpload::pieces(250000), (QList<P>{{0, 102400}, {102400, 102400}, {204800, 45200}}));
    EXPECT_EQ(ChunkedUpload::pieces(102400), (QList<P>{{0, 102400}}));
    EXPECT_EQ(ChunkedUpload::pieces(102401), (QList<P>{{0, 102400}, {102400, 1}}));
    EXPECT_TRUE(ChunkedUpload::pieces(0).isEmpty());
}

TEST(ChunkedUpload, PieceRequestIsARawPostWithATotalLimit)
{
    // A piece is posted as the raw bytes themselves, typed as octet-stream, with a 60000 ms limit
    // on the whole exchange.
    const HttpRequest request = ChunkedUpload::pieceRequest(QStringLiteral("http://127.0.0.1/x"), "abc");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "abc");
    EXPECT_TRUE(request.headers.contains(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))));
    EXPECT_EQ(request.totalTimeoutMs, 60000);
}

TEST(ChunkedUpload, PieceReplies)
{
    struct Case { const char *name; QByteArray body; std::optional<QString> stored; };
    // Status 1 counts whether it is a number or text. A different status, a null or missing
    // imgPath, non-JSON, empty or invalid UTF-8 text all give nothing. Two comma-joined objects
    // are read as a list: a later accepted object replaces an earlier path, and a later refusal
    // leaves the earlier path in place.
    const Case cases[] = {
        {"numeric status", R"({"status":1,"imgPath":"/up/a.jpg"})", QStringLiteral("/up/a.jpg")},
        {"text status", R"({"status":"1","imgPath":"/up/a.jpg"})", QStringLiteral("/up/a.jpg")},
        {"refused", R"({"status":"0","imgPath":"/up/a.jpg"})", std::nullopt},
        {"null path", R"({"status":"1","imgPath":null})", std::nullopt},
        {"no path", R"({"status":"1"})", std::nullopt},
        {"two objects, later wins", R"({"status":"1","imgPath":"/a"},{"status":1,"imgPath":"/b"})", QStringLiteral("/b")},
        {"later refusal keeps earlier", R"({"status":"1","imgPath":"/a"},{"status":"0","imgPath":"/b"})", QStringLiteral("/a")},
        {"not json", "<html>busy</html>", std::nullopt},
        {"empty", "", std::nullopt},
        {"not utf-8", "{\"status\":\"1\",\"imgPath\":\"/\xff\"}", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChunkedUpload::storedPathText(ChunkedUpload::reportedPath(c.body)), c.stored);
    }
    // Two elements: the list reading sees both.
    EXPECT_TRUE(ChunkedUpload::reportedPath(R"({"status":"0"},{"status":"1","imgPath":"/x"})"));
}

TEST(SubmissionUpload, ReencodesOnceOnlyAboveAThousandKilobytes)
{
    // The first encoding is at quality 1.0. Only above 1024000 bytes is there one more encoding,
    // at quality 1024000 divided by the first size (2048000 gives 0.5). That second result, here
    // 500 bytes, is sent without being checked again, and exactly 1024000 bytes is kept as it is.
    struct Case { qsizetype first; QList<double> qualities; qsizetype sent; };
    const Case cases[] = {
        {1024000, {1.0}, 1024000},
        {1024001, {1.0, 1024000.0 / 1024001.0}, 500},
        {2048000, {1.0, 0.5}, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        QList<double> qualities;
        NetRequestUtils net;
        net.jpegEncoder = [&](const QImage &, double quality) {
            qualities << quality;
            return QByteArray(qualities.size() == 1 ? c.first : 500, 'j');
        };
        EXPECT_EQ(net.encodeForUpload(QImage(4, 4, QImage::Format_RGB32)).size(), c.sent);
        EXPECT_EQ(qualities, c.qualities);
    }
}

TEST(SubmissionUpload, DefaultEncoderWritesJpeg)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray jpeg = NetRequestUtils().encodeForUpload(image);
    // FF D8 is the JPEG start-of-image marker, which shows the built-in encoder is used when none
    // is set.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
}

TEST(SubmissionUpload, FileNamePrefix)
{
    // A fresh data folder leaves no user record behind, so the name has no telephone prefix: qel_
    // followed by 14 digits.
    FreshDataFolder data;
    const QRegularExpression stamp(QStringLiteral("^qel_\\d{14}$"));
    EXPECT_TRUE(stamp.match(NetRequestUtils::uploadFileName()).hasMatch()) << NetRequestUtils::uploadFileName().toStdString();

    // Signed in but the record carries no telephone (a password change rewrites it without).
    Preferences::instance().setString(QStringLiteral("Nick"), QStringLiteral("林晓"));
    // A nickname alone leaves the prefix unchanged. Only a telephone in the stored user record
    // changes it, as the next step shows.
    EXPECT_TRUE(stamp.match(NetRequestUtils::uploadFileName()).hasMatch());

    PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")),
                        {{"UserName", "林晓"}, {"telephone", "13800001111"}});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^13800001111_\\d{14}$"))
                    .match(NetRequestUtils::uploadFileName()).hasMatch());
}

TEST(SubmissionTexts, Outcomes)
{
    // pictures and ok choose the text. count and failed give the upload tallies, with successes as
    // count minus failed (3 and 1 give 2).
    struct Case { const char *type; const char *tipOffType; bool pictures; bool ok; int count; int failed; QString text; };
    // Tallies follow a successful tipoff send that had failed pictures. A photograph send with
    // pictures succeeds with a bare text and no tallies, and type 7 carries no kind word at all.
    const Case cases[] = {
        {"2", "tipoff", false, true, 0, 0, "咨询发送成功"},
        {"2", "tipoff", false, false, 0, 0, "咨询发送失败"},
        {"100", "photograph", false, true, 0, 0, "岑影发送成功"},
        {"100", "photograph", true, true, 3, 1, "发送成功"},
        {"100", "photograph", true, false, 3, 1, "岑影发送失败"},
        {"1", "tipoff", true, true, 3, 0, "投诉发送成功"},
        {"1", "tipoff", true, true, 3, 1, "投诉发送成功,上传成功数2,上传失败数1"},
        {"3", "tipoff", true, true, 2, 2, "建议发送成功,上传成功数0,上传失败数2"},
        {"7", "tipoff", true, true, 2, 1, "发送成功,上传成功数1,上传失败数1"},
        {"7", "tipoff", false, false, 0, 0, "发送失败"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(NetRequestUtils::resultText(QString::fromLatin1(c.type), QString::fromLatin1(c.tipOffType),
                                              c.pictures, c.ok, c.count, c.failed), c.text);
    }
}

TEST_F(SubmissionTest, PictureRefusedEveryTimeIsTriedNineTimesAndTheComplaintStillGoesOut)
{
    // Picture 1 takes pieces 1-3; every piece of picture 2 is refused: 9 attempts of 3 pieces.
    UploadStore::refusePieces(server().content(), 4, 30);
    const TipOffPtr draft = complaint(3);

    const Outcome outcome = send(draft);

    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(feedback.allOnMainThread);
    EXPECT_EQ(feedback.texts, (QStringList{"query:正在发送投诉", "outcome:投诉发送成功,上传成功数2,上传失败数1"}));
    // The feedback failure counter stays at zero here even though one picture was given up.
    EXPECT_EQ(feedback.failures.load(), 0);

    const auto sent = pieces();
    // Eleven attempts of three pieces: one for picture 1, nine for picture 2 and one for picture
    // 3. Each refused attempt still sends all three of its pieces.
    ASSERT_EQ(sent.size(), 33u);
    for (size_t attempt = 0; attempt < 11; ++attempt) {
        // Each attempt's name is taken from its first piece and must appear on all three pieces,
        // whose start offsets step by 102400.
        const QString name = sent[attempt * 3].queryItems.value("FileName");
        EXPECT_TRUE(name.startsWith("qel_"));
        const qsizetype sizes[] = {102400, 102400, 45200};
        for (size_t k = 0; k < 3; ++k) {
            const RecordedRequest &piece = sent[attempt * 3 + k];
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
    // Pieces 0 and 30 open the attempts of pictures 1 and 3, so their names give the two stored
    // paths. The given-up picture leaves a gap that the form closes up, so there is no img3.
    const QString first = UploadStore::storedPath("tousu", sent[0].queryItems.value("FileName"));
    const QString third = UploadStore::storedPath("tousu", sent[30].queryItems.value("FileName"));
    EXPECT_EQ(form.value("img1"), first);
    EXPECT_EQ(form.value("img2"), third);
    EXPECT_FALSE(form.contains("img3"));
    EXPECT_EQ(draft->serverImages, (QStringList{first, third}));
    // The server has joined the three pieces of picture 1 back into the full encoding.
    EXPECT_EQ(UploadStore::file(server().content(), sent[0].queryItems.value("FileName")), QByteArray(kEncodingSize, 'j'));

    // Upload states record for each picture whether it made it; the next test relies on them to
    // retry only the failed one.
    EXPECT_EQ(draft->pickerImages[0]->uploadState.load(), PickerImage::Uploaded);
    EXPECT_EQ(draft->pickerImages[1]->uploadState.load(), PickerImage::Failed);
    EXPECT_EQ(draft->pickerImages[2]->uploadState.load(), PickerImage::Uploaded);
}

TEST_F(SubmissionTest, ResendAfterARefusedFormCarriesEveryStoredPathAndRetriesTheGivenUpPicture)
{
    UploadStore::refusePieces(server().content(), 4, 30);
    // The server also refuses the next addts form, so the first send fails after all 33 pieces.
    DemoSwitches::refuseNext(server().content(), "addts");
    const TipOffPtr draft = complaint(3);

    Outcome first = send(draft);
    EXPECT_EQ(first.errors, 1);
    EXPECT_EQ(first.completions, 0);
    EXPECT_EQ(feedback.texts.last(), "outcome:投诉发送失败");
    ASSERT_EQ(pieces().size(), 33u);

    feedback.texts.clear();
    Outcome second = send(draft);
    EXPECT_EQ(second.completions, 1);
    EXPECT_EQ(second.errors, 0);
    // With the retried picture stored no failures remain, so the text carries no tallies.
    EXPECT_EQ(feedback.texts, (QStringList{"query:正在发送投诉", "outcome:投诉发送成功"}));

    // Only the given-up picture went up again.
    const auto sent = pieces();
    // Three more pieces make one attempt for picture 2 alone; the two stored pictures are not sent
    // again.
    ASSERT_EQ(sent.size(), 36u);
    const auto forms = server().requestsFor("addts");
    ASSERT_EQ(forms.size(), 2u);
    const auto path = [&](size_t piece) { return UploadStore::storedPath("tousu", sent[piece].queryItems.value("FileName")); };
    // The form lists paths in picture order, not upload order. Picture 2's new path (piece 33)
    // comes before picture 3's path from the first send (piece 30).
    EXPECT_EQ(forms[1].form.value("img1"), path(0));
    EXPECT_EQ(forms[1].form.value("img2"), path(33));
    EXPECT_EQ(forms[1].form.value("img3"), path(30));
    for (const PickerImagePtr &picture : draft->pickerImages)
        EXPECT_EQ(picture->uploadState.load(), PickerImage::Uploaded);
}

TEST_F(SubmissionTest, SubmissionFormFields)
{
    Preferences &prefs = Preferences::instance();
    // Place parts and position come from preferences. The address field joins province, city and
    // subThoroughfare, while location is the draft's own address.
    prefs.setString("province", "鹭洲省");
    prefs.setString("city", "汐城市");
    prefs.setString("subThoroughfare", "18号");
    prefs.setString("UID", "u42");
    prefs.setString("curLongitude", "118.1");
    prefs.setString("curLatitude", "24.5");

    TipOffPtr draft = complaint(0);
    draft->type = QStringLiteral("2");
    // Type 2 without a title and without pictures.
    draft->title.reset();
    draft->area = QStringLiteral("3");
    send(draft);
    EXPECT_EQ(feedback.texts, (QStringList{"query:正在发送咨询", "outcome:咨询发送成功"}));

    const auto forms = server().requestsFor("addts");
    ASSERT_EQ(forms.size(), 1u);
    QMap<QString, QString> expected{
        {"act", "qel"}, {"op", "addts"}, {"token", "rudoMintGap"}, {"area", "3"}, {"cid", "2"},
        {"tname", "林晓"}, {"memo", "13800001111"}, {"content", "入夜后整条路一片漆黑。"},
        {"location", "汐城市滨海路"}, {"address", "鹭洲省汐城市18号"}, {"uid", "u42"},
        {"device_id", DeviceIdentifiers::vendorId()}, {"xindex", "118.1"}, {"yindex", "24.5"},
        {"version", "2"}, {"oauth_token", ""},
    };
    // No token is stored yet, so oauth_token is sent empty rather than left out.
    EXPECT_EQ(forms[0].form, expected);

    // Signed in, no position stored: the token goes along and the position fields stay out.
    prefs.remove("curLongitude");
    prefs.remove("curLatitude");
    prefs.setString("token", "tok-1");
    send(draft);
    const auto again = server().requestsFor("addts");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].form.value("oauth_token"), "tok-1");
    EXPECT_FALSE(again[1].form.contains("xindex"));
    EXPECT_FALSE(again[1].form.contains("yindex"));
}

TEST_F(SubmissionTest, PhotoPostGoesThroughTheContentScript)
{
    TipOffPtr draft = complaint(1);
    draft->type = QStringLiteral("100");
    draft->tipOffType = QStringLiteral("photograph");
    // columns becomes classid in the photo form.
    draft->columns = QStringLiteral("32");

    const Outcome outcome = send(draft);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(feedback.texts, (QStringList{"query:正在发送岑影", "outcome:发送成功"}));

    const auto sent = pieces();
    ASSERT_EQ(sent.size(), 3u);
    // Photo pieces carry op uppic too, but they go to the content script path with action
    // set_cenying_upload and version 3.9.
    EXPECT_EQ(sent[0].path, StandInServer::kContentScript);
    EXPECT_EQ(sent[0].queryItems.value("action"), "set_cenying_upload");
    EXPECT_EQ(sent[0].queryItems.value("version"), "3.9");
    const auto posts = server().requestsFor("set_info_cenying");
    ASSERT_EQ(posts.size(), 1u);
    const auto &form = posts[0].form;
    EXPECT_EQ(form.value("classid"), "32");
    EXPECT_EQ(form.value("cid"), "100");
    EXPECT_EQ(form.value("Source"), "林晓");
    EXPECT_EQ(form.value("mobile"), "13800001111");
    EXPECT_EQ(form.value("version"), "3.9");
    // The stored path lands in the cenying folder rather than the tousu folder that complaints
    // use.
    EXPECT_EQ(form.value("img1"), UploadStore::storedPath("cenying", sent[0].queryItems.value("FileName")));
    EXPECT_TRUE(form.contains("udid"));
    EXPECT_TRUE(form.contains("add"));

    // Refused: the kind's failure text and the error callback, the server's message unseen.
    feedback.texts.clear();
    DemoSwitches::refuseNext(server().content(), "set_info_cenying");
    const Outcome refused = send(draft);
    EXPECT_EQ(refused.errors, 1);
    EXPECT_EQ(feedback.texts.last(), "outcome:岑影发送失败");
}

TEST_F(SubmissionTest, NoReplyAndUnknownKindsFail)
{
    // An unknown kind fails before any request is made, yet the status bar still shows the failure
    // text of the draft's type 1.
    TipOffPtr draft = complaint(0);
    draft->tipOffType = QStringLiteral("other");
    Outcome outcome = send(draft);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(feedback.texts.last(), "outcome:投诉发送失败");

    draft->tipOffType = QStringLiteral("tipoff");
    // With the server stopped, the form post gets no reply and the error callback runs.
    server().stop();
    outcome = send(draft);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(feedback.texts.last(), "outcome:投诉发送失败");
}

TEST_F(SubmissionTest, FileNameIsPercentEncodedInTheQuery)
{
    // A telephone with '+', a space and '&' must survive as one query value: encoded as %2B, %20
    // and %26 in the raw query, and decoded back to the same text.
    Preferences::instance().setString(QStringLiteral("Nick"), QStringLiteral("林晓"));
    PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")),
                        {{"UserName", "林晓"}, {"telephone", "+86 138&1"}});
    TipOff draft;
    draft.type = QStringLiteral("1");
    NetRequestUtils net;
    net.jpegEncoder = [](const QImage &, double) { return QByteArray(10, 'j'); };
    // uploadImage is called directly on one picture. A 10-byte encoding fits in a single piece at
    // start 0.
    ASSERT_TRUE(net.uploadImage(QImage(2, 2, QImage::Format_RGB32), QString(), QStringLiteral("image"), draft));
    const auto sent = pieces();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].query.contains("FileName=%2B86%20138%261_"));
    EXPECT_TRUE(sent[0].queryItems.value("FileName").startsWith("+86 138&1_"));
    EXPECT_EQ(sent[0].queryItems.value("start"), "0");
}

TEST_F(SubmissionTest, EmptyEncodingIsAFailedAttemptWithoutARequest)
{
    TipOff draft;
    draft.type = QStringLiteral("1");
    NetRequestUtils net;
    int encodings = 0;
    // The encoder always returns nothing, so every attempt fails before any request is made.
    net.jpegEncoder = [&](const QImage &, double) { ++encodings; return QByteArray(); };
    EXPECT_FALSE(net.uploadImage(QImage(), QString(), QStringLiteral("image"), draft));
    // Nine attempts, the same number of tries a refused picture gets, and each attempt encodes
    // again.
    EXPECT_EQ(encodings, 9);
    EXPECT_TRUE(server().requests().empty());
    // The picture counts once as a failure, not once per attempt. uploadNum reads 1 and no path is
    // stored.
    EXPECT_EQ(feedback.failures.load(), 1);
    EXPECT_EQ(net.uploadNum, 1);
    EXPECT_TRUE(draft.serverImages.isEmpty());
}

}
