/*
 * Subscribes the reader to an article's column in three steps. The column table is read, and
 * possibly written, on a background queue. The outcome is shown on the main thread. A subscription
 * request goes to the server only when the reader holds a token. The day of the month, from a
 * reader that can be replaced, decides whether the daily hint shows, and the day it last showed is
 * kept both in the preferences and in a property list in the documents folder.
 */
#include "detail/ColumnSubscription.h"

#include "DBHelper/DBUtils.h"
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/core/TextNumbers.h"
#include "ui/DySuccessView.h"
#include "utils/ApplicationUtils.h"

#include <QDate>
#include <QPointer>

namespace ColumnSubscription {

namespace {
// This is a function-local static so that setToday can replace the day source before any call of
// today(); an empty function means the system date is used.
std::function<int()> &dayReader()
{
    static std::function<int()> reader;
    return reader;
}

QString text(const std::optional<QString> &t) { return t.value_or(QString()); }

// The hint shows on the first subscription of a day, also the very first one.
void hintOncePerDay(QWidget *window)
{
    const QString day = QString::number(today());
    const QString stored = Preferences::instance().string(DayKey);
    // Example: with a stored "14", day 14 returns at once, while day 15 stores "15" and shows the
    // hint. An empty stored value, as before the first subscription, always shows the hint.
    if (!stored.isEmpty() && TextNumbers::leadingInt(stored) == today())
        return;
    writeLocalDayStrInfile(day);
    if (window) {
        auto *hint = new DySuccessView(window);
        hint->show();
        hint->raise();
    }
}

void tellServer(const NewsDetailsModel &details)
{
    const QString token = Preferences::instance().string(QStringLiteral("token"));
    // Without a signed-in token nothing is sent at all.
    if (token.isEmpty())
        return;
    // The state the reader asked for: this operation only ever subscribes.
    QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("set_news_dingyue")},
        {QStringLiteral("mt"), QStringLiteral("1")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        {QStringLiteral("oauth_token"), token},
    };
    if (details.ClassID)
        form.insert(QStringLiteral("classid"), *details.ClassID);
    const QString url = AppConfig::instance().contentScriptUrl();
    // The form and the address are copied into the task, so once it is queued it needs nothing of
    // the screen.
    Dispatch::network([url, form] {
        // The answer changes nothing here: the subscription stays as the reader made it.
        DictionaryToModelParse::dictToModel_CommenReturnData(NetRequestUtils::requestServerByPost(url, form));
    });
}
}

int today()
{
    return dayReader() ? dayReader()() : QDate::currentDate().day();
}

void setToday(std::function<int()> reader) { dayReader() = std::move(reader); }

void subscribe(const QString &classId, const NewsDetailsModel &details, QWidget *toastView, QWidget *window,
               const std::function<void()> &pageSubscribed, const std::function<void(Outcome)> &done)
{
    // Without a column id the table is skipped: the server is told at once, done hears Unchanged
    // right away on the caller's thread, and neither the toast nor the hint shows.
    if (classId.isEmpty()) {
        tellServer(details);
        if (done)
            done(Outcome::Unchanged);
        return;
    }
    QPointer<QWidget> toast(toastView), hintWindow(window);
    Dispatch::global([classId, details, toast, hintWindow, pageSubscribed, done] {
        DBUtils *db = DBUtils::sharedManager();
        const std::optional<ColumnItem> column = db->getSingleColumnItem(classId);
        Outcome outcome = Outcome::Unchanged;
        // A flag whose leading number is 1 marks a column every reader has. Otherwise a record
        // whose defults leads with 0 is written as subscribed. Anything else, including no record,
        // stays Unchanged.
        if (column && column->flag && TextNumbers::leadingInt(*column->flag) == 1)
            outcome = Outcome::AlwaysSubscribed;
        else if (column && TextNumbers::leadingInt(text(column->defults)) == 0)
            outcome = db->updateSingleColumnItemState(*column, QStringLiteral("dingyue")) ? Outcome::Subscribed
                                                                                            : Outcome::Failed;
        // The title is read on the background queue with the record, so the main-thread step needs
        // no table access for the analytics event.
        const QString title = column ? text(column->title) : QString();
        Dispatch::main([outcome, title, details, toast, hintWindow, pageSubscribed, done] {
            // Once the toast view is gone nothing further happens: no analytics event, no hint, no
            // server request and no call of done.
            if (!toast)
                return;
            Analytics::current().event(QStringLiteral("ClickChildColumnSub"), title);
            switch (outcome) {
            case Outcome::AlwaysSubscribed:
                ApplicationUtils::showToast(toast, QStringLiteral("默认订阅栏目，不用订阅!"));
                break;
            case Outcome::Subscribed:
                if (pageSubscribed)
                    pageSubscribed();
                ApplicationUtils::showToast(toast, QStringLiteral("订阅成功!"));
                break;
            case Outcome::Failed:
                ApplicationUtils::showToast(toast, QStringLiteral("订阅失败"));
                break;
            case Outcome::Unchanged:
                break;
            }
            // A column every reader has, or one the table could not take, is left as it was.
            if (outcome == Outcome::Subscribed || outcome == Outcome::Unchanged) {
                hintOncePerDay(hintWindow);
                tellServer(details);
            }
            if (done)
                done(outcome);
        });
    });
}

void writeLocalDayStrInfile(const QString &day)
{
    const QString path = DataFolders::documentsFile(DayFile);
    PropertyList::write(path, QVariantMap{{DayKey, day}});
    // The day goes to the property list first and then to the preferences; hintOncePerDay reads
    // back only the preferences copy.
    Preferences::instance().setString(DayKey, day);
}

}
