#pragma once

#include "ui/ComingSoonPage.h"

// The public-affairs board's home page, as the page of its column in the news home.
class TipOffViewController : public ComingSoonPage
{
    Q_OBJECT
public:
    explicit TipOffViewController(QObject *parent = nullptr);
};
