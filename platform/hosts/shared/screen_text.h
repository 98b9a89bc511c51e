#pragma once
// The text screen as text: for the tests' goldens, the headless host's reports and the
// web page (its tests, and reading aloud).
#include "platform/machine/screen.h"

#include <string>

namespace hosts {

// The 25 rows as lines of UTF-8, trailing blanks removed, each ended by "\n".
std::string ScreenText(const pc::Screen& s);

} // namespace hosts
