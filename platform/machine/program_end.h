#pragma once
// The program's one way to end: thrown from wherever it ends (normal end, run-time
// error, graphics library report, Ctrl-Break) and caught at the entry, which lets
// the host restore the terminal or close the window and returns the exit code.
#include <string>

namespace pc {

struct ProgramEnd {
    int exitCode = 0;
    // The report line as written on the PC console, without the line end ("" for none):
    // "Runtime error 002 at 0000:0000.", "Graphics Error: ...", "^C".
    std::string report;
};

} // namespace pc
