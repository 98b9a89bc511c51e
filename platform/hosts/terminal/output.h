#pragma once
// Writing to the terminal past ncurses (pictures, modes it does not know) and reading
// the terminal's own strings from its description.
#include <string>
#include <string_view>

namespace hosts {

// Writes all of `bytes` to standard output, after what ncurses buffered; gives up
// quietly when the terminal is gone (the key wait notices).
void WriteOut(std::string_view bytes);

// The terminal's string for a capability (terminfo), or "" where it has none.
std::string Cap(const char* name);

} // namespace hosts
