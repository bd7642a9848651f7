#pragma once

#include <QString>

// The toast after a favourite was added or (`removing`) taken away, by whether the store took it.
QString favouriteWriteText(bool removing, bool stored);
