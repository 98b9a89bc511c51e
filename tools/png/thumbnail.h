#pragma once
// --size: one picture OUT of the drawing IN at its display shape.
#include "tools/png/options.h"

namespace png_tool {

// Its exit status: 0, or 1 with a line on standard error.
int Thumbnail(const Options& o);

} // namespace png_tool
