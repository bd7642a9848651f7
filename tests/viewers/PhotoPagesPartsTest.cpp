// The photo-set viewer's parts that need no screen: caption parsing, the bars' items per state
// and what the viewer withdraws from them, the photo records and the share text.
#include "support/QtPrinters.h"
#include "viewers/DEMOPhoto.h"
#include "viewers/UqCaptionView.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/UqPhotoPagesFactory.h"

#include <gtest/gtest.h>

namespace {

using Kind = PhotoBarItem::Kind;
using Parts = UqCaptionView::Parts;
using Picture = UqPhotoPagesController::Picture;

// Expected result for any caption that has no number field set between two "|": parse then returns
// this fixed title and text with an empty number, not anything taken from the caption.
const Parts kFallback{QStringLiteral("标题"), QString(), QStringLiteral("描述文字")};

// parse looks for a field shaped like "n/m" with a "|" on each side and splits around it. The
// title and the text may be empty, and may themselves hold "|". Braces around each part are
// stripped. A caption with no such field gives kFallback, and an empty caption gives no parts at
// all.
TEST(PhotoCaption, SplitsIntoTitleNumberAndText)
{
    // A parts value of nullopt means parse must return an empty optional, not even the fallback.
    const struct {
        const char *caption;
        std::optional<Parts> parts;
    } cases[] = {
        {"晨曦中的鹭洲|2/9|渔船归港", Parts{"晨曦中的鹭洲", "2/9", "渔船归港"}},
        {"T|2/5|", Parts{"T", "2/5", ""}},
        {"|1/1|", Parts{"", "1/1", ""}},
        {"只有标题|1/3", kFallback},
        {"没有分隔", kFallback},
        {"{汐城}|{3/12}|{夜色}", Parts{"汐城", "3/12", "夜色"}},
        // A "|" inside the title or the text keeps the caption whole around the number.
        {"甲|乙|3/12|丙|丁", Parts{"甲|乙", "3/12", "丙|丁"}},
        {"甲|3/12|丙|丁", Parts{"甲", "3/12", "丙|丁"}},
        {"甲|乙|丙|丁", kFallback},
        {"", std::nullopt},
    };
    // The caption is streamed into the failure message so a failing row can be told apart from the
    // others.
    for (const auto &c : cases)
        EXPECT_EQ(UqCaptionView::parse(QString::fromUtf8(c.caption)), c.parts) << c.caption;
}

// Both browsing states share one pair of lists. The tagging and new-comment states have one button
// after a flexible space and an empty lower bar. A state value outside the enum (42 here) gives
// empty lists for both bars.
TEST(PhotoBars, FactoryItemsPerState)
{
    // Left-to-right order is part of the expectation, since QList equality compares element by
    // element.
    const QList<Kind> browsingUpper{Kind::Done, Kind::FlexibleSpace, Kind::Save, Kind::Favourite, Kind::Share};
    const QList<Kind> browsingLower{Kind::CommentInput, Kind::CommentList};
    const struct {
        PhotoPagesState state;
        QList<Kind> upper, lower;
    } cases[] = {
        {PhotoPagesState::Browsing, browsingUpper, browsingLower},
        {PhotoPagesState::BrowsingInterfaceHidden, browsingUpper, browsingLower},
        {PhotoPagesState::TaggingIdle, {Kind::FlexibleSpace, Kind::DoneTagging}, {}},
        {PhotoPagesState::TaggingNew, {Kind::FlexibleSpace, Kind::Cancel}, {}},
        {PhotoPagesState::CommentingNew, {Kind::FlexibleSpace, Kind::Cancel}, {}},
        {PhotoPagesState::CommentingIdle, {Kind::FlexibleSpace, Kind::HideComments},
         {Kind::FlexibleSpace, Kind::CommentsExit}},
        {static_cast<PhotoPagesState>(42), {}, {}},
    };
    // The state is printed as an int because the enum has no printer of its own.
    for (const auto &c : cases) {
        EXPECT_EQ(UqPhotoPagesFactory::upperToolbarItems(c.state), c.upper) << int(c.state);
        EXPECT_EQ(UqPhotoPagesFactory::lowerToolbarItems(c.state), c.lower) << int(c.state);
    }
}

// Each kind maps to one picture name and a non-null image. Every kind except CommentList is tinted
// with BarTint, and drawnInOwnColours is exactly the inverse of being tinted. FlexibleSpace has no
// item at all.
TEST(PhotoBars, PicturesAreTintedExceptTheCommentList)
{
    const struct {
        Kind kind;
        const char *picture;
        bool tinted;
    } cases[] = {
        {Kind::Done, "icon_a15", true},     {Kind::Save, "icon_a17", true},  {Kind::Favourite, "icon_a18", true},
        {Kind::Share, "icon_a20", true},    {Kind::CommentList, "icon_a22", false},
        {Kind::CommentInput, "commentinput", true},
    };
    for (const auto &c : cases) {
        // The factory hands back a raw pointer that the caller owns; unique_ptr deletes the item
        // at the end of each round.
        std::unique_ptr<PhotoBarItem> item(UqPhotoPagesFactory::makeItem(c.kind));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->pictureName(), QString::fromLatin1(c.picture));
        EXPECT_FALSE(item->currentImage().isNull()) << c.picture;
        EXPECT_EQ(item->drawnInOwnColours(), !c.tinted) << c.picture;
        // The tint colour is only checked for tinted items, because the untinted one keeps its own
        // colours.
        if (c.tinted)
            EXPECT_EQ(item->tintColor(), UqPhotoPagesFactory::BarTint) << c.picture;
    }
    // A flexible space is only a gap in the bar, so makeItem returns null for it.
    EXPECT_FALSE(UqPhotoPagesFactory::makeItem(Kind::FlexibleSpace));
}

// What the viewer answers for a page decides which buttons stay.
TEST(PhotoBars, WithdrawnByTheViewersAnswers)
{
    // The full browsing-state lists; each case below filters these same two lists.
    const QList<Kind> upper = UqPhotoPagesFactory::upperItemsForBrowsingState();
    const QList<Kind> lower = UqPhotoPagesFactory::lowerItemsForBrowsingState();
    // Left at its defaults apart from expectsPhoto, so nothing is withdrawn from either bar.
    UqPhotoPagesController::Answers withPictures;
    withPictures.expectsPhoto = true;
    // With no data source and no actions, Save and CommentInput go, while Favourite and Share
    // stay.
    UqPhotoPagesController::Answers emptyViewer;
    emptyViewer.hasDataSource = false;
    emptyViewer.allowsActivities = emptyViewer.allowsMiscActions = emptyViewer.allowsCommenting = false;
    // Unlike emptyViewer, hasDataSource keeps its default here, and in that case Favourite is
    // withdrawn as well, leaving only Done and Share above.
    UqPhotoPagesController::Answers emptyList; // a push whose set came with no picture
    emptyList.allowsActivities = emptyList.allowsMiscActions = emptyList.allowsCommenting = false;
    // Only commenting is refused, so only CommentInput leaves the lower bar.
    UqPhotoPagesController::Answers noCommenting = withPictures;
    noCommenting.allowsCommenting = false;
    // Existing comments keep the comment input even though commenting is refused.
    UqPhotoPagesController::Answers noCommentingButComments = noCommenting;
    noCommentingButComments.hasComments = true;
    const struct {
        const char *name;
        UqPhotoPagesController::Answers answers;
        QList<Kind> upper, lower;
    } cases[] = {
        {"set with pictures", withPictures, upper, lower},
        {"empty viewer", emptyViewer, {Kind::Done, Kind::FlexibleSpace, Kind::Favourite, Kind::Share},
         {Kind::CommentList}},
        {"push with an empty list", emptyList, {Kind::Done, Kind::FlexibleSpace, Kind::Share}, {Kind::CommentList}},
        {"commenting refused", noCommenting, upper, {Kind::CommentList}},
        {"commenting refused, comments there", noCommentingButComments, upper, lower},
    };
    // The same answers filter both bars. The result keeps the input order and only drops items
    // from it.
    for (const auto &c : cases) {
        EXPECT_EQ(UqPhotoPagesController::withdrawnItems(upper, c.answers), c.upper) << c.name;
        EXPECT_EQ(UqPhotoPagesController::withdrawnItems(lower, c.answers), c.lower) << c.name;
    }
}

// One DEMOPhoto is made per picture. Its attributedCaption is "title|position/count|text", caption
// is the set title, imagename is the picture address, and no action is disabled. An empty picture
// list gives an empty result.
TEST(PhotoRecords, OnePerPictureWithPositionAndText)
{
    // Five pictures, and the second has no text. It must still get its position, with an empty
    // text part: "T|2/5|".
    QList<Picture> tuji;
    for (int i = 1; i <= 5; ++i)
        tuji << Picture{QStringLiteral("http://img.example/%1.jpg").arg(i),
                        i == 2 ? std::nullopt : std::optional<QString>(QStringLiteral("第%1张").arg(i))};
    const QList<DEMOPhoto> photos = UqPhotoPagesController::loadPicDataSource(QStringLiteral("T"), tuji);
    const QStringList captions{"T|1/5|第1张", "T|2/5|", "T|3/5|第3张", "T|4/5|第4张", "T|5/5|第5张"};
    // Asserted rather than expected, so the indexed loop below never reads past either list.
    ASSERT_EQ(photos.size(), captions.size());
    for (int i = 0; i < photos.size(); ++i) {
        EXPECT_EQ(photos[i].attributedCaption, captions[i]);
        EXPECT_EQ(photos[i].caption, QStringLiteral("T"));
        // Every picture here has an address, so dereferencing the optional ImageUrl is sound.
        EXPECT_EQ(photos[i].imagename, *tuji[i].ImageUrl);
        EXPECT_FALSE(photos[i].disabledActivities || photos[i].disabledMiscActions || photos[i].disabledCommenting);
    }
    EXPECT_TRUE(UqPhotoPagesController::loadPicDataSource(QStringLiteral("T"), {}).isEmpty());
}

// photoWithProperties fills imagename from the "imageFile" key, and a key named "imagename" has no
// effect. Caption, attributed caption and comments are copied. Tags and metadata stay empty when
// absent, and addComment appends at the end. An empty map gives an empty imagename.
TEST(PhotoRecords, PropertiesMapByKeyAndCommentsAppend)
{
    DEMOPhoto photo = DEMOPhoto::photoWithProperties({{"imageFile", "http://img.example/a.jpg"},
                                                      {"caption", "题"},
                                                      {"attributedCaption", "题|1/1|文"},
                                                      {"imagename", "ignored"},
                                                      {"comments", QVariantList{"旧评论"}}});
    EXPECT_EQ(photo.imagename, QStringLiteral("http://img.example/a.jpg"));
    EXPECT_EQ(photo.caption, QStringLiteral("题"));
    EXPECT_EQ(photo.attributedCaption, QStringLiteral("题|1/1|文"));
    EXPECT_TRUE(photo.tags.isEmpty());
    EXPECT_TRUE(photo.metaData.isEmpty());
    // QVariantList is implicitly shared, so this copy shares data with photo.comments until one of
    // them is written.
    const QVariantList before = photo.comments;
    photo.addComment(QStringLiteral("新评论"));
    EXPECT_EQ(photo.comments, (QVariantList{"旧评论", "新评论"}));
    EXPECT_EQ(before, QVariantList{"旧评论"}); // a copy taken before stays as it was
    EXPECT_TRUE(DEMOPhoto::photoWithProperties({}).imagename.isEmpty());
}

// The share text comes from the first picture only. HTML entities become plain characters or are
// dropped, line breaks, tabs and tags are removed, and the result is cut to 95 UTF-16 units. Two
// spaces, the link and the sign then follow. With no text or no pictures, only the two spaces, the
// link and the sign remain.
TEST(PhotoShare, TextFromTheFirstPicture)
{
    // The sign starts with its own two spaces and is always appended after the link.
    const QString sign = QStringLiteral("  分享自@鹭洲晨刊");
    const QString link = QStringLiteral("http://m.example/set/8");
    // 200 characters, well past the 95-unit cut, so left(95) is expected.
    const QString long200 = QString(200, QChar(u'潮'));
    // 94 ordinary characters, then one outside the basic plane, whose pair the 95-unit cut would
    // split: the cut goes before it.
    const QString astral = QString(94, QChar(u'a')) + QString::fromUcs4(U"\U0001F30A") + QStringLiteral("bcd");
    // The pair counts as two units.
    const QString astralFirst = QString::fromUcs4(U"\U0001F30A") + QString(100, QChar(u'a'));
    // Each row pairs a picture list with the exact share text expected for it.
    const struct {
        const char *name;
        QList<Picture> tuji;
        QString expected;
    } cases[] = {
        {"plain", {Picture{"a", QStringLiteral("今日")}}, QStringLiteral("今日  ") + link + sign},
        {"entities, breaks and tags",
         {Picture{"a", QStringLiteral("&ldquo;海&rdquo;&nbsp;边\r\n<b>晚</b>\t<br/>霞")}},
         QStringLiteral("\"海\"边晚霞  ") + link + sign},
        {"only the first picture", {Picture{"a", QStringLiteral("一")}, Picture{"b", QStringLiteral("二")}},
         QStringLiteral("一  ") + link + sign},
        {"long text cut", {Picture{"a", long200}}, long200.left(95) + QStringLiteral("  ") + link + sign},
        {"no surrogate split", {Picture{"a", astral}}, astral.left(94) + QStringLiteral("  ") + link + sign},
        {"cut in UTF-16 units", {Picture{"a", astralFirst}}, astralFirst.left(95) + QStringLiteral("  ") + link + sign},
        {"no text", {Picture{"a", std::nullopt}}, QStringLiteral("  ") + link + sign},
        {"no pictures", {}, QStringLiteral("  ") + link + sign},
    };
    // The same link is used for every row; only the pictures change.
    for (const auto &c : cases)
        EXPECT_EQ(UqPhotoPagesController::shareText(c.tuji, link), c.expected) << c.name;
}

} // namespace
