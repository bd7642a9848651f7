#include "participation/PhotoLiveViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<PhotoLiveViewController> registrationPhotoLiveViewController;

PhotoLiveViewController::PhotoLiveViewController(QObject *parent)
    : ChatViewController(QStringLiteral("直播"), parent)
{
}
