#include "drawing/names.h"

namespace drawing {

namespace {

constexpr std::size_t kNameLength = 12;

std::int16_t DigitValue(char ch) {
    return ch >= '0' && ch <= '9' ? static_cast<std::int16_t>(ch - '0') : std::int16_t{0};
}

// A name shorter than `back` characters has no character there, which counts like a non-digit.
std::int16_t DigitFromEnd(std::string_view name, std::size_t back) {
    const std::string_view cut = name.substr(0, kNameLength);
    return cut.size() >= back ? DigitValue(cut[cut.size() - back]) : std::int16_t{0};
}

} // namespace

std::string CutName(std::string_view name) {
    return std::string(name.substr(0, kNameLength));
}

std::int16_t DriverFromName(std::string_view name) {
    return DigitFromEnd(name, 2);
}

std::int16_t ModeFromName(std::string_view name) {
    return DigitFromEnd(name, 1);
}

// The name is cut to 12 first, like every name the viewer holds, so that a name is a name list
// or a drawing by the same characters that give its driver and mode.
bool IsNameList(std::string_view name) {
    const std::string_view cut = name.substr(0, kNameLength);
    const std::size_t dot = cut.find('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(cut.substr(dot, 4));
    for (char& ch : ext)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return ext == ".FIL";
}

bool IsDrawingExtension(std::string_view ext) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return ext.size() == 3 && std::string_view("CBQ").find(ext[0]) != std::string_view::npos &&
           digit(ext[1]) && digit(ext[2]);
}

std::vector<std::string> ListingPatterns(std::uint8_t menuCode) {
    static constexpr char kFamilyLetters[] = {'C', 'B', 'Q'};
    if (menuCode == 4) return {"*.fil"};
    if (menuCode < 1 || menuCode > 3) return {};
    std::vector<std::string> patterns;
    for (char d = '0'; d <= '9'; ++d)
        patterns.push_back(std::string("*.") + kFamilyLetters[menuCode - 1] + d + "?");
    return patterns;
}

} // namespace drawing
