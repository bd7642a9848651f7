#pragma once

#include "platform/ui/ViewController.h"

// The left menu: the panel the side-menu container slides in from the left edge.
class LeftViewController : public ViewController
{
    Q_OBJECT
public:
    explicit LeftViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
