#pragma once

#include "ui/ComingSoonPage.h"

// The photo community's home page, as the page of its column in the news home.
class PhotographIndexController : public ComingSoonPage
{
    Q_OBJECT
public:
    explicit PhotographIndexController(QObject *parent = nullptr);
};
