#pragma once

#include "net/models/CzCity.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"

#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// App-wide helpers: the province's city table, the toast, the first-start marker, the short MD5
// text, advert tracking posts, picture scaling and saving, and the further-city list.
class ApplicationUtils
{
public:
    // The fourteen cities of the local-news column, built on first read by this instance.
    const QList<CzCity> &cityArray();
    // The first city whose name occurs in `text` ("溪南自治州" finds 溪南); nothing otherwise.
    std::optional<CzCity> getCityModeByName(const QString &text);

    // A text-only overlay centred on `view` for 1 s. Returns at once; toasts may stand together.
    static void showToast(QWidget *view, const QString &tip);
    static constexpr int kToastMs = 1000;

    // True when the first-start marker file is missing or holds no "AppUseType". Reads only the
    // file, never the preference.
    static bool ChekFirstUse();
    // Writes the marker file and the "AppUseType" preference; the argument is not used.
    static void writeAppUseTypeDate(const QString &useType);
    // There is no built-in column list: a first start without a connection has no columns.
    template <class Column>
    static QList<Column> InitFirstUseColumns()
    {
        return {};
    }

    // Hex digits 9 to 24 of the MD5 of the text's UTF-8 bytes (up to a first zero byte).
    static QString md5(const QString &text);

    // Posts an empty form to the impression address, or to the click address when there is no
    // impression address, on the network pool; returns at once. Only http and https addresses
    // are posted; the reply is ignored.
    static void requestAdServer(const QString &impressionUrl, const QString &clickUrl);

    static bool isValidateMobile(const QString &mobile);

    // The picture stretched to exactly `size`.
    static QImage scaleToSize(const QImage &image, const QSize &size);
    // The picture as PNG (JPEG when it has no PNG form) under `name` in the documents folder,
    // written atomically. A name with "/" or ".." is refused.
    static bool saveImage(const QImage &image, const QString &name);

    // The further cities stored under "citys", or nothing when the key is absent. `City` has the
    // text fields `cityid`, `cityname` and `lbo`.
    template <class City>
    static std::optional<QList<City>> getOtherCity()
    {
        if (!Preferences::instance().contains(QStringLiteral("citys")))
            return std::nullopt;
        QList<City> cities;
        const QJsonArray list = QJsonValue::fromVariant(Preferences::instance().value(QStringLiteral("citys"))).toArray();
        for (const QJsonValue &entry : list) {
            const JsonView v(entry);
            City city;
            city.cityid = v.text(QStringLiteral("cityid"));
            city.cityname = v.text(QStringLiteral("cityname"));
            city.lbo = v.text(QStringLiteral("lbo"));
            cities.append(city);
        }
        return cities;
    }

    // A dated line in the day's file of "Log" in the documents folder. Nothing calls it.
    static void writeToLog(const QString &tag, const QString &content);
    static void deletaFile(const QString &path);
    // The app's device UUID, made once and kept in an owner-only file of the data folder.
    static QString getUUID();

    // Whether a column from the server still matches the stored one. `Column` has the text fields
    // `classid`, `orders`, `flag`, `foucusId`, `version`, `defaults` and `subscribe`;
    // `checkVersion` answers for a subscription data version ("NOHAVE", "NOTEQUAL", ...).
    template <class Column>
    static bool checkNewsItemExists(const Column &server, const Column &stored,
                                    const std::function<QString(const QString &)> &checkVersion)
    {
        if (server.classid != stored.classid || server.orders != stored.orders || server.flag != stored.flag
            || server.foucusId != stored.foucusId)
            return false;
        const QString version = textOf(server.version);
        if (version.isEmpty())
            return true;
        const QString answer = checkVersion ? checkVersion(version) : QString();
        if (answer == QLatin1String("NOHAVE") || answer == QLatin1String("NOTEQUAL"))
            return server.defaults == stored.subscribe;
        return true;
    }

private:
    static QString textOf(const QString &text) { return text; }
    static QString textOf(const std::optional<QString> &text) { return text.value_or(QString()); }

    std::optional<QList<CzCity>> m_cityArray;
};
