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

// A folder below the output folder that pictures go into, made: "" when it is there,
// else the line that says why not (raw: escaped where written).
std::string MakeFolder(const Options& o, const std::string& folder);

} // namespace png_tool
