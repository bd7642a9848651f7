#pragma once

// The start of the warning Images::named gives for a name it has no picture for. The test
// runners fail on it: a picture named in the code and missing from the app is a fault.
inline constexpr char kMissingPictureWarning[] = "Images::named: no picture named";
