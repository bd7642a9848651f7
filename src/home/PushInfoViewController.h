#pragma once

#include "shell/TitledScreen.h"

// The push history list, pushed by the left menu.
class PushInfoViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit PushInfoViewController(QObject *parent = nullptr);
};
