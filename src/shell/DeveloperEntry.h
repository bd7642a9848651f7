#pragma once

#include <QString>

// A way in for developers to screens that no built screen opens yet: `--open <ClassName>` on the
// command line pushes that registered screen over the main screen once it stands.
namespace DeveloperEntry {
// Pushes the screen now; false when the main screen is not built yet or nobody registered the
// class.
bool openNow(const QString &className);
// Tries every 250 ms until the main screen stands (for at most 30 s).
void openWhenReady(const QString &className);
}
