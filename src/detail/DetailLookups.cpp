/*
 * Backs DetailLookups::stores() with the app's own stores. Each lookup forwards to the matching
 * DAO or to the shared column manager, and passes an empty string where the DAO takes a third
 * argument. The single instance is a function-local static, so it is built on first use and every
 * caller gets the same object.
 */
#include "detail/DetailLookups.h"

#include "DBHelper/DBUtils.h"
#include "DBHelper/NewsDetailDao.h"
#include "DBHelper/PhotographDao.h"
#include "DBHelper/PoliticsDetailDao.h"

namespace {

class StoreLookups final : public DetailLookups
{
public:
    std::optional<ColumnItem> column(const std::optional<QString> &classId) const override
    {
        return DBUtils::sharedManager()->getSingleColumnItem(classId);
    }
    bool isNewsDetailZan(const std::optional<QString> &id, const std::optional<QString> &classId) const override
    {
        return NewsDetailDao::isNewsDetailZan(id, classId, QString());
    }
    bool isPoliticsZan(const std::optional<QString> &id, const std::optional<QString> &isNews) const override
    {
        return PoliticsDetailDao::isPoliticsZan(id, isNews);
    }
    bool isPhotographZan(const std::optional<QString> &id, const std::optional<QString> &classId) const override
    {
        return PhotographDao::isPhotographZan(id, classId, QString());
    }
};

}

const DetailLookups &DetailLookups::stores()
{
    static const StoreLookups lookups;
    return lookups;
}
