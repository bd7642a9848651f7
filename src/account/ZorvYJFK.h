#pragma once

#include "shell/TitledScreen.h"

// The feedback screen, pushed by the left menu.
class ZorvYJFK : public TitledScreen
{
    Q_OBJECT
public:
    explicit ZorvYJFK(QObject *parent = nullptr);
};
