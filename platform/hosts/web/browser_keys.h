#pragma once
// The browser's key presses as PC key bytes. Pure: no browser, so a table tests it
// natively. The page hands over each keydown's `key` and `code` strings and its
// modifiers; what comes back says what to queue and whether the page takes the key.
#include "platform/hosts/shared/pc_keys.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace hosts {

// KeyboardEvent modifier flags, as the page packs them.
enum WebModifier : unsigned {
    kWebShift = 1,
    kWebCtrl = 2,
    kWebAlt = 4,
    kWebMeta = 8,
    kWebAltGraph = 16, // getModifierState("AltGraph"): Windows reports it as Ctrl+Alt too
};

using WebKey = PcKeyBytes;

// One keydown. `key` is KeyboardEvent.key ("Enter", "ArrowUp", "a", "è", "Dead"),
// `code` the physical key ("KeyA", "Numpad8"). A key the PC has no code for gives
// nothing (and the page leaves it to the browser); so does anything with Meta held,
// the browser's and the desktop's own shortcuts.
WebKey MapWebKey(std::string_view key, std::string_view code, unsigned modifiers);

} // namespace hosts
