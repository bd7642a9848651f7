#pragma once

#include "shell/TitledScreen.h"

// The settings screen, pushed by the left menu.
class ZorvSZ : public TitledScreen
{
    Q_OBJECT
public:
    explicit ZorvSZ(QObject *parent = nullptr);
};
