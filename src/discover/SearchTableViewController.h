#pragma once

#include "shell/TitledScreen.h"

// News and board search, pushed by the left menu.
class SearchTableViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit SearchTableViewController(QObject *parent = nullptr);
};
