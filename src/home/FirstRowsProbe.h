#pragma once

#include <QString>

// Start-up timing for the benchmark script: when QIYU_FIRST_ROWS_FILE names a file, the first
// news list page to show rows appends "<event> <epoch ms>" lines to it: "cached" when rows from
// its cache are painted, "reply" when its first page-0 reply reaches the main thread, "network"
// when the rows of that reply are painted. Nothing is written otherwise.
namespace FirstRowsProbe {
bool enabled();
// Records the event once per process.
void note(const QString &event);
}
