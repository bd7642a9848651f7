/*
 * Checks that JsonView reads null, missing and non-object values as empty rather than failing. It
 * also checks how JsonView turns numbers, booleans and numeric text into text and integers.
 * TextNumbers' two integer readings are compared case by case: one takes whatever number leads the
 * text, the other accepts only text that is a number as a whole.
 */
#include "platform/core/JsonView.h"
#include "platform/core/TextNumbers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// QJsonDocument::object() gives an empty object when the text is not a JSON object, so a bad or
// array document yields a view of an empty object.
JsonView parse(const char *json)
{
    return JsonView(QJsonDocument::fromJson(json).object());
}

TEST(JsonView, NullReadsAsEmpty)
{
    const JsonView reply = parse(R"({"data":null,"title":null})");
    const JsonView data = reply["data"];
    EXPECT_TRUE(data.isNull());
    // A null value counts as empty everywhere: zero items, an empty list and null for any key
    // looked up below it.
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(data.list().size(), 0);
    EXPECT_TRUE(data["anything"].isNull());
    EXPECT_EQ(reply.text("title").size(), 0);
    EXPECT_EQ(reply.integer("title"), 0);
    EXPECT_EQ(reply.real("title"), 0.0);
    EXPECT_FALSE(reply.boolean("title"));
    EXPECT_TRUE(data.at(0).isNull());
    // Indices out of range, negative ones included, answer with a null view instead of failing.
    EXPECT_TRUE(data.at(-1).isNull());
    EXPECT_FALSE(reply.optionalText("title").has_value());
    EXPECT_FALSE(reply.optionalText("missing").has_value());
    // An absent optional still compares unequal to an empty QString, so callers can tell a missing
    // or null key from present empty text.
    EXPECT_TRUE(reply.optionalText("missing") != QString());
}

TEST(JsonView, NonObjectsAnswerKeyLookupsWithNothing)
{
    const JsonView list(QJsonDocument::fromJson("[1,2,3]").array());
    EXPECT_TRUE(list["statecode"].isNull());
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(2).integer(), 3);
    EXPECT_TRUE(list.at(3).isNull());
    const JsonView bare(QJsonValue(QStringLiteral("x")));
    EXPECT_TRUE(bare["a"].isNull());
    EXPECT_EQ(bare.count(), 0);
}

TEST(JsonView, TextAndNumberReadings)
{
    const JsonView v = parse(R"({"n":12,"d":1.5,"big":1e20,"t":"34","tx":"1abc","b":true,"f":false,"neg":"-7x"})");
    struct Case { const char *key; QString text; qint64 integer; };
    // Traced readings: 1.5 reads as text "1.5" and integer 1 (cut, not rounded); "-7x" gives -7
    // from its leading digits; true and false read as "1"/"1" and "0"/"0"; a missing key gives ""
    // and 0.
    const Case cases[] = {
        {"n", "12", 12}, {"d", "1.5", 1}, {"t", "34", 34}, {"tx", "1abc", 1},
        {"b", "1", 1},   {"f", "0", 0},   {"neg", "-7x", -7}, {"missing", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(v.text(c.key), c.text);
        EXPECT_EQ(v.integer(c.key), c.integer);
    }
    // A large double reads back in exponent form rather than as a run of digits.
    EXPECT_EQ(v.text("big"), "1e+20");
}

TEST(TextNumbers, LeadingAndNumericReadingsDiffer)
{
    struct Case { const char *text; qint64 leading; qint64 numeric; };
    // Leading reading stops at the first non-digit and caps overflow at INT64_MAX; numeric reading
    // gives 0 for any trailing junk or overflow. Both skip leading spaces, take a sign and cut
    // "1.9" to 1.
    const Case cases[] = {
        {"12", 12, 12}, {"12abc", 12, 0}, {"  7", 7, 7}, {"abc", 0, 0}, {"", 0, 0},
        {"-3", -3, -3}, {"+4", 4, 4},    {"1.9", 1, 1}, {"99999999999999999999", INT64_MAX, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextNumbers::leadingInt(QString::fromUtf8(c.text)), c.leading);
        EXPECT_EQ(TextNumbers::numericTextToInt(QString::fromUtf8(c.text)), c.numeric);
    }
}

}
