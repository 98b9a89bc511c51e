#pragma once
// Code page 437 <-> Unicode, the one table the hosts share. Pure: no terminal, no I/O.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The character a PC shows for the byte (0x00 as U+0000; a display shows it blank).
char32_t Cp437ToUnicode(std::uint8_t b);

// The byte that shows the character, or nothing when code page 437 has no such glyph.
// ASCII controls map to themselves, so that 0x01..0x1F and 0x7F round-trip both ways.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

// Appends the UTF-8 encoding of c (a valid scalar value) to out.
void AppendUtf8(std::string& out, char32_t c);

// Code page 437 text as UTF-8 (0x00 shows as a blank).
std::string Cp437ToUtf8(std::string_view cp437);

// UTF-8 text as code page 437: characters with no glyph there, and malformed
// UTF-8, are dropped.
std::string Utf8ToCp437(std::string_view utf8);

// Decodes one UTF-8 sequence at the start of s. Returns the bytes it takes
// (0 when s is only the start of a longer sequence) and the character, or
// nothing for a malformed sequence (then the count is 1: that byte is dropped).
struct Utf8Step {
    std::size_t length = 0;
    std::optional<char32_t> ch;
};
Utf8Step DecodeUtf8(std::string_view s);

} // namespace pc
