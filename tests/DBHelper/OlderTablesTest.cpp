// The older tables of zorv.db: stored tip-offs and their files, complaint lookups, removed
// items, older articles and the older lists.
#include "DBHelper/DBUtils.h"
#include "DBHelper/Stores.h"
#include "DBHelper/ZorvFile.h"
#include "net/models/TipOff.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh data folder, so zorv.db starts absent and a table appears only once some
// DBUtils call creates it. The helpers fill just the fields the tests compare and leave the rest
// unset, so the tests can see what the store writes for unset fields.
class OlderTablesTest : public ::testing::Test
{
protected:
    // Its path() holds the Documents folder with zorv.db, which
    // FilesAreFoundAfterTheDataFolderMoves renames into another folder.
    FreshDataFolder data;

    // A file row for tip-off `cid` at `path`, in upload state "0". tid and filename are empty
    // strings, and sourceid, fileuploadedsize, serverfileUrl and filesize stay unset.
    static ContributionTask task(const char *cid, const QString &path)
    {
        ContributionTask t;
        t.cid = QString::fromUtf8(cid);
        t.tid = "";
        t.filepath = path;
        t.filename = "";
        t.filetype = "image";
        t.uploadstate = "0";
        return t;
    }
    // A tip-off with every text field filled and the given upload state, "0" by default. tasks is
    // left unset, so it reads back as "(null)".
    static Contribution tipOff(const char *cid, const char *state = "0")
    {
        Contribution c;
        c.cId = QString::fromUtf8(cid);
        c.title = u"路灯不亮"_s;
        c.content = u"汐城湾路段路灯坏了一周"_s;
        c.type = "image";
        c.latitude = "24.48";
        c.longitude = "118.08";
        c.address = u"汐城湾路"_s;
        c.contributionName = u"林先生"_s;
        c.contributionPhone = "13800000000";
        c.onlyuploadwifi = "0";
        c.uploadState = QString::fromUtf8(state);
        return c;
    }
    // An absolute path under the data folder's Caches/upload directory, which is the kind of path
    // the store keeps relative to the data folder.
    static QString uploadFile(const char *name)
    {
        return DataFolders::cachesFile(QStringLiteral("upload/") + QString::fromUtf8(name));
    }
};

// Two files and one tip-off share cid c-1, and the test follows them from first read through the
// upload marks and the sent mark to deletion.
TEST_F(OlderTablesTest, TipOffLifecycle)
{
    DBUtils::addContributionTask(task("c-1", uploadFile("a.jpg")));
    DBUtils::addContributionTask(task("c-1", uploadFile("b.jpg")));
    DBUtils::addContribution(tipOff("c-1"));

    auto tasks = DBUtils::getContributionTaskByContributionId(u"c-1"_s);
    // Files come back in the order they were added, so tasks[0] is a.jpg.
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].filepath, uploadFile("a.jpg"));
    // Unset fields read back as the text the store writes for them.
    EXPECT_EQ(tasks[0].sourceid, "(null)");
    EXPECT_EQ(tasks[0].fileuploadedsize, "(null)");
    EXPECT_EQ(tasks[0].serverfileUrl, "(null)");
    // filesize is never set by task(), and unlike the text columns it reads back unset rather than
    // as "(null)".
    EXPECT_FALSE(tasks[0].filesize);

    // The first stored path of an uploaded file is kept.
    DBUtils::updateContributionTaskById(tasks[0]._id, u"/upload/2024/a1.jpg"_s);
    // This call finds the row's uploadstate already "1" and so changes nothing.
    // SentStateAndFileStateRules shows which states accept a path.
    DBUtils::updateContributionTaskById(tasks[0]._id, u"/upload/2024/a2.jpg"_s);
    const auto first = DBUtils::getContributionTaskItem(tasks[0]._id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->uploadstate, "1");
    EXPECT_EQ(first->serverfileUrl, "/upload/2024/a1.jpg");
    // Only the updated row moves to "1"; b.jpg keeps its "0".
    EXPECT_EQ(DBUtils::getContributionTaskItem(tasks[1]._id)->uploadstate, "0");

    // Marks c-1's tip-off as sent, turning its uploadState from "0" to "1" as the list read below
    // shows.
    DBUtils::updateContributionByContributionId(u"c-1"_s);
    auto all = DBUtils::getAllContributions();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].uploadState, "1");
    EXPECT_EQ(all[0].tasks, "(null)");
    EXPECT_EQ(all[0].contributionName, u"林先生"_s);
    const auto byCid = DBUtils::getContributionByContributionId(u"c-1"_s);
    ASSERT_TRUE(byCid);
    EXPECT_EQ(byCid->title, u"路灯不亮"_s);
    EXPECT_FALSE(byCid->uploadState); // only the list read hands out the state

    // The transfer list deletes a row by its _id and its files by the tip-off's cid.
    DBUtils::clearSingleContributionById(all[0]._id);
    DBUtils::clearSingleContributionTaskById(all[0].cId);
    EXPECT_TRUE(DBUtils::getAllContributions().isEmpty());
    EXPECT_TRUE(DBUtils::getContributionTaskByContributionId(u"c-1"_s).isEmpty());
}

// A file under the data folder is stored relative to it and so is found again at a new root, while
// a path outside the folder is stored and returned as given.
TEST_F(OlderTablesTest, FilesAreFoundAfterTheDataFolderMoves)
{
    DBUtils::addContributionTask(task("c-1", uploadFile("a.jpg")));
    DBUtils::addContributionTask(task("c-1", u"/elsewhere/b.jpg"_s));
    // a.jpg becomes "../Caches/upload/a.jpg", which is relative to the Documents folder that holds
    // zorv.db. /elsewhere/b.jpg stays absolute.
    EXPECT_EQ(ZorvFile::rows("SELECT filepath FROM contribution_task ORDER BY _id"),
              (QList<QStringList>{{"../Caches/upload/a.jpg"}, {"/elsewhere/b.jpg"}}));

    // The same files in another data folder.
    Stores::closeAll();
    // The store was closed just before, so the next read opens zorv.db under the new root.
    // QTemporaryDir removes the folder when the test ends.
    QTemporaryDir moved;
    // Only Documents is moved, and no file has to exist at either place for the path to be
    // rebuilt.
    ASSERT_TRUE(QDir().rename(data.path() + "/Documents", moved.path() + "/Documents"));
    DataFolders::setRoot(moved.path());
    const auto tasks = DBUtils::getContributionTaskByContributionId(u"c-1"_s);
    ASSERT_EQ(tasks.size(), 2);
    // "../Caches/upload/a.jpg" resolved from moved/Documents gives moved/Caches/upload/a.jpg.
    EXPECT_EQ(tasks[0].filepath, moved.path() + "/Caches/upload/a.jpg");
    EXPECT_EQ(tasks[1].filepath, "/elsewhere/b.jpg");
    // Closes the store opened in the moved folder before QTemporaryDir deletes it.
    Stores::closeAll();
}

TEST_F(OlderTablesTest, SentStateAndFileStateRules)
{
    // Nothing stored yet: no table, nothing changes.
    DBUtils::updateContributionByContributionId(u"c-1"_s);
    // Neither update creates zorv.db or a table when nothing is stored: tables() finds no file and
    // returns empty.
    DBUtils::updateContributionTaskById(u"1"_s, u"/x.jpg"_s);
    EXPECT_TRUE(ZorvFile::tables().isEmpty());

    // Rows may share a cid: c-1 gets two unsent rows, and c-2 gets one sent row and one unsent
    // row.
    DBUtils::addContribution(tipOff("c-1", "0"));
    DBUtils::addContribution(tipOff("c-1", "0"));
    DBUtils::addContribution(tipOff("c-2", "1"));
    DBUtils::addContribution(tipOff("c-2", "0"));
    // A cid with no rows changes nothing.
    DBUtils::updateContributionByContributionId(u"unknown"_s);
    DBUtils::updateContributionByContributionId(u"c-1"_s); // every row of c-1
    DBUtils::updateContributionByContributionId(u"c-2"_s); // its first row is already sent
    // A missing cid changes nothing either.
    DBUtils::updateContributionByContributionId(std::nullopt);
    QStringList states;
    for (const auto &c : DBUtils::getAllContributions())
        states << *c.uploadState;
    // Rows are listed in insertion order. Both c-1 rows are marked, and c-2's first row stays "1".
    // c-2's second row stays "0" because the first row of c-2 was already sent.
    EXPECT_EQ(states, (QStringList{"1", "1", "1", "0"}));

    // Each case pairs a file row's uploadstate with whether a path update is taken. "0", unset,
    // empty and "abc" take it, while "1", "2" and " 1" refuse it.
    struct Case { std::optional<QString> state; bool marks; };
    const Case cases[] = {{u"0"_s, true}, {std::nullopt, true}, {u""_s, true}, {u"abc"_s, true},
                          {u"1"_s, false}, {u"2"_s, false}, {u" 1"_s, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state.value_or("<unset>").toStdString());
        // Emptying the table each round leaves c-3 with exactly one row, so value(0) is that row.
        DBUtils::clearAllContributionTask();
        ContributionTask t = task("c-3", uploadFile("x.jpg"));
        t.uploadstate = c.state;
        DBUtils::addContributionTask(t);
        const auto id = DBUtils::getContributionTaskByContributionId(u"c-3"_s).value(0)._id;
        DBUtils::updateContributionTaskById(id, u"/srv/x.jpg"_s);
        const auto after = DBUtils::getContributionTaskItem(id);
        ASSERT_TRUE(after);
        // A refused update leaves serverfileUrl as the "(null)" text an unset field reads back as.
        EXPECT_EQ(after->serverfileUrl, c.marks ? u"/srv/x.jpg"_s : u"(null)"_s);
        // The state is checked only when the path was taken; a refused row keeps whatever state it
        // had.
        if (c.marks)
            EXPECT_EQ(after->uploadstate, "1");
    }
    // An id with no row and an id that is not a number both give no item.
    EXPECT_FALSE(DBUtils::getContributionTaskItem(u"999"_s));
    EXPECT_FALSE(DBUtils::getContributionTaskItem(u"x"_s));
}

TEST_F(OlderTablesTest, FilesAreDeletedByTheirTipOff)
{
    DBUtils::addContributionTask(task("c-1", uploadFile("a.jpg")));
    DBUtils::addContributionTask(task("c-2", uploadFile("b.jpg")));
    DBUtils::addContributionTask(task("c-1", uploadFile("c.jpg")));
    // A row id that equals no tip-off's cid removes nothing.
    DBUtils::clearSingleContributionTaskById(u"1"_s);
    // A missing cid removes nothing too.
    DBUtils::clearSingleContributionTaskById(std::nullopt);
    // rows() returns every column as text, so the count compares as "3".
    EXPECT_EQ(ZorvFile::rows("SELECT count(*) FROM contribution_task").value(0).value(0), "3");
    DBUtils::clearSingleContributionTaskById(u"c-1"_s);
    const auto left = ZorvFile::rows("SELECT cid FROM contribution_task");
    EXPECT_EQ(left, (QList<QStringList>{{"c-2"}}));
    // Unlike the call by cid, this empties the whole table.
    DBUtils::clearAllContributionTask();
    EXPECT_TRUE(ZorvFile::rows("SELECT cid FROM contribution_task").isEmpty());
}

TEST_F(OlderTablesTest, ComplaintLookups)
{
    ComplainAreaModel area;
    area.ID = "3";
    area.name = u"苇州"_s;
    DBUtils::saveAreaListItem(area);
    area.name = u"苇州市"_s; // the same id under a new name is another row
    DBUtils::saveAreaListItem(area);
    // Saving never replaces by ID, so both the old and the new name are rows under id 3.
    EXPECT_EQ(ZorvFile::rows("SELECT count(*) FROM complain_area").value(0).value(0), "2");
    const auto byNewName = DBUtils::getComplainAreaListItemByName(u"苇州市"_s);
    ASSERT_TRUE(byNewName);
    EXPECT_EQ(byNewName->ID, "3");
    // The lookup needs both id and name to match: id 3 with the old name still finds the first
    // row, while id 4 with that name finds none.
    EXPECT_TRUE(DBUtils::getComplainAreaListItem(u"3"_s, u"苇州"_s));
    EXPECT_FALSE(DBUtils::getComplainAreaListItem(u"4"_s, u"苇州"_s));
    EXPECT_FALSE(DBUtils::getComplainAreaListItemByName(u"汐城"_s));

    EXPECT_FALSE(DBUtils::getComplainCategoryListItemByName(u"交通出行"_s)); // no table yet
    ComplainCategoryModel category;
    category.ID = "12";
    category.name = u"交通出行"_s;
    DBUtils::saveComplainCategoryListItem(category);
    // A category lookup returns a ComplainAreaModel, the same id-and-name shape that areas use.
    const std::optional<ComplainAreaModel> found = DBUtils::getComplainCategoryListItemByName(u"交通出行"_s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ID, "12");
    EXPECT_EQ(found->name, u"交通出行"_s);
    EXPECT_TRUE(DBUtils::getComplainCategoryListItem(u"12"_s, u"交通出行"_s));
    // Areas and categories are apart.
    EXPECT_FALSE(DBUtils::getComplainAreaListItemByName(u"交通出行"_s));
}

TEST_F(OlderTablesTest, RemovedItems)
{
    // Unlike the update calls in SentStateAndFileStateRules, this lookup on an empty store creates
    // the delete_newsitem table.
    EXPECT_FALSE(DBUtils::isExistsDeleteItem(u"2361"_s, u"1"_s));
    EXPECT_EQ(ZorvFile::tables(), QStringList{"delete_newsitem"});
    // A missing class id or a missing item id stores nothing.
    DBUtils::saveDeleteItem(std::nullopt, u"1"_s);
    DBUtils::saveDeleteItem(u"2361"_s, std::nullopt);
    EXPECT_TRUE(ZorvFile::rows("SELECT * FROM delete_newsitem").isEmpty());
    DBUtils::saveDeleteItem(u"2361"_s, u"1"_s);
    // Saving the same pair twice still leaves it found; how many rows that makes is not checked.
    DBUtils::saveDeleteItem(u"2361"_s, u"1"_s);
    EXPECT_TRUE(DBUtils::isExistsDeleteItem(u"2361"_s, u"1"_s));
    EXPECT_FALSE(DBUtils::isExistsDeleteItem(u"2361"_s, u"2"_s));
    // The two arguments are not interchangeable: swapping them finds nothing.
    EXPECT_FALSE(DBUtils::isExistsDeleteItem(u"1"_s, u"2361"_s));
    EXPECT_FALSE(DBUtils::isExistsDeleteItem(std::nullopt, u"1"_s));
}

TEST_F(OlderTablesTest, OlderArticles)
{
    // Neither lookup creates a table when nothing is stored.
    EXPECT_FALSE(DBUtils::getNewsDetailsById(u"1"_s));
    NewsDetails probe;
    probe.title = u"标题"_s;
    EXPECT_FALSE(DBUtils::getNewsDetails(probe));
    EXPECT_TRUE(ZorvFile::tables().isEmpty());

    NewsDetails d;
    d.newsID = "5001";
    d.classID = "2361";
    d.title = u"砚江古镇灯会开幕"_s;
    d.content = "<p>正文</p>";
    d.publishTime = "2024-04-02 08:00";
    d.source = u"鹭洲晨刊"_s;
    d.url = "http://x/5001";
    d.isStore = "0";
    d.newsType = "0";
    d.replys = "12"; // not stored
    DBUtils::addNewsDetail(d);

    const auto byId = DBUtils::getNewsDetailsById(u"5001"_s);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->title, d.title);
    EXPECT_EQ(byId->source, d.source);
    // author was never set, so it reads back as the "(null)" text.
    EXPECT_EQ(byId->author, "(null)");
    EXPECT_EQ(byId->newsType, "0");
    EXPECT_FALSE(byId->url); // not read back by id
    EXPECT_FALSE(byId->replys);

    probe.publishTime = d.publishTime;
    probe.title = d.title;
    // The lookup matches title together with publishTime, so a different time below finds nothing.
    const auto byTitle = DBUtils::getNewsDetails(probe);
    ASSERT_TRUE(byTitle);
    EXPECT_EQ(byTitle->newsID, "5001");
    EXPECT_EQ(byTitle->content, "<p>正文</p>");
    // This read fills newsID and content but not source, while the read by id returned source.
    EXPECT_FALSE(byTitle->source);
    probe.publishTime = "2024-04-03 08:00";
    EXPECT_FALSE(DBUtils::getNewsDetails(probe));
}

TEST_F(OlderTablesTest, OlderLists)
{
    NewsItem item;
    item.newsID = "1";
    item.classID = "2408";
    item.title = u"投诉"_s;
    item.publishTime = "1712023200";
    // Adding to the news list leaves nothing behind: both reads come back empty, and after the
    // clear zorv.db holds no table at all.
    DBUtils::sharedManager()->addNewsListItem(item);
    EXPECT_FALSE(DBUtils::getNewsListItem(item));
    EXPECT_TRUE(DBUtils::getNewNewsListItem(u"2408"_s, 10).isEmpty());
    DBUtils::clearAllNewsListItem(u"2408"_s);
    EXPECT_TRUE(ZorvFile::tables().isEmpty());

    // Twelve complaint items, ids "0" to "11", all with the same class and title.
    for (int i = 0; i < 12; ++i) {
        item.newsID = QString::number(i);
        DBUtils::addComplainsListItem(item);
    }
    item.newsID = "3";
    const auto found = DBUtils::getComplainsListItem(item);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->classID, "2408");
    // The single-item read fills classID, gives the unset isPic as "(null)" and does not fill
    // title.
    EXPECT_EQ(found->isPic, "(null)");
    EXPECT_FALSE(found->title);
    // With no class and page 0, the list read returns the first ten rows, ids "0" to "9", and this
    // read does fill title.
    const auto firstTen = DBUtils::getNewCompliseListItem(std::nullopt, 0);
    ASSERT_EQ(firstTen.size(), 10);
    EXPECT_EQ(firstTen.last().newsID, "9");
    EXPECT_EQ(firstTen.first().title, u"投诉"_s);
    // The argument has no effect: the whole complaint list is cleared.
    DBUtils::clearAllComplainsListItem(u"ignored"_s);
    EXPECT_FALSE(DBUtils::getComplainsListItem(item));
    // Complaints are kept apart from the news list, so news_list never appears.
    EXPECT_FALSE(ZorvFile::tables().contains("news_list"));
}

TEST_F(OlderTablesTest, SubmissionDrafts)
{
    DBUtils &db = *DBUtils::sharedManager();
    // tipOffForSend hands out a new draft through a pointer, and addSingleTipOff takes the draft
    // itself.
    auto draft = TipOff::tipOffForSend();
    draft->title = u"路灯不亮"_s;
    draft->type = "1";
    draft->area = u"汐城"_s;
    draft->name = u"林先生"_s;
    draft->mobile = "13800000000";
    draft->address = u"汐城湾路"_s; // not stored
    db.addSingleTipOff(*draft);
    db.addSingleTipOff(*TipOff::tipOffForSend());

    const auto stored = db.getAllTipOffFromDB();
    ASSERT_EQ(stored.size(), 2);
    // ID is the row's _id, which is "1" for the first row of a fresh table.
    EXPECT_EQ(stored[0]->ID, "1");
    EXPECT_EQ(stored[0]->title, u"路灯不亮"_s);
    // content was not set on this draft yet reads back as an empty string, while the empty draft's
    // unset title reads back as "(null)".
    EXPECT_EQ(stored[0]->content, "");
    EXPECT_EQ(stored[0]->mobile, "13800000000");
    EXPECT_FALSE(stored[0]->address);
    EXPECT_EQ(stored[1]->title, "(null)");
    // Only the first seven columns are written.
    EXPECT_EQ(ZorvFile::rows("SELECT tipoff_imageData, tipoff_imagePath, defaults5 FROM tipoff WHERE _id = 1"),
              (QList<QStringList>{{"", "<NULL>", "<NULL>"}}));

    // The delete reports false for a missing id and true once row 1 is removed, leaving the empty
    // draft.
    EXPECT_FALSE(db.deleteSingleTipOffById(std::nullopt));
    EXPECT_TRUE(db.deleteSingleTipOffById(u"1"_s));
    EXPECT_EQ(db.getAllTipOffFromDB().size(), 1);
    db.clearAllTipOff();
    EXPECT_TRUE(db.getAllTipOffFromDB().isEmpty());
}

}
