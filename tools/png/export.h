#pragma once
// One picture a drawing, into the output folder.
#include "tools/png/jobs.h"
#include "tools/png/options.h"
#include "tools/png/path_queue.h"

#include <string>

namespace png_tool {

// A picture may go where there is nothing, or, with `replace`, over an ordinary file
// or a link (renaming replaces the link itself). A folder, a device or a pipe is never
// replaced. Throws Failure.
void CheckTarget(const std::string& target, bool replace);

// The picture of one drawing, written whole or not at all.
JobResult ExportOne(const Options& o, const Entry& e);

// The folders below the output folder that the pictures go into, made; false with a
// line on standard error for one that cannot be made.
bool MakeFolders(const Options& o, const Queue& q);

} // namespace png_tool
