#include "graphics/compat.h"

#include "platform/gfx/adapters.h"

namespace graphics {

bool IsCompatible(std::uint8_t drawingDriver, std::uint8_t detectedDriver) {
    const gfx::AdapterInfo* made = gfx::AdapterOf(drawingDriver);
    if (!made) return false; // 0 and numbers above 10 are shown nowhere
    if (detectedDriver > 10) return made->shownOnHigher;
    return (made->shownOn >> detectedDriver) & 1u;
}

std::string AdapterName(std::int16_t driver) {
    const gfx::AdapterInfo* a = gfx::AdapterOf(driver);
    return a ? std::string(a->name) : "sconosciuta al momento";
}

} // namespace graphics
