#pragma once

#include <QString>

// Sample picture addresses, for trying picture views out. They are loopback placeholders (moved
// onto the stand-in server when one is configured).
class URLStoreManager
{
public:
    // 1, 2 and 3 give a sample picture address; any other number an empty text.
    static QString getUrlWithIndex(int index);
};
