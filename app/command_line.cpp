#include "app/command_line.h"

#include "platform/gfx/adapters.h"
#include "platform/base/escaped.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>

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

} // namespace

CommandLine::CommandLine() : adapter(gfx::AdapterNamed("vga")->driver) {}

std::span<const Option> Options() {
    return kOptions;
}

std::string Quoted(std::string_view text) {
    // Appended, not "'" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
    std::string out = "'";
    out += pc::Escaped(text);
    out += '\'';
    return out;
}

std::string ParseCommandLine(std::span<const char* const> args, CommandLine& line) {
    // getopt_long's tables from ours: a long option's value is 256 + its index.
    constexpr int kLong = 256;
    std::vector<std::string> names;
    std::vector<option> longs;
    std::string letters = ":"; // ':' first: a missing value is told apart
    for (const Option& o : kOptions) names.emplace_back(o.name.substr(2));
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        const int has = kOptions[i].argument.empty() ? no_argument : required_argument;
        longs.push_back({names[i].c_str(), has, nullptr, kLong + static_cast<int>(i)});
        if (kOptions[i].letter) {
            letters += kOptions[i].letter;
            if (has == required_argument) letters += ':';
        }
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    // getopt_long moves the operands behind the options in its own copy of the list.
    std::vector<char*> argv{const_cast<char*>("curveview")};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    const auto byLetter = [](int letter) -> const Option* {
        for (const Option& o : kOptions)
            if (o.letter == letter) return &o;
        return nullptr;
    };
    optind = 0; // a fresh scan each time (glibc)
    opterr = 0; // our own messages
    for (;;) {
        const int c = getopt_long(argc, argv.data(), letters.c_str(), longs.data(), nullptr);
        if (c == -1) break;
        const char* arg = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        if (c == '?' || c == ':') {
            const Option* known = optopt >= kLong ? &kOptions[optopt - kLong] : byLetter(optopt);
            if (c == ':' && known)
                return "option " + Quoted(known->name) + " needs a " + std::string(known->argument);
            if (known && optopt >= kLong) return "option " + Quoted(known->name) + " takes no value";
            if (optopt) return "unknown option " + Quoted(std::string("-") + char(optopt));
            std::string_view name = arg;
            name = name.substr(0, name.find('='));
            std::string matches;
            for (const Option& o : kOptions)
                if (name.size() > 2 && o.name.starts_with(name)) matches += " " + Quoted(o.name);
            if (std::count(matches.begin(), matches.end(), ' ') > 1)
                return "option " + Quoted(name) + " is ambiguous:" + matches;
            return "unknown option " + Quoted(name);
        }
        const Option* o = c >= kLong ? &kOptions[c - kLong] : byLetter(c);
        if (std::string error = o->apply(line, optarg ? std::string_view(optarg) : ""); !error.empty())
            return error;
    }
    for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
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

} // namespace app
