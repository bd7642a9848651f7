#include "affairs/XZViewController.h"

#include "detail/HandleNewsClass.h"
#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<XZViewController> registrationXZViewController;

SkipRoute XZViewController::skipRoute(const IndexNewsItemModel &item)
{
    const QString id = item.ID.value_or(QString());
    const QString classId = item.ClassID.value_or(QString());
    SkipRoute route;
    switch (item.kind()) {
    case IndexNewsItemModel::Vote:
        route.className = QStringLiteral("InteractionViewController");
        route.properties = {{"newsid", id}, {"classid", classId}, {"shareurl", item.Url.value_or(QString())}};
        break;
    case IndexNewsItemModel::Article:
        route.className = item.ParentID.value_or(QString()) == u"2847" ? QStringLiteral("VadOvovNewsDetailsController")
                                                                       : QStringLiteral("GeneralNewsDetailsController");
        route.properties = {{"newsid", id}, {"classid", classId}};
        break;
    default:
        break;
    }
    return route;
}

ViewController *XZViewController::getSkipClass(const IndexNewsItemModel &item)
{
    return HandleNewsClass::follow(skipRoute(item));
}
