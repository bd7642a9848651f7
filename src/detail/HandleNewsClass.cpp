#include "detail/HandleNewsClass.h"

#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/ComplainsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "shell/ClassRegistry.h"
#include "shell/ZaravevViewController.h"
#include "utils/ApplicationUtils.h"

namespace {

struct Routed {
    std::shared_ptr<IndexNewsItemModel> item;
    qint32 newsItemType = 0;
    bool complaint = false;
    QString complaintId;
};

Routed routedOf(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    Routed r;
    if (auto *f = dynamic_cast<IndexNewsItemFrame *>(layout.get())) {
        r.item = f->newsItemModel();
        r.newsItemType = f->newsItemType();
    } else if (auto *f = dynamic_cast<BigPictureNewsItemFrame *>(layout.get())) {
        r.item = f->newsItemModel();
        r.newsItemType = f->newsItemType();
    } else if (auto *f = dynamic_cast<AtlasNewsItemFrame *>(layout.get())) {
        r.item = f->newsItemModel();
        r.newsItemType = f->newsItemType();
    } else if (auto *f = dynamic_cast<AdvertNewsItemFrame *>(layout.get())) {
        r.item = f->newsItemModel();
    } else if (auto *f = dynamic_cast<ComplainsItemFrame *>(layout.get())) {
        r.complaint = true;
        if (f->complainsItemModel())
            r.complaintId = f->complainsItemModel()->ID.value_or(QString());
    }
    return r;
}

QString text(const std::optional<QString> &value) { return value.value_or(QString()); }

}

QString HandleNewsClass::screenClassFor(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    const Routed r = routedOf(layout);
    if (r.complaint)
        return QStringLiteral("ComplainsNewsDetailsController");
    if (!r.item)
        return {};
    if (r.item->isDirect())
        return QStringLiteral("PhotoLiveViewController");
    switch (r.item->kind()) {
    case IndexNewsItemModel::PhotoSet:
        return QStringLiteral("UqPhotoPagesController");
    case IndexNewsItemModel::Topic:
        return QStringLiteral("TopicListViewController");
    case IndexNewsItemModel::WebPage:
    case IndexNewsItemModel::Advert:
        return QStringLiteral("ZaravevViewController");
    case IndexNewsItemModel::Vote:
        return QStringLiteral("InteractionViewController");
    case IndexNewsItemModel::LiveRoom:
        return QStringLiteral("PhotoLiveViewController");
    default:
        break;
    }
    if (text(r.item->ParentID) == QLatin1String("2847"))
        return QStringLiteral("VadOvovNewsDetailsController");
    return QStringLiteral("GeneralNewsDetailsController");
}

ViewController *HandleNewsClass::getSkipClass(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    const Routed r = routedOf(layout);
    if (r.item && r.item->hasClkTracker())
        ApplicationUtils::requestAdServer(QString(), *r.item->clktracker);
    const QString className = screenClassFor(layout);
    if (className == QLatin1String("ZaravevViewController")) {
        auto *web = new ZaravevViewController;
        web->urllink = text(r.item->Url);
        return web;
    }
    ViewController *screen = className.isEmpty() ? nullptr : ClassRegistry::create(className);
    if (!screen)
        return nullptr;
    if (r.complaint) {
        screen->setProperty("newsid", r.complaintId);
        return screen;
    }
    const IndexNewsItemModel &item = *r.item;
    screen->setProperty("newsid", text(item.ID));
    screen->setProperty("classid", text(item.ClassID));
    screen->setProperty("newsItemType", r.newsItemType);
    screen->setProperty("url", text(item.Url));
    if (className == QLatin1String("TopicListViewController")) {
        screen->setProperty("titlename", text(item.title));
        screen->setProperty("tid", text(item.ID));
        screen->setTitle(text(item.title));
    }
    return screen;
}
