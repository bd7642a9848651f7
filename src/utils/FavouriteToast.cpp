/*
 * Picks the toast text for adding or removing a favourite, by whether storing it succeeded.
 */
#include "utils/FavouriteToast.h"

QString favouriteWriteText(bool removing, bool stored)
{
    if (stored)
        return removing ? QStringLiteral("取消收藏成功") : QStringLiteral("收藏成功");
    return removing ? QStringLiteral("取消收藏失败") : QStringLiteral("收藏失败");
}
