/*
 * Keeps one process-wide builder; enter() runs it when one is set and otherwise does nothing.
 */
#include "shell/MainScreenEntry.h"

namespace {
std::function<void()> &builder()
{
    static std::function<void()> b;
    return b;
}
}

void MainScreenEntry::setBuilder(std::function<void()> b) { builder() = std::move(b); }

void MainScreenEntry::enter()
{
    if (auto b = builder())
        b();
}
