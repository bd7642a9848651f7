/*
 * Checks the wire-level parts of submission without the full send: piece splitting and reply
 * reading, encoding size limits, upload file names, result texts, and the two forms that postForm
 * builds. A file name is the signed-in telephone or a fixed prefix, followed by a yyyyMMddHHmmss
 * stamp. Names given out earlier in the same data folder push a new name forward, so no two
 * pictures share a name. The form tests post straight to the local test server through their
 * fixture and read the recorded form fields back.
 */
#include "net/ChunkedUpload.h"
#include "net/NetRequestUtils.h"
#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTimeZone>
#include "support/QtPrinters.h"

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

// 250000 bytes split as 102400 + 102400 + 45200. An exact multiple adds no empty piece.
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
    // Each piece request has a raw body, the octet-stream type and a total limit of 60000 ms.
    const HttpRequest request = ChunkedUpload::pieceRequest(QStringLiteral("http://127.0.0.1/x"), "abc");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "abc");
    EXPECT_TRUE(request.headers.contains(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))));
    EXPECT_EQ(request.totalTimeoutMs, 60000);
}

TEST(ChunkedUpload, PieceReplies)
{
    struct Case { const char *name; QByteArray body; std::optional<QString> stored; };
    // An accepted reply has status 1, as a number or as text, and a non-null imgPath. Among
    // comma-joined objects the last accepted one wins. Anything that cannot be parsed, including
    // invalid UTF-8, yields nothing.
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
    // first is the size of the first encoding. A second encoding happens only above 1024000 bytes,
    // at quality 1024000 / first, and its 500 bytes are sent as they are.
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
    // With no encoder set, the output opens with the JPEG start-of-image marker FF D8.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
}

TEST(SubmissionUpload, FileNamePrefix)
{
    // Each fresh data folder begins with no user record and no earlier names.
    FreshDataFolder data;
    const QRegularExpression stamp(QStringLiteral("^qel_\\d{14}$"));
    EXPECT_TRUE(stamp.match(NetRequestUtils::uploadFileName()).hasMatch()) << NetRequestUtils::uploadFileName().toStdString();

    // Signed in but the record carries no telephone (a password change rewrites it without).
    Preferences::instance().setString(QStringLiteral("Nick"), QStringLiteral("林晓"));
    EXPECT_TRUE(stamp.match(NetRequestUtils::uploadFileName()).hasMatch());

    // With a stored telephone, the stamp is prefixed by the telephone instead of qel.
    PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")),
                        {{"UserName", "林晓"}, {"telephone", "13800001111"}});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^13800001111_\\d{14}$"))
                    .match(NetRequestUtils::uploadFileName()).hasMatch());
}

// The stand-in joins pieces by name, so a name given out twice lets one picture overwrite
// another: each case gives out names at the `earlier` times, then one at `now`.
TEST(SubmissionUpload, NoFileNameIsGivenOutTwice)
{
    struct Case
    {
        const char *name;
        QStringList earlier;
        QString now;
        QString expected;
    };
    // The cases expect the later of now and one second past the last name given. SameSecond moves
    // on by one. Three names in one second run ahead, so now at the next second becomes the third
    // second after it. A clock set back still continues from the last name. The last second of a
    // year rolls over into the next year.
    const Case cases[] = {
        {"FreeSecond", {}, "20261213090000", "qel_20261213090000"},
        {"SameSecond", {"20261213090000"}, "20261213090000", "qel_20261213090001"},
        {"FastSendRunsAhead", {"20261213090000", "20261213090000", "20261213090000"}, "20261213090001",
         "qel_20261213090003"},
        {"LaterSecondAsItIs", {"20261213090000"}, "20261213090002", "qel_20261213090002"},
        {"ClockSetBack", {"20261213090000"}, "20261213080000", "qel_20261213090001"},
        {"IntoTheNextYear", {"20261231235959"}, "20261231235959", "qel_20270101000000"},
    };
    const auto at = [](const QString &text) { return QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss")); };
    for (const Case &c : cases) {
        // A new data folder per case keeps names from earlier cases from pushing this one forward.
        FreshDataFolder data;
        for (const QString &time : c.earlier)
            NetRequestUtils::uploadFileName(at(time));
        EXPECT_EQ(NetRequestUtils::uploadFileName(at(c.now)), c.expected) << c.name;
    }
}

// The hour repeated when summer time ends formats as the same local times.
TEST(SubmissionUpload, TheRepeatedHourGivesNewNames)
{
    FreshDataFolder data;
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // Half past midnight UTC on the changeover day is 02:30 summer time in Berlin, and an hour
    // later is 02:30 again in winter time.
    const QDateTime summer = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toTimeZone(berlin);
    const QDateTime winter = summer.addSecs(3600);
    ASSERT_EQ(summer.toString(QStringLiteral("HHmmss")), winter.toString(QStringLiteral("HHmmss")));
    EXPECT_EQ(NetRequestUtils::uploadFileName(summer), QStringLiteral("qel_20261025023000"));
    // The second name moves one second on because its stamp is the same local text, even though a
    // real hour lies between the two times.
    EXPECT_EQ(NetRequestUtils::uploadFileName(winter), QStringLiteral("qel_20261025023001"));
}

TEST(SubmissionTexts, Outcomes)
{
    struct Case { const char *type; const char *tipOffType; bool pictures; bool ok; int count; int failed; QString text; };
    // Each type gives its own kind word, and type 7 gives none. Tallies show successes as count
    // minus failed, so 2 and 2 give 0 successes.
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

class SubmissionFormTest : public ServerTest
{
protected:
    // Builds a type-2 tipoff draft with an area and no title or pictures; each test changes fields
    // as it needs.
    static TipOff complaint()
    {
        TipOff draft;
        draft.type = QStringLiteral("2");
        draft.tipOffType = QStringLiteral("tipoff");
        draft.content = QStringLiteral("请问公租房申请需要哪些材料?");
        draft.name = QStringLiteral("林晓");
        draft.mobile = QStringLiteral("13800001111");
        draft.address = QStringLiteral("鹭洲新区");
        draft.area = QStringLiteral("3");
        return draft;
    }
};

TEST_F(SubmissionFormTest, BoardSubmissionFields)
{
    Preferences &prefs = Preferences::instance();
    prefs.setString("province", "鹭洲省");
    prefs.setString("city", "汐城市");
    prefs.setString("subThoroughfare", "18号");
    prefs.setString("UID", "u42");
    prefs.setString("curLongitude", "118.1");
    prefs.setString("curLatitude", "24.5");

    TipOff draft = complaint();
    // Already stored paths go into the form as img1 and img2, in list order.
    draft.serverImages = {"/uploadfile/tousu/a.jpg", "/uploadfile/tousu/b.jpg"};
    // postForm takes the draft, whether pictures were sent, and the sign-in token, which is empty
    // here.
    const auto result = NetRequestUtils::postForm(draft, true, QString());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded());

    const auto forms = server().requestsFor("addts");
    ASSERT_EQ(forms.size(), 1u);
    const QMap<QString, QString> expected{
        {"act", "qel"}, {"op", "addts"}, {"token", "rudoMintGap"}, {"area", "3"}, {"cid", "2"},
        {"tname", "林晓"}, {"memo", "13800001111"}, {"content", "请问公租房申请需要哪些材料?"},
        {"location", "鹭洲新区"}, {"address", "鹭洲省汐城市18号"}, {"uid", "u42"},
        {"device_id", DeviceIdentifiers::vendorId()}, {"xindex", "118.1"}, {"yindex", "24.5"},
        {"version", "2"}, {"img1", "/uploadfile/tousu/a.jpg"}, {"img2", "/uploadfile/tousu/b.jpg"},
        {"oauth_token", ""},
    };
    EXPECT_EQ(forms[0].form, expected);

    // Signed in, nothing of the place or position stored.
    prefs.removeKeys({"province", "city", "subThoroughfare", "curLongitude", "curLatitude"});
    draft.serverImages.clear();
    NetRequestUtils::postForm(draft, false, QStringLiteral("tok-1"));
    const auto again = server().requestsFor("addts");
    ASSERT_EQ(again.size(), 2u);
    // The token comes from the postForm argument, not from preferences.
    EXPECT_EQ(again[1].form.value("oauth_token"), "tok-1");
    // Without place parts the address is still sent, as an empty string, while the position fields
    // are left out.
    EXPECT_EQ(again[1].form.value("address"), "");
    EXPECT_FALSE(again[1].form.contains("xindex"));
    EXPECT_FALSE(again[1].form.contains("yindex"));
    EXPECT_FALSE(again[1].form.contains("img1"));
}

TEST_F(SubmissionFormTest, PhotoPostFields)
{
    TipOff draft = complaint();
    draft.type = QStringLiteral("100");
    draft.tipOffType = QStringLiteral("photograph");
    draft.title = QStringLiteral("雁岭关梯田");
    // A photograph draft with a title and no area. Its form uses the field names action, classid,
    // Source and udid, where the board form uses op, tname and device_id.
    draft.area.reset();
    draft.columns = QStringLiteral("32");
    draft.serverImages = {"/uploadfile/cenying/a.jpg"};
    ASSERT_TRUE(NetRequestUtils::postForm(draft, true, QString()));

    const auto posts = server().requestsFor("set_info_cenying");
    ASSERT_EQ(posts.size(), 1u);
    const QMap<QString, QString> expected{
        {"action", "set_info_cenying"}, {"title", "雁岭关梯田"}, {"content", "请问公租房申请需要哪些材料?"},
        {"cid", "100"}, {"location", "鹭洲新区"}, {"classid", "32"}, {"mobile", "13800001111"},
        {"Source", "林晓"}, {"add", ""}, {"uid", ""}, {"udid", DeviceIdentifiers::vendorId()},
        {"version", "3.9"}, {"img1", "/uploadfile/cenying/a.jpg"}, {"oauth_token", ""},
    };
    // Empty add and uid are still sent, and area does not appear in the photo form.
    EXPECT_EQ(posts[0].form, expected);
}

TEST_F(SubmissionFormTest, OnlyKnownKindsReachAServer)
{
    TipOff draft = complaint();
    draft.tipOffType = QStringLiteral("other");
    // Without pictures, an unknown kind gives a false result and sends nothing.
    EXPECT_FALSE(NetRequestUtils::postForm(draft, false, QString()));
    EXPECT_TRUE(server().requests().empty());
    // With pictures anything but a board draft goes to the photo community.
    EXPECT_TRUE(NetRequestUtils::postForm(draft, true, QString()));
    EXPECT_EQ(server().requestsFor("set_info_cenying").size(), 1u);
}

}
