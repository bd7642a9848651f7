#pragma once

#include "shell/TitledScreen.h"

// The news home, root of tab 0. Its menu button opens the side menu. The first time it loads it
// opens the screen named by the push that launched the app, once the main screen stands.
class HomeViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit HomeViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
