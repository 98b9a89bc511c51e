#pragma once
// --info: each drawing's layout, as text for a person, or as a catalogue (CSV with a
// header, or JSON lines) a record a file, a bad one among them.
#include "tools/png/jobs.h"
#include "tools/png/options.h"
#include "tools/png/path_queue.h"

#include <string>

namespace png_tool {

// The CSV header, or "" for the other forms.
std::string InfoHeader(Format format);

JobResult InfoOne(const Options& o, const Entry& e);

// A field quoted as RFC 4180 quotes it: in double quotes, those inside doubled, when it
// holds a comma, a double quote or a line break.
std::string CsvField(const std::string& text);

// A JSON string, in its double quotes: a byte that is not UTF-8 as U+FFFD.
std::string JsonString(const std::string& text);

} // namespace png_tool
