/*
 * Builds sample picture addresses for indexes 1 to 3 through AppConfig's rebased(); any other
 * index gives an empty text.
 */
#include "net/URLStoreManager.h"

#include "platform/core/AppConfig.h"

QString URLStoreManager::getUrlWithIndex(int index)
{
    if (index < 1 || index > 3)
        return {};
    return AppConfig::instance().rebased(QStringLiteral("http://127.0.0.1/samples/picture%1.png").arg(index));
}
