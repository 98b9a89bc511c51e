#pragma once
// Text from outside (a file name, a folder, an option, a reason that carries a path) as
// it may reach a terminal: control and non-ASCII bytes, and "\" itself, as \xNN, so
// that no name can write escape codes. Every message of the tools goes through it once.
#include <string>
#include <string_view>

namespace tools {

std::string Escaped(std::string_view text);

} // namespace tools
