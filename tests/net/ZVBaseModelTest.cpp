/*
 * Tests the model base: building setter names, filling properties from a JSON object with and
 * without an attribute map, cleaning strings, descriptions, archiving, and setters queued from
 * background threads. MappedStory declares both a map and a field table. With them, setAttributes
 * reads the mapped JSON keys, while description and encodeWithCoder walk the map's property names
 * and read members through the table. NewsDetails is used as the model without a map, where plain
 * dictionary keys are read and nothing is archived.
 */
#include "net/models/NewsDetails.h"
#include "platform/core/Dispatch.h"

#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A model with a map, the way a subclass would declare one.
struct MappedStory : ZVModel<MappedStory>
{
    // The name description() prints before the braces, as the expected "MappedStory:{...}" strings
    // show.
    static constexpr const char *kClassName = "MappedStory";
    std::optional<QString> title;
    std::optional<QString> url;
    qint64 hits = 0;

    // Maps each property name to the JSON key read for it. The "missing" entry has no member in
    // fields(), and the description and archive checks show it adds nothing to either.
    std::optional<AttributeMap> attributeMapDictionary() const override
    {
        return AttributeMap{{"title", "Title"}, {"url", "Url"}, {"hits", "Hits"}, {"missing", "M"}};
    }
    // Appended after a comma inside the braces when it is not empty, as the second description
    // check shows.
    QString customDescription() const override { return extra; }
    QString extra;

    // Pairs property names with member pointers. It is a function-local static, so it is built
    // once on first use and shared by every instance.
    static const ModelFields<MappedStory> &fields()
    {
        static const ModelFields<MappedStory> table{
            {"title", &MappedStory::title}, {"url", &MappedStory::url}, {"hits", &MappedStory::hits}};
        return table;
    }
};

TEST(ZVBaseModel, SetterNames)
{
    // The first letter is upper-cased and a colon is appended. "URL" already starts upper-case and
    // comes out unchanged apart from the prefix.
    EXPECT_EQ(ZVBaseModel::getSetterSelWithAttibuteName("newsID"), "setNewsID:");
    EXPECT_EQ(ZVBaseModel::getSetterSelWithAttibuteName("title"), "setTitle:");
    EXPECT_EQ(ZVBaseModel::getSetterSelWithAttibuteName("URL"), "setURL:");
}

TEST(ZVBaseModel, SetAttributesWithoutMapUsesTheDictionaryKeys)
{
    NewsDetails d;
    // The number 12 ends up as the string "12" in hits, so the value is converted to the
    // property's type. The unknown key finds no setter and is dropped without effect.
    d.setAttributes(QJsonObject{{"title", u"海堤加固完工"_s}, {"noSuchProperty", "x"}, {"hits", 12}});
    EXPECT_EQ(d.title, u"海堤加固完工"_s);
    EXPECT_EQ(d.hits, QString("12"));
    EXPECT_FALSE(d.respondsToSelector("setNoSuchProperty:"));
}

TEST(ZVBaseModel, SetAttributesWithMapReadsTheMappedKeys)
{
    MappedStory s;
    s.url = "stale";
    // Only mapped keys are read: "Title" fills title and the plain "title" is ignored. "Hits"
    // arrives as the string "5" and becomes the integer 5.
    s.setAttributes(QJsonObject{{"Title", "t"}, {"Hits", "5"}, {"title", "ignored"}});
    EXPECT_EQ(s.title, QString("t"));
    EXPECT_EQ(s.hits, 5);
    EXPECT_FALSE(s.url); // mapped key absent: the setter runs with none
}

TEST(ZVBaseModel, CleanString)
{
    // Every \n and \r is removed, alone or paired, wherever it occurs.
    EXPECT_EQ(ZVBaseModel::cleanString(QString("a\nb\r\nc\r")), "abc");
    EXPECT_EQ(ZVBaseModel::cleanString(std::nullopt), "");
    // A missing value gives an empty QString that is not null.
    EXPECT_FALSE(ZVBaseModel::cleanString(std::nullopt).isNull());
}

TEST(ZVBaseModel, DescriptionFollowsTheMap)
{
    MappedStory s;
    s.title = "t";
    // Fields appear in the map's order, an unset optional prints as nil, and the unmatched
    // "missing" entry is skipped.
    EXPECT_EQ(s.description(), "MappedStory:{ [title=t]  [url=nil]  [hits=0] }");
    s.extra = "more";
    EXPECT_EQ(s.description(), "MappedStory:{ [title=t]  [url=nil]  [hits=0] ,more}");
    // A model without a map prints empty braces after its class name.
    EXPECT_EQ(NewsDetails().description(), "NewsDetails:{}");
}

TEST(ZVBaseModel, ArchiveByPropertyName)
{
    MappedStory s;
    s.title = "t";
    s.hits = 3;
    const QJsonObject encoded = s.encodeWithCoder();
    // Keys are the property names, not the mapped JSON keys, and the unset url is left out rather
    // than stored as null.
    EXPECT_EQ(encoded, (QJsonObject{{"title", "t"}, {"hits", 3}}));
    // A round trip through getArchivedData restores the set fields and leaves url unset.
    const auto back = MappedStory::initWithCoder(s.getArchivedData());
    EXPECT_EQ(back->title, QString("t"));
    EXPECT_EQ(back->hits, 3);
    EXPECT_FALSE(back->url);

    // Without a map nothing is archived.
    NewsDetails d;
    d.title = "x";
    EXPECT_TRUE(d.encodeWithCoder().isEmpty());
}

// From a background thread the setters are queued to the main thread and not waited for; a
// model that is gone by then is left alone.
TEST(ZVBaseModel, BackgroundSettersRunLaterOnTheMainThread)
{
    auto kept = std::make_shared<MappedStory>();
    auto dropped = std::make_shared<MappedStory>();
    std::weak_ptr<MappedStory> droppedWeak = dropped;
    // The thread is joined before any check, so both calls were made off the main thread and only
    // queued.
    std::thread([&] {
        kept->setAttributes(QJsonObject{{"Title", "later"}});
        dropped->setAttributes(QJsonObject{{"Title", "never"}});
    }).join();
    // Still unset: the queued setter has not run yet.
    EXPECT_FALSE(kept->title);
    dropped.reset();
    // The dropped model is destroyed before its queued setter gets a chance to run.
    EXPECT_TRUE(droppedWeak.expired());
    // Runs the queued work: kept receives its title, and the setter for the destroyed model finds
    // it gone and does nothing.
    Dispatch::drain();
    EXPECT_EQ(kept->title, QString("later"));

    // Called on the test's own thread, initWithDataDic sets the mapped url at once, without any
    // drain.
    auto made = MappedStory::initWithDataDic(QJsonObject{{"Url", "u"}});
    EXPECT_EQ(made->url, QString("u"));
}

}
