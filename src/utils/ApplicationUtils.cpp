/*
 * Implements the app-wide helpers: a lazily built city table searched by name, a first-start
 * marker kept in a property-list file and in preferences, and a truncated MD5 text. It also holds
 * advert posts handed to the network pool, picture scaling and saving, a per-day log file and the
 * device UUID. The city table is cached per instance. The static helpers share only the files and
 * preferences they touch.
 */
#include "utils/ApplicationUtils.h"

#include "net/NetRequestUtils.h"
#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PropertyList.h"
#include "platform/core/WebAddress.h"
#include "utils/DateHelpers.h"
#include "utils/FileExistUtil.h"
#include "utils/ToastOverlay.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kAppUseInfo = QStringLiteral("AppUseInfo.plist");
const QString kAppUseType = QStringLiteral("AppUseType");
const QString kHasUsed = QStringLiteral("hasUsed");


}

const QList<CzCity> &ApplicationUtils::cityArray()
{
    // Only the first call builds the list; later calls return the cached one, so the reference
    // lives as long as this instance.
    if (!m_cityArray) {
        // Each city's banner column is its local-news column plus 330.
        const struct { const char *name; int newsId; } table[] = {
            {"雁岭关", 2401}, {"苇州", 2394}, {"砚江", 2393}, {"溪南", 2400}, {"桐浦", 2395},
            {"榴乡", 2396},   {"檀屿", 2399}, {"棠川", 2392}, {"荻口", 2398}, {"梧陂", 2391},
            {"栎原", 2397},   {"枫渡", 2389}, {"岚溪", 2390}, {"汐城", 2388},
        };
        QList<CzCity> cities;
        for (const auto &row : table)
            cities.append(CzCity::initWithName(QString::fromUtf8(row.name), QString::number(row.newsId),
                                               QString::number(row.newsId + 330)));
        m_cityArray = cities;
    }
    return *m_cityArray;
}

std::optional<CzCity> ApplicationUtils::getCityModeByName(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Table order breaks ties: the first listed city whose name is a substring of the text wins.
    for (const CzCity &city : cityArray())
        if (text.contains(city.cityName))
            return city;
    return std::nullopt;
}

void ApplicationUtils::showToast(QWidget *view, const QString &tip)
{
    ToastOverlay::showText(view, tip, ToastOverlay::kDefaultMargin, kToastMs);
}

bool ApplicationUtils::ChekFirstUse()
{
    const auto marker = PropertyList::read(DataFolders::documentsFile(kAppUseInfo));
    // A missing or unreadable file counts as first use, just as a file without the key does.
    return !marker || !marker->contains(kAppUseType);
}

void ApplicationUtils::writeAppUseTypeDate(const QString &)
{
    // The file and the preference are written independently; a failed file write does not stop the
    // preference write.
    PropertyList::write(DataFolders::documentsFile(kAppUseInfo), {{kAppUseType, kHasUsed}});
    Preferences::instance().setString(kAppUseType, kHasUsed);
}

QString ApplicationUtils::md5(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Hashing stops at the first NUL byte, so "ab\0cd" hashes exactly like "ab".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QByteArray hex = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    // The 32-digit hex digest is cut to 16 characters, starting at index 8.
    return QString::fromLatin1(hex.mid(8, 16));
}

void ApplicationUtils::requestAdServer(const QString &impressionUrl, const QString &clickUrl)
{
    // The addresses are captured by value because the closure runs later on the network pool.
    Dispatch::network([impressionUrl, clickUrl] {
        // An empty impression address falls back to the click address. When both are empty,
        // nothing is posted.
        const QString address = !impressionUrl.isEmpty() ? impressionUrl : clickUrl;
        if (address.isEmpty() || !WebAddress::isOpenable(address))
            return;
        NetRequestUtils::requestServerByPost(address, QVariantMap());
    });
}

bool ApplicationUtils::isValidateMobile(const QString &mobile)
{
    // The comma in "18[0,0-9]" is part of the class as the pattern has always been written.
    static const QRegularExpression kPattern(QRegularExpression::anchoredPattern(
        QStringLiteral("^((13[0-9])|(15[^4,\\D])|(18[0,0-9]))\\d{8}$")));
    return kPattern.match(mobile).hasMatch();
}

QImage ApplicationUtils::scaleToSize(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    // The canvas starts transparent and the picture is stretched to the exact size, so the aspect
    // ratio is not kept.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    painter.end();
    return out;
}

bool ApplicationUtils::saveImage(const QImage &image, const QString &name)
{
    if (!FileExistUtil::isPlainFileName(name) || image.isNull())
        return false;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // When PNG fails, the buffer is cleared and rewound so the JPEG retry does not follow partial
    // PNG bytes.
    if (!image.save(&buffer, "PNG")) {
        data.clear();
        buffer.seek(0);
        if (!image.save(&buffer, "JPEG", 100))
            return false;
    }
    return FileExistUtil::writeFileAtomically(DataFolders::documentsFile(name), data);
}

void ApplicationUtils::writeToLog(const QString &tag, const QString &content)
{
    const QString folder = DataFolders::documentsFile(QStringLiteral("Log"));
    QDir().mkpath(folder);
    DateContext ctx = DateContext::system();
    // The context carries a Chinese locale into both date formatters below, for the file name and
    // the entry stamp.
    ctx.locale = QLocale(QLocale::Chinese, QLocale::China);
    QFile file(QStringLiteral("%1/%2.log").arg(folder, DateCommon::string_yyyy_MM_dd(ctx.now, ctx)));
    // Append mode adds to the day's file. A failed open drops the entry without a report.
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    const QString entry = QStringLiteral("%1 [%2] %3\n").arg(DateHelper::string(ctx.now, ctx), tag, content);
    file.write(entry.toUtf8());
}

void ApplicationUtils::deletaFile(const QString &path)
{
    // An absent path is skipped, and a failed removal is ignored.
    if (QFile::exists(path))
        QFile::remove(path);
}

QString ApplicationUtils::getUUID() { return DeviceIdentifiers::persistentId(QStringLiteral("UUID")); }
