#pragma once
// Whole-program scenarios on the headless host over a temporary folder of drawing
// files: every wait for a key and every mode call of the graphics library goes into
// one log, and the screen is copied at each wait.
#include "scan_codes.h"
#include "viewer_fixture.h"

#include "app/viewer.h"
#include "drawing/image.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace scenario {

namespace fs = std::filesystem;

// Menu keys: the scan codes of the arrows.
using namespace scan_codes;

// Rows 1 to 5: the help line and the framed menu.
using viewer_test::kMenuRows;

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder() {
        char name[] = "/tmp/cvXXXXXX";
        if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
        path_ = name;
    }
    ~TempFolder() {
        std::error_code ec;
        // Tests take permissions away; give them back so that everything goes.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    // The folder as the viewer's drawing directory: "/" separates folders in DOS paths too.
    std::string Dos() const { return path_.string() + "/"; }

    void Write(const std::string& name, std::string_view bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    void Folder(const std::string& name) const { fs::create_directories(path_ / name); }

  private:
    fs::path path_;
};

// The process's current folder moved into `to` for one test.
class InFolder {
  public:
    explicit InFolder(const fs::path& to) : back_(fs::current_path()) { fs::current_path(to); }
    ~InFolder() {
        std::error_code ec;
        fs::current_path(back_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    fs::path back_;
};

// A drawing of w x h pixels for the row family, colour(x, y) each.
inline std::vector<std::uint8_t> Image(int w, int h, drawing::RowFamily f,
                                       const std::function<std::uint8_t(int, int)>& colour) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(colour(x, y));
    return drawing::EncodeImage(pixels, w, h, f);
}

// A four-plane drawing of one colour.
inline std::vector<std::uint8_t> Plain(int w, int h, std::uint8_t colour) {
    return Image(w, h, drawing::RowFamily::FourPlane, [=](int, int) { return colour; });
}

struct Snapshot {
    std::string where; // the viewer's function that waits
    pc::Screen screen;
};

// Which of the viewer's waits a screen belongs to, told as a user would tell it: a
// graphics screen is a drawing's wait for Enter, a highlighted item the menu, else the
// nearest prompt at or above the cursor. `previous` stands when no prompt is in sight
// (a long series has scrolled its prompt away).
inline std::string WaitOf(const pc::Screen& s, const std::string& previous) {
    if (s.graphics) return "ShowDrawing";
    for (int row = 2; row <= 3; ++row)
        for (int col = 0; col < pc::Screen::kTextCols; ++col)
            if (s.Cell(col, row).attr == 0x70) return "ChooseMenuItem";
    static const std::pair<const char*, const char*> kPrompts[] = {
        {"Premi un tasto per continuare!", "ViewDrawings"},
        {"per finire, inserici #", "ViewTypedSeries"},
        {"(oppure inserisci # per caricare", "ViewDrawings"},
        {"Specifica in quale drive", "AskDrawingDir"},
    };
    for (int row = s.cursorRow; row >= 0; --row) {
        const auto bytes = pc::RowBytes(s, row);
        const std::string text(bytes.begin(), bytes.end());
        for (const auto& [prompt, wait] : kPrompts)
            if (text.find(prompt) != std::string::npos) return wait;
    }
    return previous;
}

// Keeps a log of waits ("key ShowDrawing") and library calls, and the screens.
class ScenarioHost : public hosts::HeadlessHost {
  public:
    void WaitForKey(pc::Machine& m) override {
        const std::string name = WaitOf(m.screen, snapshots.empty() ? "" : snapshots.back().where);
        log.push_back("key " + name);
        snapshots.push_back({name, m.screen});
        HeadlessHost::WaitForKey(m);
    }
    std::vector<std::string> log;
    std::vector<Snapshot> snapshots;
};

struct Scenario {
    pc::Machine machine;
    ScenarioHost host;
    int code = -1;
    bool ranOut = false;
    std::string outOfKeys;
    std::vector<std::string> shown; // the names given at the start, if any

    Scenario() { machine.adapter = 9; }

    void Go() {
        gfx::SetTraceHook([this](std::string_view call) { host.log.emplace_back(call); });
        try {
            code = app::RunProgram(machine, host, shown);
        } catch (const hosts::OutOfKeys& e) {
            ranOut = true;
            outOfKeys = e.what();
        }
        gfx::SetTraceHook(nullptr);
        EXPECT_FALSE(ranOut) << outOfKeys;
    }

    // The log of the n-th menu choice: from the end of its menu waits (arrows and
    // Enter) up to the next menu wait.
    std::vector<std::string> Choice(int n = 0) const {
        std::vector<std::string> out;
        int index = -1;
        bool inMenu = false;
        for (const auto& e : host.log) {
            if (e == "key ChooseMenuItem") {
                inMenu = true;
                continue;
            }
            if (inMenu) ++index;
            inMenu = false;
            if (index == n) out.push_back(e);
        }
        return out;
    }

    std::vector<const pc::Screen*> At(const std::string& where) const {
        std::vector<const pc::Screen*> out;
        for (const auto& s : host.snapshots)
            if (s.where == where) out.push_back(&s.screen);
        return out;
    }
    const pc::Screen& LastMenu() const { return *At("ChooseMenuItem").back(); }
};

// The screen a graphics mode shows after each image in turn was drawn at the
// top-left corner with the four prompt lines over it, built with the library
// alone: the expected picture of a drawing's wait for Enter.
inline pc::Screen Reference(std::int16_t driver, std::int16_t mode,
                            const std::vector<std::vector<std::uint8_t>>& images) {
    pc::Machine m;
    gfx::InstallAdapter(m, driver);
    hosts::HeadlessHost h;
    pc::Attach(m, h);
    gfx::ResetGraph();
    gfx::InitGraph(driver, mode, "");
    for (const auto& image : images) {
        gfx::PutImage(0, 0, image, gfx::CopyPut);
        // The prompt's font as the table of modes gives it for the mode on the screen.
        const gfx::PromptStyle p = gfx::ModeOf(gfx::OpenedDriver(), gfx::OpenedMode())->prompt;
        gfx::SetTextStyle(p.font, 0, 1);
        if (p.font == 1) gfx::SetUserCharSize(p.multX, p.divX, p.multY, p.divY);
        const std::int16_t a = gfx::TextHeight("A");
        const char* const lines[] = {"PREMI", "<ENTER>", "PER", "CONTINUARE"};
        for (int i = 0; i < 4; ++i)
            gfx::OutTextXY(0, static_cast<std::int16_t>((12 + i) * a), lines[i]);
    }
    gfx::ResetGraph();
    return m.screen;
}

// "" when the two graphics screens show the same thing, else what differs first.
inline std::string GraphicsDifference(const pc::Screen& got, const pc::Screen& want) {
    if (!got.graphics) return "not in graphics";
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + " x " + std::to_string(got.height);
    if (got.pixelAspect != want.pixelAspect) return "pixel shape";
    if (got.palette != want.palette) return "palette";
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            if (got.Pixel(x, y) != want.Pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(got.Pixel(x, y)) + ", not " +
                       std::to_string(want.Pixel(x, y));
    return "";
}

// The text screen's rows first to last as UTF-8 lines, trailing blank lines left out.
inline std::string Rows(const pc::Screen& s, int first, int last) {
    std::string out = viewer_test::Lines(hosts::ScreenText(s), first, last);
    while (out.size() >= 2 && out.ends_with("\n\n"))
        out.pop_back();
    return out;
}

} // namespace scenario
