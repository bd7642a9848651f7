#include "account/RecommendViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<RecommendViewController> registration;

RecommendViewController::RecommendViewController(QObject *parent)
    : TitledScreen(QStringLiteral("推荐给好友"), LeftButton::Back, parent)
{
}
