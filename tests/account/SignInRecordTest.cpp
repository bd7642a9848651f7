/*
 * Checks the record that sign-in writes. ZorvDL::writeUserDateInfile stores the user's keys both
 * in a property list in the documents folder and among the preferences, leaving owner-only modes
 * on the record, the preferences file and the documents folder. AppDelegate::ClearPersonInfo
 * removes the record and every key but the telephone number and the user agent. A record that
 * cannot be written must leave none of the keys behind. The last test checks that the sign-in
 * screen's back action leaves no presentation and a one-controller root stack, whether it was
 * presented or pushed.
 */
#include "account/ZorvDL.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "support/AppTest.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Returns the permission bits of a path, or -1 when stat fails; a regular file with mode 0100600
// gives 0600, and the mask drops the sticky and set-id bits.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

class SignInRecordTest : public AppTest
{
protected:
    QString recordPath() const { return DataFolders::documentsFile(QStringLiteral("UserInfo.plist")); }
};

// An empty record with others' read bit (0604) is made first, so the test proves the write
// tightens an existing file rather than only creating a fresh one.
TEST_F(SignInRecordTest, SignInWritesAnOwnerOnlyRecordAndTheUserKeys)
{
    // A record left readable by others from before is replaced by an owner-only one.
    QFile old(recordPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    QFile::setPermissions(recordPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    // The name passed in is stored twice, as UserName and as Nick, as the expected map shows.
    ASSERT_TRUE(ZorvDL::writeUserDateInfile(QStringLiteral("海鸥"), QStringLiteral("1024"), QStringLiteral("tok-9"),
                                            QStringLiteral("http://img.example/a.png"), QStringLiteral("13800005678"),
                                            QStringLiteral("qiyu/3.9")));
    const auto record = PropertyList::read(recordPath());
    ASSERT_TRUE(record);
    const QVariantMap expected{{QStringLiteral("UID"), QStringLiteral("1024")},
                               {QStringLiteral("UserName"), QStringLiteral("海鸥")},
                               {QStringLiteral("token"), QStringLiteral("tok-9")},
                               {QStringLiteral("photo"), QStringLiteral("http://img.example/a.png")},
                               {QStringLiteral("Nick"), QStringLiteral("海鸥")},
                               {QStringLiteral("telephone"), QStringLiteral("13800005678")},
                               {QStringLiteral("user_agent"), QStringLiteral("qiyu/3.9")}};
    EXPECT_EQ(*record, expected);
    EXPECT_EQ(modeOf(recordPath()), 0600);
    // The preferences file is checked for owner-only mode too, since it holds the same token.
    EXPECT_EQ(modeOf(DataFolders::root() + QStringLiteral("/Preferences.json")), 0600);

    EXPECT_EQ(modeOf(DataFolders::documents()), 0700);

    // Both copies agree: every key is among the preferences too.
    Preferences &prefs = Preferences::instance();
    // Reloaded from disk so the comparison reads what was written, not values cached in memory.
    prefs.reload();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(prefs.string(it.key()), it.value().toString()) << it.key().toStdString();

    EXPECT_TRUE(AppDelegate::ChekInfo());
    AppDelegate::ClearPersonInfo();
    EXPECT_FALSE(AppDelegate::ChekInfo());
    EXPECT_FALSE(QFile::exists(recordPath()));
    // The keys that make a user go; the telephone number and the user agent stay.
    prefs.reload();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Clearing must remove UserName, UID, token, photo and Nick while keeping these two keys.
        const bool stays = it.key() == QLatin1String("telephone") || it.key() == QLatin1String("user_agent");
        EXPECT_EQ(prefs.contains(it.key()), stays) << it.key().toStdString();
    }
}

// A folder created at the record's own path makes opening the file for writing fail.
TEST_F(SignInRecordTest, RecordThatCannotBeWrittenLeavesNoPreferenceKeys)
{
    // A folder where the record should be: the write fails, and no token is left without a user.
    ASSERT_TRUE(QDir().mkpath(recordPath()));
    EXPECT_FALSE(ZorvDL::writeUserDateInfile(QStringLiteral("海鸥"), QStringLiteral("1"), QStringLiteral("tok"),
                                             QString(), QString(), QString()));
    // Reloaded so a key written to disk before the failure would show up.
    Preferences::instance().reload();
    EXPECT_FALSE(Preferences::instance().contains(QStringLiteral("token")));
    EXPECT_FALSE(Preferences::instance().contains(QStringLiteral("UserName")));
}

// Case "1" is presented in its own navigation controller and case "" is pushed on the root stack;
// in both, the back action must leave no presentation and only the root controller.
TEST_F(SignInRecordTest, OpenedByAPageTheSignInScreenClosesItsPresentation)
{
    launchToMainScreen();
    const struct {
        const char *pushType;
        bool presented;
    } cases[] = {{"1", true}, {"", false}};
    for (const auto &c : cases) {
        auto *signIn = new ZorvDL;
        signIn->setProperty("pushType", QString::fromLatin1(c.pushType));
        signIn->setProperty("VideoIn", false);
        if (c.presented)
            slider()->presentViewController(new NavigationController(signIn), true);
        else
            rootNav()->pushViewController(signIn, true);
        // The 300 ms advances let the opening animation and then the closing one finish before the
        // checks.
        clock.advance(300);
        signIn->leftAction();
        clock.advance(300);
        EXPECT_FALSE(rootNav()->presentedViewController()) << c.pushType;
        EXPECT_EQ(rootNav()->viewControllers().size(), 1) << c.pushType;
    }
}

} // namespace
