#pragma once
// SDL key events as PC key bytes. Pure: no window, no SDL calls, so one table tests it.
#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

// What one key press asks of the emulated PC.
struct WindowKey {
    std::vector<std::uint8_t> bytes; // PC key bytes to queue (0 then scan code for extended keys)
    bool ctrlBreak = false;          // Ctrl+C or Ctrl+Pause
    bool toggleFullscreen = false;   // Alt+Enter: the window's own business, not the PC's
    friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// A key press (SDL_KEYDOWN). Printable keys give nothing here unless Ctrl or the left
// Alt is held: their character arrives as text input. The right Alt is left to the
// keyboard layout, where it is AltGr (the "@" and "[" of an Italian keyboard).
WindowKey MapKeyDown(SDL_Keycode sym, std::uint16_t mod);

// Typed text (SDL_TEXTINPUT, UTF-8) as code page 437 bytes; characters the PC has no
// glyph for, controls and malformed UTF-8 are dropped. Nothing while Ctrl or the left Alt is held,
// since the key press already gave its bytes.
std::vector<std::uint8_t> MapTextInput(std::string_view utf8, std::uint16_t mod);

} // namespace hosts
