#pragma once

#include "net/models/NewsDetailsModel.h"

#include <QString>

#include <functional>

class QWidget;

// Subscribing to an article's column from the subscribe box of its page: the column table, the
// once-a-day subscription hint and the reader's subscription on the server.
namespace ColumnSubscription {
inline const QString DayKey = QStringLiteral("curday");
inline const QString DayFile = QStringLiteral("DayInfo.plist");

// Today's day of the month; tests put a day of their own.
int today();
void setToday(std::function<int()> reader);

enum class Outcome {
    AlwaysSubscribed, // a column every reader has: nothing done, nothing sent
    Subscribed,       // the column table now subscribes it
    Unchanged,        // no record, or subscribed already
    Failed,           // the column table could not be written: nothing changed
};

// `classId` is the screen's column id, `details` the article shown. The column table is read and
// written off the main thread; back on the main thread `pageSubscribed` switches the page's
// subscribe box, `toastView` shows the outcome, `window` takes the hint and `done` (if any)
// hears the outcome. Nothing shows once `toastView` is gone. The server hears of it only from a
// signed-in reader, off the main thread.
void subscribe(const QString &classId, const NewsDetailsModel &details, QWidget *toastView, QWidget *window,
               const std::function<void()> &pageSubscribed, const std::function<void(Outcome)> &done = {});

// Records the day the hint showed, in the preferences and in DayInfo.plist.
void writeLocalDayStrInfile(const QString &day);
}
