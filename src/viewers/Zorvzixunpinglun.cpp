#include "viewers/Zorvzixunpinglun.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<Zorvzixunpinglun> registration;

Zorvzixunpinglun::Zorvzixunpinglun(QObject *parent) : TitledScreen(QStringLiteral("评论"), LeftButton::Back, parent) {}
