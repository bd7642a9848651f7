#pragma once

#include "shell/TitledScreen.h"

// The services tab (tab 2); its menu button opens the side menu.
class BianmingViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit BianmingViewController(QObject *parent = nullptr);
};
