#pragma once

#include <QFlags>

// Which way up the phone's screen stands. Portrait is the phone's own shape; the two landscape
// orientations stand it on its side (its home button to the left or to the right), its width and
// height swapped.
enum class InterfaceOrientation { Portrait = 0x1, LandscapeLeft = 0x2, LandscapeRight = 0x4 };
Q_DECLARE_FLAGS(InterfaceOrientations, InterfaceOrientation)
Q_DECLARE_OPERATORS_FOR_FLAGS(InterfaceOrientations)

inline bool isLandscape(InterfaceOrientation orientation) { return orientation != InterfaceOrientation::Portrait; }
