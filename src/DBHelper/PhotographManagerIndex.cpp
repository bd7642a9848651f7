// The photo-community home request replaces the cached home reply, which sits in this layer.
#include "DBHelper/PhotographDao.h"
#include "net/NetRequestUtils.h"
#include "net/PhotographManager.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"

std::optional<QList<PhotographItem>> PhotographManager::loadPhotographIndex()
{
    const auto reply = NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(),
                                                            commonForm(QStringLiteral("get_cenying_index")));
    const JsonView v(reply);
    if (!v.succeeded())
        return std::nullopt;
    PhotographDao::replacePhotographIndex(v["data"].raw());
    return ModelMapper::listFromJson<PhotographItem>(v["data"].raw());
}
