#include "detail/DetailLookups.h"

#include "DBHelper/DBUtils.h"

namespace {

class StoreLookups final : public DetailLookups
{
public:
    std::optional<ColumnItem> column(const std::optional<QString> &classId) const override
    {
        return DBUtils::sharedManager()->getSingleColumnItem(classId);
    }
    // The like tables have no reader yet; until they do, nothing counts as liked.
    bool isNewsDetailZan(const std::optional<QString> &, const std::optional<QString> &) const override
    {
        return false;
    }
    bool isPoliticsZan(const std::optional<QString> &, const std::optional<QString> &) const override
    {
        return false;
    }
    bool isPhotographZan(const std::optional<QString> &, const std::optional<QString> &) const override
    {
        return false;
    }
};

}

const DetailLookups &DetailLookups::stores()
{
    static const StoreLookups lookups;
    return lookups;
}
