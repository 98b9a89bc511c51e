#pragma once
// Outside text (a command-line argument, an environment variable) as it may be shown
// in a message: bytes that are not printable ASCII, and the backslash, as \ooo, so
// that nothing from outside can write control codes to the terminal.
#include <string>
#include <string_view>

namespace pc {

// The viewer writes \ooo; the tools write \xNN, as their manual pages say.
enum class EscapeAs { Octal, Hex };

std::string Escaped(std::string_view text, EscapeAs as = EscapeAs::Octal);

} // namespace pc
