#pragma once
// The sample drawings: real conics, cubics and quartics plotted on the emulated
// graphics library, as the old plotting programs did, for every adapter and mode
// the viewer shows, each saved as the image capture of its screen rectangle.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct SampleDrawing {
    std::string name; // by the naming rule: ELLISSE.C92 is a conic of VGA mode 2
    int driver = 0;
    int mode = 0;
    std::vector<std::uint8_t> image; // the drawing file's bytes
    int width = 0;                   // the captured rectangle, from the top-left
    int height = 0;
    std::vector<std::uint8_t> screen; // its colour numbers as they stood on the screen
    std::string caption;              // the line written on its top, in the 8 x 8 font
};

// Plots every sample, each on a machine of its own.
std::vector<SampleDrawing> MakeSamples();

// A name-list file of the samples a VGA screen shows, one name a line.
std::string SampleNameList(const std::vector<SampleDrawing>& samples);

} // namespace tools
