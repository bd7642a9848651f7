// README.md and the pages under docs/ say what the code is: every file or folder they name in
// backticks is there, every class, function or constant they name in backticks is in the sources,
// and a constant they give a value (`Name` = 64) has that value in the code.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString Root = QStringLiteral(QIYU_SOURCE_DIR);

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList documents()
{
    QStringList docs{Root + QStringLiteral("/README.md")};
    for (const QFileInfo &f : QDir(Root + QStringLiteral("/docs")).entryInfoList({QStringLiteral("*.md")}, QDir::Files))
        docs << f.filePath();
    return docs;
}

// The program's own text: sources, scripts and build files, with every file's name.
struct Code
{
    QString text;
    QSet<QString> words;
    QSet<QString> fileNames;
    QSet<QString> baseNames; // file names without their kind
    QStringList paths;        // every file and folder, from the root
};

const Code &code()
{
    static const Code c = [] {
        Code c;
        const QStringList dirs{QStringLiteral("src"),   QStringLiteral("tests"),   QStringLiteral("demo"),
                               QStringLiteral("bench"), QStringLiteral("scripts"), QStringLiteral("cmake"),
                               QStringLiteral("resources")};
        const QStringList kinds{QStringLiteral("*.cpp"), QStringLiteral("*.h"),   QStringLiteral("*.sh"),
                                QStringLiteral("*.py"),  QStringLiteral("*.txt"), QStringLiteral("*.cmake"),
                                QStringLiteral("*.js"),  QStringLiteral("*.qrc"), QStringLiteral("*.html")};
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        const auto take = [&](const QString &text) {
            c.text += text;
            for (auto m = word.globalMatch(text); m.hasNext();)
                c.words.insert(m.next().captured());
        };
        for (const QString &dir : dirs) {
            QDirIterator it(Root + QLatin1Char('/') + dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                if (f.filePath().startsWith(Root + QStringLiteral("/tests/docs")))
                    continue; // this check's own examples
                c.paths << f.filePath().mid(Root.size() + 1);
                if (f.isDir())
                    continue;
                c.fileNames.insert(f.fileName());
                c.baseNames.insert(f.completeBaseName());
                if (QDir::match(kinds, f.fileName()) && !f.filePath().contains(QLatin1String("/fuzz/corpus/")))
                    take(readAll(f.filePath()));
            }
        }
        take(readAll(Root + QStringLiteral("/CMakeLists.txt")));
        return c;
    }();
    return c;
}

// What a backticked span names, if it names something this test can look for.
enum class Kind { Path, FileName, Name, Other };

Kind kindOf(const QString &span)
{
    static const QRegularExpression name(QStringLiteral("^~?[A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)*(\\(\\))?$"));
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_.-]+\\.(cpp|h|sh|py|md|qrc|js|cmake)$"));
    if (span.contains(QLatin1Char(' ')) || span.contains(QChar(0x2026)) || span.contains(QLatin1Char('*'))
        || span.contains(QLatin1Char('<')) || span.contains(QLatin1Char('$')))
        return Kind::Other;
    if (span.contains(QLatin1Char('/')) && !span.contains(QLatin1String("://")) && !span.startsWith(QLatin1Char('/')))
        return Kind::Path;
    if (fileName.match(span).hasMatch())
        return Kind::FileName;
    // Names of the code: qualified ones, and one-word names in the code's own case (Camel, k-prefixed).
    if (name.match(span).hasMatch()
        && (span.contains(QLatin1String("::")) || span.front().isUpper() || span.endsWith(QLatin1String("()"))))
        return Kind::Name;
    return Kind::Other;
}

// A file or folder of the tree (from its root, from a source root, or the end of a longer path),
// or a place the code itself names (what a build or a script writes).
bool pathExists(QString path)
{
    path.remove(QRegularExpression(QStringLiteral("#.*$")));
    if (code().text.contains(path))
        return true;
    // What a build makes is not in the tree: the build must name it (a target, a file it writes),
    // whether or not this checkout has built it.
    static const QRegularExpression built(QStringLiteral("^build(-san)?/"));
    if (built.match(path).hasMatch()) {
        const QString made = path.section(QLatin1Char('/'), -1);
        return code().words.contains(made) || code().text.contains(made);
    }
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const QString &p : code().paths)
        if (p == path || p.endsWith(QLatin1Char('/') + path))
            return true;
    const QStringList bases{QString(), QStringLiteral("src/"), QStringLiteral("tests/"), QStringLiteral("docs/"),
                            QStringLiteral("resources/"), QStringLiteral("demo/")};
    for (const QString &base : bases)
        for (const char *ending : {"", ".cpp", ".h"})
            if (QFileInfo::exists(Root + QLatin1Char('/') + base + path + QLatin1String(ending)))
                return true;
    return false;
}

// A name of the code (each part of a qualified one), a test file's name, or a setting the app
// reads (QIYU_ and the name it looks up).
bool nameExists(QString name)
{
    name.remove(QStringLiteral("()"));
    name.remove(QLatin1Char('~'));
    if (code().baseNames.contains(name))
        return true;
    if (name.startsWith(QLatin1String("QIYU_")) && code().words.contains(name.mid(5)))
        return true;
    for (const QString &part : name.split(QStringLiteral("::")))
        if (!code().words.contains(part))
            return false;
    return true;
}

} // namespace

TEST(DocsTruth, EveryNameAFileOrAValueInTheDocsIsInTheCode)
{
    static const QRegularExpression span(QStringLiteral("`([^`\\n]+)`"));
    static const QRegularExpression valued(QStringLiteral("`([A-Za-z_][A-Za-z0-9_:]*)`\\s*=\\s*([0-9][0-9_.]*)"));
    QStringList wrong;
    for (const QString &doc : documents()) {
        const QString text = readAll(doc);
        ASSERT_FALSE(text.isEmpty()) << doc.toStdString();
        const QString where = QFileInfo(doc).fileName();
        for (auto m = span.globalMatch(text); m.hasNext();) {
            const QString s = m.next().captured(1);
            switch (kindOf(s)) {
            case Kind::Path:
                if (!pathExists(s))
                    wrong << where + QStringLiteral(": no file or folder ") + s;
                break;
            case Kind::FileName:
                if (!code().fileNames.contains(s))
                    wrong << where + QStringLiteral(": no file named ") + s;
                break;
            case Kind::Name:
                if (!nameExists(s))
                    wrong << where + QStringLiteral(": the code has no ") + s;
                break;
            case Kind::Other: break;
            }
        }
        for (auto m = valued.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString last = match.captured(1).split(QStringLiteral("::")).last();
            const QRegularExpression defined(QStringLiteral("\\b%1\\s*=\\s*%2\\b")
                                                 .arg(QRegularExpression::escape(last), QRegularExpression::escape(match.captured(2))));
            if (!defined.match(code().text).hasMatch())
                wrong << where + QStringLiteral(": %1 is not %2 in the code").arg(match.captured(1), match.captured(2));
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// The check itself: names the code does not have, paths that are not there and a wrong value are
// found; what the code has passes.
TEST(DocsTruth, TheCheckFindsWhatIsNotThere)
{
    EXPECT_EQ(kindOf(QStringLiteral("src/platform/widgets/Images.h")), Kind::Path);
    EXPECT_TRUE(pathExists(QStringLiteral("src/platform/widgets/Images.h")));
    EXPECT_TRUE(pathExists(QStringLiteral("tests/e2e/DenseScreenTest")));
    EXPECT_FALSE(pathExists(QStringLiteral("bench/bench_video_cost.ui")));
    EXPECT_TRUE(pathExists(QStringLiteral("build-san/tests/hunt/qiyu_hunt")));
    EXPECT_FALSE(pathExists(QStringLiteral("build/tests/qiyu_nothing")));
    EXPECT_EQ(kindOf(QStringLiteral("Images::canvas")), Kind::Name);
    EXPECT_TRUE(nameExists(QStringLiteral("Images::canvas")));
    EXPECT_FALSE(nameExists(QStringLiteral("Images::sharpen")));
    EXPECT_EQ(kindOf(QStringLiteral("preload=\"none\"")), Kind::Other);
    EXPECT_EQ(kindOf(QStringLiteral("controls")), Kind::Other);
    const QRegularExpression defined(QStringLiteral("\\bkBusyTimeoutMs\\s*=\\s*5000\\b"));
    EXPECT_TRUE(defined.match(code().text).hasMatch());
}
