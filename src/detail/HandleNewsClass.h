#pragma once

#include "detail/SkipRoute.h"
#include "home/BaseNewsItemFrame.h"
#include "net/models/PhotographListItem.h"

#include <QString>

#include <memory>

class QObject;
class ViewController;

// The router from a tapped list row (its layout) or photo-community post to the screen that shows
// it. Each family of lists has its own table: the news lists (getSkipClass), the single-column
// page, push history and search (getColumnSkipClass) and the photo community
// (getPhotographSkipClass). The answer is a new screen for the caller to push, or nullptr when the
// row opens nothing. Rows whose item carries a click-report address send that report first.
class HandleNewsClass
{
public:
    static ViewController *getSkipClass(const std::shared_ptr<BaseNewsItemFrame> &layout);
    static ViewController *getColumnSkipClass(const std::shared_ptr<BaseNewsItemFrame> &layout);
    static ViewController *getPhotographSkipClass(const PhotographListItem &item);

    // The decisions alone, without sending or making anything.
    static SkipRoute skipRoute(const std::shared_ptr<BaseNewsItemFrame> &layout);
    static SkipRoute columnSkipRoute(const std::shared_ptr<BaseNewsItemFrame> &layout);
    static SkipRoute photographSkipRoute(const PhotographListItem &item);

    // Sends what the route asks (click report, analytics event, board notification) and makes its
    // screen; nullptr when the route opens nothing or its class is not part of this program.
    static ViewController *follow(const SkipRoute &route);

    // The class name getSkipClass answers with for a layout (empty when none).
    static QString screenClassFor(const std::shared_ptr<BaseNewsItemFrame> &layout);

    // The sender of "NoticeSkipPolitics", for observers that listen to the router only.
    static const QObject *notificationSender();
    static QString skipPoliticsNotification() { return QStringLiteral("NoticeSkipPolitics"); }
};
