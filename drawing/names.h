#pragma once
// Drawing file names: the driver and mode from the last two characters, the
// name-list rule and the listing patterns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drawing {

// The name cut to its first 12 characters.
std::string CutName(std::string_view name);
// Driver and mode of a name (cut to 12): second-last and last character as a digit, else 0.
std::int16_t DriverFromName(std::string_view name);
std::int16_t ModeFromName(std::string_view name);
// An upper-case DOS extension (of a name as itself or its alias) that names a drawing:
// the family C, B or Q, the driver digit and the mode digit.
bool IsDrawingExtension(std::string_view ext);
// The name-list rule: text from the first "." cut to four, upper-cased, equals ".FIL".
bool IsNameList(std::string_view name);
// The search patterns of a listing, without the directory prefix, in search order: for menu
// codes 1 to 3 "*.C", "*.B" or "*.Q" + d + "?" for d = 0 to 9, for code 4 "*.fil"; none otherwise.
std::vector<std::string> ListingPatterns(std::uint8_t menuCode);

} // namespace drawing
