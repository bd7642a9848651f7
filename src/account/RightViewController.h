#pragma once

#include "shell/TitledScreen.h"

// The personal centre, pushed when the left menu's avatar or name is tapped.
class RightViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit RightViewController(QObject *parent = nullptr);
};
