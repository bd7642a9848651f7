#pragma once

#include <QString>

// A way in for developers to screens that no built screen opens yet: `--open <ClassName>` on the
// command line opens that registered screen over the main screen once it stands, as its own
// openers do: pushed, or, for the screens they present (whose back arrows dismiss), presented from
// the side-menu container, in a navigation controller of its own where theirs do.
namespace DeveloperEntry {
// Opens the screen now; false when the main screen is not built yet or nobody registered the
// class.
bool openNow(const QString &className);
// Whether the screen's openers present it rather than push it.
bool isPresented(const QString &className);
// Tries every 250 ms until the main screen stands (for at most 30 s).
void openWhenReady(const QString &className);
}
