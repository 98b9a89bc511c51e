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

// The scroll region the whole screen (LINES rows), the cursor where it was; "" where
// the terminal has no region. ncurses sets the region at its start and not after a
// resize: a terminal started at 80 x 24 and then made larger (foot, as its window
// opens) kept a region of 24 rows, in which a picture scrolled and lost its top, and
// the shell afterwards scrolled short.
std::string FullScrollRegion();

} // namespace hosts
