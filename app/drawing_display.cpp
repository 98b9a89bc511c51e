#include "app/viewer.h"
#include "console/keys.h"
#include "drawing/names.h"
#include "graphics/adapter.h"
#include "graphics/compat.h"
#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"

#include <vector>

namespace app {
namespace {

// The drivers whose opening goes through the CGA driver in its mode 1 first.
bool NeedsCgaStep(std::int16_t driver) {
    const gfx::AdapterInfo* a = gfx::AdapterOf(driver);
    return a && a->opensThroughCga;
}

// A name with a wildcard would let the existence test match some other file.
bool HasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

void SwitchTo(std::int16_t driver, std::int16_t mode) {
    auto& gs = graphics::Graphics();
    if (driver != gs.CurrentDriver) {
        gfx::CloseGraph();
        if (NeedsCgaStep(driver)) {
            graphics::OpenDriver(1);
            graphics::SetDrawingMode(1);
            gfx::CloseGraph();
        }
        graphics::OpenDriver(driver);
        graphics::SetDrawingMode(mode);
    } else if (mode != gs.CurrentMode) {
        graphics::SetDrawingMode(mode);
    }
}

// Reads the whole file into one block; only the low 16 bits of its size count.
std::vector<std::uint8_t> ReadDrawing(const std::string& path) {
    dos::DataFile file;
    dos::OpenDataFile(file, path);
    const auto size = static_cast<std::uint16_t>(dos::DataFileSize(file));
    // Memory that runs out here ends the program as anywhere else (RunProgram).
    std::vector<std::uint8_t> block(size);
    dos::ReadDataBlock(file, block, size);
    dos::CloseDataFile(file);
    return block;
}

} // namespace

bool ShowDrawing(const std::string& fullName) {
    const std::string name = drawing::CutName(fullName);
    const std::int16_t driver = drawing::DriverFromName(name);
    const std::int16_t mode = drawing::ModeFromName(name);
    auto& gs = graphics::Graphics();
    if (!graphics::IsCompatible(static_cast<std::uint8_t>(driver),
                                static_cast<std::uint8_t>(gs.DetectedDriver)))
        return false;

    SwitchTo(driver, mode);
    // After a mode its driver lacks was asked for, the next request's mode set is
    // refused too and the library stays in text mode: the image drawing would end
    // the program. Such a drawing is passed over like a missing file.
    if (gfx::CurrentState() != gfx::State::Graphics) return true;

    const std::string path = Viewer().DrawingDir + name;
    if (HasWildcard(name)) return true;
    dos::SearchEntry entry;
    dos::SearchFirst(path, 0x20, entry);
    if (dos::SearchResult() != 0) return true;

    {
        const std::vector<std::uint8_t> block = ReadDrawing(path);
        gfx::PutImage(0, 0, block, gfx::CopyPut);
    } // the block is freed before the prompt
    Viewer().ShownDrawing = name;

    graphics::SelectPromptFont();
    const auto h = gfx::TextHeight("A");
    const auto at = [h](int times) { return static_cast<std::int16_t>(times * h); };
    gfx::OutTextXY(0, at(12), "PREMI");
    gfx::OutTextXY(0, at(13), "<ENTER>");
    gfx::OutTextXY(0, at(14), "PER");
    gfx::OutTextXY(0, at(15), "CONTINUARE");
    while (console::ReadKeyCode() != console::kKeyEnter) {
    }
    Viewer().ShownDrawing.clear();
    return true;
}

} // namespace app
