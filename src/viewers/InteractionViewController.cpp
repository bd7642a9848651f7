#include "viewers/InteractionViewController.h"

#include "platform/core/TextNumbers.h"
#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<InteractionViewController> registrationInteractionViewController;

InteractionViewController::InteractionViewController(QObject *parent)
    : TitledScreen(QStringLiteral("投票"), LeftButton::Back, parent)
{
}

InteractionViewController::InteractionViewController(const NewsItem &news, QObject *parent)
    : InteractionViewController(parent)
{
    m_news = news;
}

bool InteractionViewController::backDismisses() const { return TextNumbers::leadingInt(pushtype) == 1; }
