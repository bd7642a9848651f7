#pragma once

#include "shell/TitledScreen.h"

// The column subscription centre, pushed by the left menu.
class SubscribeViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit SubscribeViewController(QObject *parent = nullptr);
};
