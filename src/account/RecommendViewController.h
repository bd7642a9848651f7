#pragma once

#include "shell/TitledScreen.h"

// The recommend-the-app screen, pushed by the left menu.
class RecommendViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit RecommendViewController(QObject *parent = nullptr);
};
