#include "app/command_line.h"

#include "platform/gfx/adapters.h"

#include <algorithm>
#include <cstdio>

namespace app {
namespace {

enum Id { kAdapter, kWindow, kTerminal, kHelp, kVersion };

const cli::Option kOptions[] = {
    {"--adapter", 0, "NAME", "the emulated PC's graphics adapter (vga unless named)", kAdapter},
    {"--window", 0, "", "show the PC in a window; fail if none can be opened", kWindow},
    {"--terminal", 0, "", "show the PC in this terminal, even where a display is there", kTerminal},
    {"--help", 'h', "", "show this help and end", kHelp},
    {"--version", 0, "", "show the version and end", kVersion},
};

} // namespace

CommandLine::CommandLine() : adapter(gfx::AdapterNamed("vga")->driver) {}

std::span<const cli::Option> Options() {
    return kOptions;
}

std::string ParseCommandLine(std::span<const char* const> args, CommandLine& line) {
    cli::Parsed parsed;
    const std::string mistake = cli::Parse(kOptions, args, parsed);
    for (const cli::Given& g : parsed.options) {
        switch (g.id) {
        case kAdapter: {
            const gfx::AdapterInfo* adapter = gfx::AdapterNamed(g.value);
            if (!adapter) return "--adapter takes one of " + gfx::AdapterNames();
            line.adapter = adapter->driver;
            break;
        }
        case kWindow:
            line.host = hosts::HostWanted::Window;
            break;
        case kTerminal:
            line.host = hosts::HostWanted::Terminal;
            break;
        case kHelp:
            line.help = true;
            break;
        case kVersion:
            line.version = true;
            break;
        }
        if (line.help || line.version) return "";
    }
    if (!mistake.empty()) return mistake;
    line.operands = std::move(parsed.operands);
    return "";
}

std::string HelpText() {
    std::string text =
        "Usage: curveview [OPTION]... [FOLDER | FILE...]\n"
        "Lists and shows old DOS drawings of conics, cubics and quartics as the PC\n"
        "showed them, in a window where a display is there, else in this terminal.\n"
        "FOLDER is where the program starts: Enter at its directory prompt takes it,\n"
        "and relative paths typed there start from it.\n"
        "FILEs (drawings such as ELLISSE.C92, or name-list files NAME.FIL), all of one\n"
        "folder, are shown at once, as if that folder had been given at the directory\n"
        "prompt and the names at the drawing prompt: one alone, several as a series in\n"
        "the order given, a name-list as the drawings it names; then the menu comes.\n"
        "\n";
    text += cli::OptionsHelp(kOptions);
    text.append("\nAdapters: ").append(gfx::AdapterNames()).append(".\n");
    text += "\n"
            "Exit status: 0 after Esc in the menu, 255 after Ctrl-Break (Ctrl+C) or a\n"
            "closed window, 64 for a usage error, the DOS error number after a run-time\n"
            "error; 'man curveview' lists them all.\n";
    return text;
}

} // namespace app
