#include "home/TopicListViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<TopicListViewController> registrationTopicListViewController;

TopicListViewController::TopicListViewController(QObject *parent)
    : TitledScreen(QString(), LeftButton::Back, parent)
{
}
