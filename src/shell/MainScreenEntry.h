#pragma once

#include <functional>

// The one way from a first-run screen into the main screen. Start-up installs its builder (which
// builds once and ignores later calls); screens call enter() rather than building the main
// screen themselves.
namespace MainScreenEntry {
void setBuilder(std::function<void()> builder);
void enter();
}
