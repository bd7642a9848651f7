#include "viewers/UqPhotoPagesController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<UqPhotoPagesController> registrationUqPhotoPagesController;

UqPhotoPagesController::UqPhotoPagesController(QObject *parent)
    : TitledScreen(QStringLiteral("图集"), LeftButton::Back, parent)
{
}

UqPhotoPagesController::UqPhotoPagesController(const QString &newsid, const QString &classid,
                                               const QString &newsItemType, QObject *parent)
    : UqPhotoPagesController(parent)
{
    this->newsid = newsid;
    this->classid = classid;
    this->newsItemType = newsItemType;
}

UqPhotoPagesController::UqPhotoPagesController(IndexNewsItemModel newsItem, QObject *parent)
    : UqPhotoPagesController(parent)
{
    m_newsItem = std::move(newsItem);
}
