/*
 * Cuts rectangles out of rendered pictures and holds a picture against a PNG kept in the source
 * tree. Both functions work on rows of RGBA bytes, four to a pixel and without padding. Faults are
 * recorded as non-fatal failures, so a test that loops over several pictures goes on to the next
 * one.
 */
#pragma once
// Golden pictures: a region of the rendered screen, compared by decoded pixels. A missing
// golden fails and is written out; a mismatch writes NAME-ACTUAL.png beside it.
#include "platform/machine/screen.h"
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace gfxtest {

// The rectangle must lie wholly inside p, as the indices are not checked. The copy has its own row
// length w, while the source is stepped by p.width.
inline render::Picture Crop(const render::Picture& p, int x0, int y0, int w, int h) {
    render::Picture out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                out.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + k] =
                    p.rgba[(static_cast<std::size_t>(y0 + y) * p.width + x0 + x) * 4 + k];
    return out;
}

inline void ExpectGolden(const render::Picture& actual, const std::string& name) {
    const std::string dir = std::string(CURVEVIEW_SOURCE_DIR) + "/tests/platform/gfx/golden/";
    const std::string path = dir + name + ".png";
    if (!std::filesystem::exists(path)) {
        render::WriteFile(path, render::EncodePng(actual));
        ADD_FAILURE() << "golden " << path << " was missing; written out: look at it";
        return;
    }
    const render::Picture want = render::ReadPng(path);
    std::string fault;
    // Sizes come first because the loop below uses one index for both buffers, bounded by the
    // golden's length alone.
    if (want.width != actual.width || want.height != actual.height) {
        fault = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                ", golden " + std::to_string(want.width) + "x" + std::to_string(want.height);
    } else {
        for (std::size_t i = 0; i < want.rgba.size() && fault.empty(); ++i) {
            if (want.rgba[i] == actual.rgba[i]) continue;
            // Four bytes make a pixel, so in a picture 25 wide byte 213 belongs to pixel 53, which
            // is x 3, y 2. All four channels of that pixel are reported, whichever one differed.
            const std::size_t px = i / 4;
            const auto at = [&](const render::Picture& p) {
                const std::size_t j = px * 4;
                return "(" + std::to_string(p.rgba[j]) + "," + std::to_string(p.rgba[j + 1]) + "," +
                       std::to_string(p.rgba[j + 2]) + "," + std::to_string(p.rgba[j + 3]) + ")";
            };
            fault = "first difference at x " + std::to_string(px % want.width) + ", y " +
                    std::to_string(px / want.width) + ": actual " + at(actual) + ", golden " +
                    at(want);
        }
    }
    if (!fault.empty()) {
        const std::string out = dir + name + "-ACTUAL.png";
        render::WriteFile(out, render::EncodePng(actual));
        ADD_FAILURE() << name << ": " << fault << "; wrote " << out;
    }
}

} // namespace gfxtest
