#pragma once
// --sheet: one picture of every drawing, in the order given.
#include "tools/png/options.h"
#include "tools/png/path_queue.h"

namespace png_tool {

// A drawing that cannot be drawn gets a tile that says why, and the sheet is written
// all the same. Its exit status: 0, or 1 with a line on standard error for each fault.
int Sheet(const Options& o, const Queue& q);

} // namespace png_tool
