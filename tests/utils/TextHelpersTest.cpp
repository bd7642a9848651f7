/*
 * Table tests for the text and number helpers: hex colours, a lenient Base64 decoder and its
 * encoder, two phone-number patterns, a 16-digit MD5, a city table, digit, email and Chinese
 * checks, two great-circle distances and DES. Each table runs its cases under SCOPED_TRACE, so a
 * failure names its input. Apart from one locally built ApplicationUtils, the helpers are called
 * statically and the tests share no state.
 */
#include "utils/ApplicationUtils.h"
#include "utils/CommonFunc.h"
#include "utils/FileExistUtil.h"
#include "utils/UtilCheck.h"

#include <QColor>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(HexColour, Table)
{
    // Channels are fractions: 0x88 is 136, so green is 136/255, about 0.533. Four zeros mark a
    // refused input. The cases show that whitespace and a leading "#", "0x" or both are skipped
    // and that case is ignored, but only exactly six digits are read.
    struct Case { const char *text; double r, g, b, a; };
    const Case cases[] = {
        {"  #ff8800 ", 1.0, 136 / 255.0, 0.0, 1.0},
        {"0xff8800", 1.0, 136 / 255.0, 0.0, 1.0},
        {"\n#FF8800\t", 1.0, 136 / 255.0, 0.0, 1.0},
        {"0x#ff8800", 1.0, 136 / 255.0, 0.0, 1.0},
        {"ff8800", 1.0, 136 / 255.0, 0.0, 1.0},
        {"#FFF", 0, 0, 0, 0},
        {"12345", 0, 0, 0, 0},
        {"#FF88001", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        // A pair is read by its leading hex digits: "1G" is 1, "G1" is 0.
        {"#1GG1FF", 1 / 255.0, 0.0, 1.0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QColor colour = FileExistUtil::colorWithHexString(QString::fromUtf8(c.text));
        // 1e-3 is about a quarter of one 1/255 step, so each channel must come from exactly the
        // expected byte.
        EXPECT_NEAR(colour.redF(), c.r, 1e-3);
        EXPECT_NEAR(colour.greenF(), c.g, 1e-3);
        EXPECT_NEAR(colour.blueF(), c.b, 1e-3);
        EXPECT_NEAR(colour.alphaF(), c.a, 1e-3);
    }
}

TEST(Base64, LenientDecoderTable)
{
    // An empty optional means the input must be refused. Whitespace and a stray "=" are skipped
    // and missing padding is accepted: "YWJ" is 18 bits, enough for the two bytes of "ab". The
    // fifth character of "YWJjZ" gives only 6 bits, which is short of a byte.
    struct Case { const char *in; std::optional<QString> text; };
    const Case cases[] = {
        {"YWJj", QStringLiteral("abc")},
        {"YW Jj", QStringLiteral("abc")},
        {"Y=WJj", QStringLiteral("abc")},
        {"YW\r\nJj\t", QStringLiteral("abc")},
        {"YWJ", QStringLiteral("ab")},
        {"YQ", QStringLiteral("a")},
        {"YQ==", QStringLiteral("a")},
        {"5qCW5bG/", QStringLiteral("栖屿")},
        {"YWJjZ", std::nullopt},       // one character left over
        {"YWJj!", std::nullopt},       // outside the alphabet
        {"YWJj\xe6\xa0\x96", std::nullopt}, // not ASCII
        {"/w==", std::nullopt},        // decodes, but the byte 0xff is not UTF-8
        {"", QStringLiteral("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        const auto text = CommonFunc::textFromBase64String(QString::fromUtf8(c.in));
        ASSERT_EQ(text.has_value(), c.text.has_value());
        if (text)
            EXPECT_EQ(*text, *c.text);
    }
    // The byte decoder keeps the 0xff that the text decoder refuses, so the UTF-8 check is on the
    // text path alone.
    EXPECT_EQ(CommonFunc::dataWithBase64EncodedString(QStringLiteral("/w==")), QByteArray("\xff"));
    EXPECT_EQ(CommonFunc::dataWithBase64EncodedString(QString()), QByteArray());
    // No text at all reads as the empty text, never as "nothing".
    EXPECT_EQ(CommonFunc::textFromBase64String(QString()), QString(""));
}

TEST(Base64, EncoderAndRoundTrip)
{
    EXPECT_EQ(CommonFunc::base64StringFromText(QStringLiteral("abc")), "YWJj");
    EXPECT_EQ(CommonFunc::base64StringFromText(QString()), "");
    // Two bytes are 16 bits, which fill three Base64 characters, so one "=" completes the group of
    // four.
    EXPECT_EQ(CommonFunc::base64StringFromText(QStringLiteral("ab")), "YWI=");
    const QString article = QStringLiteral("<p>鹭洲晨刊 · 栖屿</p>\n第二行 & 🐟");
    // Markup, a newline, an ampersand, CJK text and an emoji outside the Basic Multilingual Plane
    // make any lossy step show.
    EXPECT_EQ(CommonFunc::textFromBase64String(CommonFunc::base64StringFromText(article)), article);
}

TEST(PhoneNumbers, Patterns)
{
    // Of these numbers, isValidateMobile takes only the 139, 158 and 188 mobiles and the comma
    // case. validateMobile also takes 154 and 170, and landlines of a three- or four-digit area
    // code plus eight digits. Both refuse 190, wrong lengths, letters and the empty string.
    struct Case { const char *number; bool isValidateMobile; bool validateMobile; };
    const Case cases[] = {
        {"15812345678", true, true},
        {"13912345678", true, true},
        {"18812345678", true, true},
        {"15412345678", false, true},
        {"17012345678", false, true},
        {"1701234567", false, false},
        {"19012345678", false, false},
        {"01012345678", false, true},   // 010 + 8 digits
        {"075512345678", false, true},  // 0755 + 8 digits
        {"0755123456", false, false},   // 0755 + 6 digits
        {"158123456789", false, false},
        {"1581234567a", false, false},
        {"", false, false},
        // The comma inside the 18x class has always been accepted by this check.
        {"18,12345678", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ApplicationUtils::isValidateMobile(QString::fromUtf8(c.number)), c.isValidateMobile);
        EXPECT_EQ(CommonFunc::validateMobile(QString::fromUtf8(c.number)), c.validateMobile);
    }
}

TEST(ShortMd5, SixteenHexDigitsFromTheMiddle)
{
    EXPECT_EQ(ApplicationUtils::md5(QStringLiteral("abc")), "3cd24fb0d6963f7d");
    // An empty QString still hashes to 16 digits rather than giving an empty result.
    EXPECT_EQ(ApplicationUtils::md5(QString()), "8f00b204e9800998");
    // The text counts up to its first zero byte.
    EXPECT_EQ(ApplicationUtils::md5(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), "3cd24fb0d6963f7d");
    const QString chinese = ApplicationUtils::md5(QStringLiteral("栖屿2024-01-01"));
    EXPECT_EQ(chinese.size(), 16);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(chinese).hasMatch()) << chinese.toStdString();
}

TEST(CityTable, FindsTheFirstCityNamedInTheText)
{
    ApplicationUtils utils;
    // The table has 14 entries in a fixed order. Order matters because a lookup returns the first
    // entry whose name occurs anywhere in the text.
    ASSERT_EQ(utils.cityArray().size(), 14);
    EXPECT_EQ(utils.cityArray().first(), CzCity::initWithName(QStringLiteral("雁岭关"), "2401", "2731"));

    // A name inside a longer text still matches, so suffixes do no harm; nullopt means no table
    // name occurs.
    struct Case { const char *text; std::optional<CzCity> city; };
    const Case cases[] = {
        {"汐城市", CzCity::initWithName(QStringLiteral("汐城"), "2388", "2718")},
        {"溪南自治州", CzCity::initWithName(QStringLiteral("溪南"), "2400", "2730")},
        // Two names: the one earlier in the table wins, not the one earlier in the text.
        {"汐城雁岭关", CzCity::initWithName(QStringLiteral("雁岭关"), "2401", "2731")},
        {"北京市", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utils.getCityModeByName(QString::fromUtf8(c.text)), c.city);
    }
}

TEST(TextChecks, DigitsEmailAndChinese)
{
    // The empty string passes, since it holds no character outside 0-9; a minus sign fails.
    EXPECT_TRUE(UtilCheck::IsAllNum(QString()));
    EXPECT_TRUE(UtilCheck::IsAllNum(QStringLiteral("0123456789")));
    EXPECT_FALSE(UtilCheck::IsAllNum(QStringLiteral("12a")));
    EXPECT_FALSE(UtilCheck::IsAllNum(QStringLiteral("１２"))); // full-width digits are not 0-9
    EXPECT_FALSE(UtilCheck::IsAllNum(QStringLiteral("-1")));

    // The address needs a dotted domain and nothing after it: a bare host and a trailing word both
    // fail.
    EXPECT_TRUE(UtilCheck::IsvalidateEmail(QStringLiteral("reader.one+news@luzhou-news.cn")));
    EXPECT_FALSE(UtilCheck::IsvalidateEmail(QStringLiteral("reader@localhost")));
    EXPECT_FALSE(UtilCheck::IsvalidateEmail(QStringLiteral("reader@news.cn extra")));

    EXPECT_TRUE(UtilCheck::IsExistsChinese(QStringLiteral("abc栖")));
    EXPECT_FALSE(UtilCheck::IsExistsChinese(QStringLiteral("abc é")));  // two bytes in UTF-8
    EXPECT_FALSE(UtilCheck::IsExistsChinese(QStringLiteral("🐟")));     // four bytes
}

TEST(Distances, KnownPositions)
{
    // One degree of latitude along a meridian.
    EXPECT_NEAR(UtilCheck::LantitudeLongitudeDist(118.0, 24.0, 118.0, 25.0), 6378137.0 * 3.14159265358979 / 180, 1.0);
    // This function takes both latitudes, then both longitudes; the other takes a longitude,
    // latitude pair per point. One degree is about 111195 m at radius 6371004 m against about
    // 111319 m at 6378137 m, so a swapped radius misses the 1 m tolerance.
    EXPECT_NEAR(UtilCheck::distanceBetweenOrderBy(24.0, 25.0, 118.0, 118.0), 6371004.0 * 3.14159265358979 / 180, 1.0);
    EXPECT_NEAR(UtilCheck::LantitudeLongitudeDist(118.1, 24.5, 118.1, 24.5), 0.0, 1e-6);
    // Both formulas agree apart from their radius.
    const double a = UtilCheck::LantitudeLongitudeDist(118.08, 24.48, 119.30, 26.08);
    const double b = UtilCheck::distanceBetweenOrderBy(24.48, 26.08, 118.08, 119.30);
    // Each distance over its own radius is the central angle in radians, so agreement to 1e-6
    // shows the formulas differ only in radius.
    EXPECT_NEAR(a / 6378137.0, b / 6371004.0, 1e-6);
}

TEST(Des, EcbRoundTripWithPadding)
{
    const QByteArray plain = QStringLiteral("鹭洲晨刊").toUtf8(); // 12 bytes: padded to 16
    const auto cipher = CommonFunc::DESEncrypt(plain, QStringLiteral("qiyu-key-extra"));
    ASSERT_TRUE(cipher) << "DES needs OpenSSL's legacy provider";
    // Known answer, checked against the openssl command line.
    EXPECT_EQ(cipher->toHex(), "9b8c101670c9c7f8d4ea74f30cf8195e");
    EXPECT_EQ(CommonFunc::DESDecrypt(*cipher, QStringLiteral("qiyu-key")), plain); // only 8 bytes count
    // Another eight-byte key may give other bytes or an empty optional, so the plain text is
    // wrapped in an optional for the comparison.
    EXPECT_NE(CommonFunc::DESDecrypt(*cipher, QStringLiteral("other-ke")), std::optional<QByteArray>(plain));
    // A key shorter than 8 bytes is padded with zero bytes.
    const QByteArray padded = QByteArray("qiyu") + QByteArray(4, '\0');
    EXPECT_EQ(CommonFunc::DESEncrypt(plain, QStringLiteral("qiyu")),
              CommonFunc::DESEncrypt(plain, QString::fromLatin1(padded)));
    // Five bytes are not a whole eight-byte block, so decryption must give an empty optional.
    EXPECT_FALSE(CommonFunc::DESDecrypt(QByteArray("short"), QStringLiteral("qiyu-key")));
}

}
