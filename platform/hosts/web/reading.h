#pragma once
// The screen as the web page gives it to assistive technology: the text screen's rows,
// the menu's highlighted item, and for a graphics screen the words the graphics library
// wrote on it, as one JSON object the page's script parses. Plain code: the native
// build has it too, for its tests.
#include "platform/machine/screen.h"

#include <string>

namespace hosts {

// {"graphics": bool, "rows": [25 strings], "cursor": [col, row] or null while hidden,
//  "focus": {"col", "row", "length", "text"} or null, "size": [w, h],
//  "words": [strings, top to bottom, then left to right], "drawing": caption}.
// `drawing` says what the graphics screen shows (a file, the adapter and mode it was
// made on); the text rows stay those of the text screen kept under the graphics.
std::string ScreenReading(const pc::Screen& s, const std::string& drawing);

// s as a JSON string, quotes included; s is UTF-8.
std::string JsonString(const std::string& s);

} // namespace hosts
