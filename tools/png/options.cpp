/*
 * Turns the command line into a checked Options, or ends the process. One table, kOptions, feeds
 * both the parser and the help text. Apply then stores each option given, in order, and Check
 * looks at combinations only once all of them and the operands are in, so the order in which
 * options are typed does not matter to it. Mistakes leave through UsageError with status 2, so a
 * caller of ParseOptions gets a result only when everything held.
 */
#include "tools/png/options.h"

#include "platform/cli/options.h"
#include "platform/hosts/shared/std_streams.h"

#include <sched.h>

#include <cstdlib>
#include <iostream>
#include <utility>

namespace png_tool {

namespace {

// The messages in Apply, CheckSheet and Check spell these limits out as text, and the help repeats
// the one for --size: a changed limit has to be changed there too.
constexpr int kWidestSheet = 32768;
constexpr int kLargestSize = 16384;
constexpr int kMostJobs = 256;

// The id ties a row of kOptions to what Apply does with it. A new id needs a row there and a place
// in kSwitches, kNumbers or Apply's switch; without that place the option would be accepted and do
// nothing.
enum Id {
    kOutput,
    kRecursive,
    kFilesFrom,
    kNul,
    kJobs,
    kSheet,
    kColumns,
    kTile,
    kSize,
    kDriver,
    kMode,
    kRaw,
    kForce,
    kInfo,
    kFormat,
    kHelp,
    kVersion,
};

const cli::Option kOptions[] = {
    {"--output", 'o', "DIR",
     "write the pictures into DIR, made if need be (default: the\n"
     "current folder); a folder's tree is kept below it",
     kOutput},
    {"--recursive", 'r', "", "a FOLDER stands also for the drawings of its subfolders", kRecursive},
    {"--files-from", 0, "FILE",
     "the names in FILE as well (\"-\": standard input), a line\n"
     "each",
     kFilesFrom},
    {"--null", '0', "",
     "names in --files-from end with a NUL byte, as find's\n"
     "print0 action ends them",
     kNul},
    {"--jobs", 'j', "N", "N drawings at a time (default: one a processor)", kJobs},
    {"--sheet", 0, "OUT",
     "one picture OUT of all the drawings in a grid, in the order\n"
     "given, each with its name, adapter and mode; a name-list\n"
     "file (.FIL) stands for the drawings it names",
     kSheet},
    {"--columns", 0, "N", "tiles in a row of the sheet (default 4)", kColumns},
    {"--tile", 0, "W", "a tile's width in pixels, 32 to 4096 (default 320)", kTile},
    {"--size", 0, "N",
     "one picture OUT of the drawing IN at its display shape,\n"
     "its longer side N pixels (1 to 16384); an existing OUT is\n"
     "replaced (an empty one, as a file manager hands over, is\n"
     "filled in place)",
     kSize},
    {"--driver", 0, "D", "the drawing's driver, for a name that does not say it", kDriver},
    {"--mode", 0, "M", "the drawing's mode, for a name that does not say it", kMode},
    {"--raw", 0, "",
     "one PNG pixel per drawing pixel, as a palette PNG whose\n"
     "index is the colour number",
     kRaw},
    {"--force", 'f', "", "overwrite existing pictures", kForce},
    {"--info", 0, "", "print each file's size and layout; write nothing", kInfo},
    {"--format", 0, "F", "--info as text (the default), csv or jsonl: a record a file", kFormat},
    {"--help", 'h', "", "show this help", kHelp},
    {"--version", 0, "", "show the version", kVersion},
};

const char* const kUsageHead =
    "Usage: curveview-png [options] PATH...\n"
    "       curveview-png --sheet OUT.png [--columns N] [--tile W] [options] PATH...\n"
    "       curveview-png --size N [options] IN OUT\n"
    "Renders drawing files as the viewer shows them, one PNG per file, named after\n"
    "the file with \".png\" appended; or all of them in one contact sheet; or one\n"
    "as a thumbnail. A FOLDER among the PATHs stands for its drawings, found and\n"
    "named as the viewer finds them.\n"
    "\n";

const char* const kUsageTail =
    "\n"
    "Exit status: 0 when every file was done, 1 when some failed or memory ran out,\n"
    "2 for a usage error; a run stopped by Ctrl-C ends as the signal ends it (130).\n";

// Prints --help or --version and ends: 0, or 1 when standard output cannot take it.
[[noreturn]] void Print(const std::string& text) {
    if (std::string error = hosts::WriteStandardOutput(text); !error.empty()) {
        std::cerr << "curveview-png: " << error << "\n";
        std::exit(1);
    }
    std::exit(0);
}

// std::stoi stops at the first character that is no digit, so the count it used is compared with
// the length: "12x" uses 2 of 3 and is refused. Empty text, words and numbers too large for an int
// throw and reach the same error. A sign passes, so "-3" comes back as -3 and ranges are left to
// the callers.
int ParseNumber(const std::string& option, const std::string& text) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    UsageError("option " + cli::Quoted(option) + " wants a number, not " + cli::Quoted(text));
}

// The options that only turn something on, and those that take a number, with where each
// lands.
constexpr std::pair<Id, bool Options::*> kSwitches[] = {
    {kRecursive, &Options::recursive}, {kNul, &Options::nulSeparated}, {kRaw, &Options::raw},
    {kForce, &Options::force},         {kInfo, &Options::info},
};
constexpr std::pair<Id, std::optional<int> Options::*> kNumbers[] = {
    {kColumns, &Options::columns}, {kTile, &Options::tile}, {kSize, &Options::size},
    {kDriver, &Options::driver},   {kMode, &Options::mode},
};

// An option given twice overwrites its earlier value, so the last one counts; a switch can only be
// turned on.
void Apply(const cli::Given& g, Options& o) {
    for (const auto& [id, flag] : kSwitches)
        if (g.id == id) {
            o.*flag = true;
            return;
        }
    for (const auto& [id, number] : kNumbers)
        if (g.id == id) {
            o.*number = ParseNumber(g.typed, g.value);
            return;
        }
    switch (g.id) {
    case kOutput:
        o.output = g.value;
        break;
    case kFilesFrom:
        o.filesFrom = g.value;
        break;
    case kJobs:
        o.jobs = ParseNumber(g.typed, g.value);
        // Checked here and not in Check, because 0 in Options means that --jobs was not given:
        // later, a typed 0 could not be told from the default.
        if (o.jobs < 1 || o.jobs > kMostJobs) UsageError("--jobs wants 1 to 256");
        break;
    case kSheet:
        o.sheet = g.value;
        break;
    case kFormat:
        // Text is also the default format, so only this flag lets Check refuse "--format text"
        // without --info.
        o.formatGiven = true;
        if (g.value == "text")
            o.format = Format::Text;
        else if (g.value == "csv")
            o.format = Format::Csv;
        else if (g.value == "jsonl")
            o.format = Format::Jsonl;
        else
            UsageError("--format takes one of text, csv, jsonl");
        break;
    case kHelp:
        // Print does not return, so neither this case nor the next needs a break.
        Print(kUsageHead + cli::OptionsHelp(kOptions) + kUsageTail);
    case kVersion:
        Print(cli::VersionText("curveview-png", CURVEVIEW_VERSION));
    }
}

// Reads o.sheet without testing it: call it only when a sheet was asked for.
void CheckSheet(const Options& o) {
    if (o.sheet->empty()) UsageError("--sheet wants a file name");
    if (o.raw) UsageError("--sheet and --raw do not go together");
    if (o.size) UsageError("--sheet and --size do not go together");
    if (o.columns && *o.columns < 1) UsageError("--columns wants at least 1");
    if (o.tile && (*o.tile < 32 || *o.tile > 4096)) UsageError("--tile wants 32 to 4096");
    // The defaults stand in for what was not given, so --columns alone can be too many: 102 tiles
    // of 320 make 32,640 and pass, 103 make 32,960 and do not. Columns have no upper limit of
    // their own, so the product is taken in long long, where an int could overflow.
    if (static_cast<long long>(o.columns.value_or(kDefaultColumns)) *
            o.tile.value_or(kDefaultTile) >
        kWidestSheet)
        UsageError("a sheet of more than 32,768 pixels across");
}

void Check(const Options& o) {
    // True when exactly one of the two was given.
    if (o.driver.has_value() != o.mode.has_value()) UsageError("--driver and --mode go together");
    if (o.files.empty() && !o.filesFrom) UsageError("no drawing file given");
    if (o.formatGiven && !o.info) UsageError("--format goes with --info");
    if (o.nulSeparated && !o.filesFrom) UsageError("--null goes with --files-from");
    if (o.sheet) {
        CheckSheet(o);
    } else if (o.columns || o.tile) {
        UsageError(std::string(o.columns ? "--columns" : "--tile") + " goes with --sheet");
    }
    if (o.size) {
        if (*o.size < 1 || *o.size > kLargestSize) UsageError("--size wants 1 to 16384");
        if (o.raw || o.info) UsageError("--size goes with neither --raw nor --info");
        if (o.filesFrom || o.recursive) UsageError("--size takes IN OUT, not --files-from or -r");
        // With --files-from and -r ruled out above, the operands are all there is: the first is
        // IN, the second OUT.
        if (o.files.size() != 2) UsageError("--size wants one drawing and one picture, IN OUT");
    }
}

} // namespace

void UsageError(const std::string& message) {
    // The user's words in it are quoted already (cli::Quoted).
    std::cerr << "curveview-png: " << message << "\n" << cli::TryHelp("curveview-png");
    std::exit(2);
}

int Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts, not the machine: a process held to 2 of 8 processors gets 2. If
    // the mask cannot be read, one job at a time still works.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

Options ParseOptions(int argc, char** argv) {
    cli::Parsed parsed;
    const std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
    // The mistake is kept, not reported at once, so that the options parsed can first be searched
    // for --help and --version.
    const std::string mistake = cli::Parse(kOptions, args, parsed);
    Options o;
    // In order, so that --help or --version before a mistake is obeyed.
    for (const cli::Given& g : parsed.options)
        if (g.id == kHelp || g.id == kVersion) Apply(g, o);
    if (!mistake.empty()) UsageError(mistake);
    for (const cli::Given& g : parsed.options)
        Apply(g, o);
    o.files = std::move(parsed.operands);
    Check(o);
    // Still 0 only when --jobs was not given, since Apply refuses a typed 0.
    if (o.jobs == 0) o.jobs = Processors();
    return o;
}

} // namespace png_tool
