/*
 * Makes the cache folders the upload flow needs, reads "#rrggbb" texts into colours, checks file
 * names and writes files atomically. The methods are static and share no state.
 */
#include "utils/FileExistUtil.h"

#include "platform/core/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Reads the leading hex digits of a pair, after leading blanks; 0 when there are none.
int scanHexPair(QStringView pair)
{
    qsizetype i = 0;
    while (i < pair.size() && pair[i].isSpace())
        ++i;
    int value = 0;
    for (; i < pair.size() && hexDigit(pair[i]) >= 0; ++i)
        value = value * 16 + hexDigit(pair[i]);
    return value;
}

}

void FileExistUtil::checkComplainsImageCache()
{
    for (const char *name : {"upload", "ImageCaches"}) {
        const QString path = DataFolders::cachesFile(QString::fromLatin1(name));
        if (!QFileInfo(path).isDir())
            QDir().mkpath(path);
    }
}

QColor FileExistUtil::colorWithHexString(const QString &hex)
{
    // The length check before stripping lets short texts out early; after stripping, exactly six
    // digits must remain. So "#FFF" and "0XFF8000AA" both give the clear colour.
    QString s = hex.trimmed().toUpper();
    if (s.size() < 6)
        return QColor(0, 0, 0, 0);
    if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    if (s.size() != 6)
        return QColor(0, 0, 0, 0);
    const QStringView v(s);
    // Each pair is scaled to the range 0 to 1: "#FF8000" gives 255/255, 128/255 and 0, fully
    // opaque.
    return QColor::fromRgbF(float(scanHexPair(v.mid(0, 2)) / 255.0), float(scanHexPair(v.mid(2, 2)) / 255.0),
                            float(scanHexPair(v.mid(4, 2)) / 255.0), 1.0f);
}

bool FileExistUtil::isPlainFileName(const QString &name)
{
    // Any "..", even inside a name such as "a..b", is refused.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QLatin1String(".."));
}

bool FileExistUtil::writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    // commit renames the temporary file over `path` only when every write succeeded; otherwise the
    // old file stays and false is returned.
    return file.commit();
}
