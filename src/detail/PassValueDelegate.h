#pragma once

#include "net/models/NewsDetailsModel.h"

// A list that opened a post and wants it back as it was left (its like count), when the post's
// screen goes off screen.
class PassValueDelegate
{
public:
    virtual ~PassValueDelegate() = default;
    virtual void passValue(const NewsDetailsModel &details) = 0;
};
