#pragma once
// The drawings a run does, in order: the FILEs given, the drawings of each FOLDER (and,
// with -r, of its subfolders), the names of --files-from, and on a sheet or in an
// export the names of a name-list file; each with the picture it makes.
#include "tools/png/options.h"

#include <string>
#include <vector>

namespace png_tool {

// One drawing to do.
struct Entry {
    std::string file;    // as messages name it
    std::string path;    // where it is read from
    std::string name;    // the DOS name, whose last two characters give the driver and mode
    std::string label;   // code page 437, beneath its tile on a sheet
    std::string picture; // below the output folder: a folder's tree is kept
    std::string failure; // set when it cannot be had at all (a list that cannot be read)
};

// Everything the run does, and the lines for what was left out on the way (a folder
// that cannot be read, a symlink loop, a second input for one picture): each a failure.
struct Queue {
    std::vector<Entry> entries;
    std::vector<std::string> problems; // "PATH: why", raw: escaped where written
};

// The names of --files-from: lines, or NUL-separated names; empty ones are skipped.
// Throws std::runtime_error when the file cannot be read.
std::vector<std::string> NamesFrom(const std::string& file, bool nulSeparated);

Queue BuildQueue(const Options& o, const std::vector<std::string>& operands);

// A name from the command line in the PC's font: a character it lacks shows as "?".
std::string Cp437Label(std::string_view utf8);

} // namespace png_tool
