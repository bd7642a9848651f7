#include "discover/BaiduFujinViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<BaiduFujinViewController> registrationBaiduFujinViewController;

BaiduFujinViewController::BaiduFujinViewController(QObject *parent)
    : TitledScreen(QStringLiteral("数字报"), LeftButton::None, parent)
{
}
