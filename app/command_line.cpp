#include "app/command_line.h"

#include "platform/gfx/adapters.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app {
namespace {

std::string Host(CommandLine& line, hosts::HostWanted wanted) {
    line.host = wanted;
    return "";
}

std::string Adapter(CommandLine& line, std::string_view name) {
    const gfx::AdapterInfo* adapter = gfx::AdapterNamed(name);
    if (!adapter) return "--adapter takes one of " + gfx::AdapterNames();
    line.adapter = adapter->driver;
    return "";
}

const Option kOptions[] = {
    {"--adapter", 0, "NAME", "the emulated PC's graphics adapter (vga unless named)", Adapter},
    {"--window", 0, "", "show the PC in a window; fail if none can be opened",
     [](CommandLine& l, std::string_view) { return Host(l, hosts::HostWanted::Window); }},
    {"--terminal", 0, "", "show the PC in this terminal, even where a display is there",
     [](CommandLine& l, std::string_view) { return Host(l, hosts::HostWanted::Terminal); }},
    {"--help", 'h', "", "show this help and end",
     [](CommandLine& l, std::string_view) {
         l.help = true;
         return std::string();
     }},
    {"--version", 0, "", "show the version and end",
     [](CommandLine& l, std::string_view) {
         l.version = true;
         return std::string();
     }},
};

// The user's text in a message: bytes that are not printable ASCII as \ooo, so that
// no argument can write control codes to the terminal.
std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += ch;
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", b);
            out += octal;
        }
    }
    return out + "'";
}

const Option* Find(std::string_view name) {
    for (const Option& o : kOptions)
        if (o.name == name || (o.letter && name.size() == 2 && name[1] == o.letter)) return &o;
    return nullptr;
}

} // namespace

CommandLine::CommandLine() : adapter(gfx::AdapterNamed("vga")->driver) {}

std::span<const Option> Options() {
    return kOptions;
}

std::string ParseCommandLine(std::span<const char* const> args, CommandLine& line) {
    bool operandsOnly = false;
    bool haveFolder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
            if (haveFolder) return "one FOLDER only, not also " + Quoted(arg);
            line.folder = std::string(arg);
            haveFolder = true;
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        // A long name, with its value after "=" or next; or one letter, its value next.
        const bool isLong = arg[1] == '-';
        const std::size_t equals = isLong ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const Option* option = isLong || arg.size() == 2 ? Find(name) : nullptr;
        if (!option) return "unknown option " + Quoted(name);
        std::string_view value;
        if (option->argument.empty()) {
            if (equals != std::string_view::npos)
                return "option " + Quoted(name) + " takes no value";
        } else if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return "option " + Quoted(name) + " needs a " + std::string(option->argument);
        }
        if (std::string error = option->apply(line, value); !error.empty()) return error;
    }
    return "";
}

std::string HelpText() {
    std::string text =
        "Usage: curveview [OPTION]... [FOLDER]\n"
        "Lists and shows old DOS drawings of conics, cubics and quartics as the PC\n"
        "showed them, in a window where a display is there, else in this terminal.\n"
        "FOLDER is where the program starts: Enter at its directory prompt takes it,\n"
        "and relative paths typed there start from it.\n"
        "\n";
    for (const Option& o : kOptions) {
        std::string left = o.letter ? std::string("  -") + o.letter + ", " : "      ";
        left += o.name;
        if (!o.argument.empty()) left.append(" ").append(o.argument);
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        text += left + std::string(o.help) + "\n";
    }
    text.append("\nAdapters: ").append(gfx::AdapterNames()).append(".\n");
    text += "\n"
            "Exit status: 0 after Esc in the menu, 255 after Ctrl-Break (Ctrl+C) or a\n"
            "closed window, 64 for a usage error, the DOS error number after a run-time\n"
            "error; 'man curveview' lists them all.\n";
    return text;
}

std::string StartIn(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        return "cannot start in " + Quoted(folder) + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return Quoted(folder) + " is not a folder";
    if (chdir(folder.c_str()) != 0)
        return "cannot start in " + Quoted(folder) + ": " + std::strerror(errno);
    return "";
}

std::string CurrentFolder() {
    std::string path(4096, '\0');
    if (!getcwd(path.data(), path.size())) return "";
    path.resize(std::strlen(path.c_str()));
    return path;
}

std::string LauncherFolder(std::string_view current, const char* home, bool fromTerminal) {
    if (fromTerminal || current != "/" || home == nullptr || home[0] != '/') return "";
    const std::string_view h = home;
    if (h.find_first_not_of('/') == std::string_view::npos) return "";
    return std::string(h);
}

} // namespace app
