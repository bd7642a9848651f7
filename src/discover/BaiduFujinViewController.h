#pragma once

#include "shell/TitledScreen.h"

// The e-paper tab (tab 1).
class BaiduFujinViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit BaiduFujinViewController(QObject *parent = nullptr);
};
