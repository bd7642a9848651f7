#pragma once

#include "shell/TitledScreen.h"

// The discover tab (tab 3); its menu button opens the side menu.
class DiscoverViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit DiscoverViewController(QObject *parent = nullptr);
};
