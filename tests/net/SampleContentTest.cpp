// The stand-in server's sample content holds no markup where the app shows server text as plain
// text: only the fields the server answers as HTML (an article's or a biography's body, a board
// item's and an official reply's text, the older board's complaint text) may carry tags.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Texts that are HTML by the interface: by file and key.
bool answeredAsHtml(const QString &file, const QString &key)
{
    if (key == QLatin1String("body") || key == QLatin1String("ref"))
        return true; // an article's body and its pictures' markers in it
    return key == QLatin1String("content")
        && (file == QLatin1String("board/views.json") || file == QLatin1String("older_board/view.json"));
}

void collectMarkup(const QString &file, const QString &path, const QString &key, const QJsonValue &value, QStringList &found)
{
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z/!][^>]*>"));
    if (value.isString()) {
        if (!answeredAsHtml(file, key) && tag.match(value.toString()).hasMatch())
            found << QStringLiteral("%1 %2: %3").arg(file, path, value.toString());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            collectMarkup(file, path + QStringLiteral("[%1]").arg(i), key, array.at(i), found);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectMarkup(file, path + u'.' + it.key(), it.key(), it.value(), found);
    }
}

TEST(SampleContent, NoMarkupInTextsShownAsPlainText)
{
    const QDir content(QStringLiteral(QIYU_DEMO_CONTENT_DIR));
    QStringList found;
    int files = 0;
    for (QDirIterator it(content.path(), {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << f.fileName().toStdString();
        const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        collectMarkup(content.relativeFilePath(f.fileName()), QString(), QString(), root, found);
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(found, QStringList());
}

}
