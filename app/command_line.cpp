#include "app/command_line.h"

#include "platform/dos/paths.h"
#include "platform/gfx/adapters.h"
#include "platform/base/escaped.h"

#include <dirent.h>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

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

namespace {

// A DOS extension (of a name as itself or its alias) that names a drawing: the family
// C, B or Q, the driver digit and the mode digit.
bool IsDrawingExtension(std::string_view ext) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return ext.size() == 3 && std::string_view("CBQ").find(ext[0]) != std::string_view::npos &&
           digit(ext[1]) && digit(ext[2]);
}

// The kind a file's name gives it: a drawing, a name-list, or neither (also a dot-file,
// which the viewer never sees).
enum class Named { Drawing, NameList, Neither };
Named NamedAs(std::string_view linuxName) {
    if (!dos::IsSeenName(linuxName)) return Named::Neither;
    const std::string ext = dos::DosUpperCase(dos::DosExtensionOf(linuxName));
    if (IsDrawingExtension(ext)) return Named::Drawing;
    if (ext == "FIL") return Named::NameList;
    return Named::Neither;
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// The folder at `path` opened, component by component once the path is longer than
// the kernel takes at once; -1 with errno on failure.
int OpenFolder(const std::string& path) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (path.size() < PATH_MAX) return open(path.c_str(), kFlags);
    Fd at(open(path[0] == '/' ? "/" : ".", kFlags));
    std::size_t pos = 0;
    while (at.fd >= 0 && pos < path.size()) {
        const std::size_t slash = std::min(path.find('/', pos), path.size());
        const std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) continue;
        if (part.size() > NAME_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        at = Fd(openat(at.fd, part.c_str(), kFlags));
    }
    const int fd = at.fd;
    at.fd = -1;
    return fd;
}

struct GivenFile {
    std::string path;
    std::string name; // the Linux name in its folder
    Fd folder;
    struct stat folderStat {};
};

// Checks one FILE; "" or the line that says what is wrong with it.
std::string CheckFile(const std::string& path, GivenFile& file) {
    const std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    file.path = path;
    file.name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string cannot = "cannot open " + Quoted(path) + ": ";
    file.folder = Fd(OpenFolder(folder));
    if (file.folder.fd < 0 || fstat(file.folder.fd, &file.folderStat) != 0)
        return cannot + std::strerror(errno);
    struct stat st {};
    if (file.name.empty() || file.name == "." || file.name == "..")
        return Quoted(path) + " is not an ordinary file";
    // Its kind before any open, as every file the viewer opens: a FIFO or a device is
    // never opened.
    if (fstatat(file.folder.fd, file.name.c_str(), &st, 0) != 0) return cannot + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return Quoted(path) + " is not an ordinary file";
    if (NamedAs(file.name) == Named::Neither)
        return Quoted(path) +
               " is named as no drawing (NAME.C92: C, B or Q, a driver digit, a mode digit) "
               "nor name-list (NAME.FIL)";
    Fd probe(openat(file.folder.fd, file.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (probe.fd < 0) return cannot + std::strerror(errno);
    if (fstat(probe.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Quoted(path) + " is not an ordinary file";
    return "";
}

} // namespace

std::string StartIn(const std::string& folder) {
    const Fd fd(OpenFolder(folder));
    if (fd.fd < 0) {
        const int error = errno;
        struct stat st {};
        if (error == ENOTDIR && stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return Quoted(folder) + " is not a folder";
        return "cannot start in " + Quoted(folder) + ": " + std::strerror(error);
    }
    if (fchdir(fd.fd) != 0)
        return "cannot start in " + Quoted(folder) + ": " + std::strerror(errno);
    return "";
}

bool NamesFiles(const std::vector<std::string>& operands) {
    if (operands.size() != 1) return operands.size() > 1;
    const std::string& only = operands[0];
    struct stat st {};
    const bool there = stat(only.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) return false;
    const std::size_t slash = only.rfind('/');
    return there || NamedAs(slash == std::string::npos ? only : only.substr(slash + 1)) != Named::Neither;
}

std::string StartWithFiles(const std::vector<std::string>& files,
                           std::vector<std::string>& dosNames) {
    std::vector<GivenFile> given(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::string error = CheckFile(files[i], given[i]); !error.empty()) return error;
        const struct stat& a = given[0].folderStat;
        const struct stat& b = given[i].folderStat;
        if (a.st_dev != b.st_dev || a.st_ino != b.st_ino)
            return Quoted(files[i]) + " is not in the folder of " + Quoted(files[0]) +
                   ": the files shown at once are of one folder";
    }
    // Their DOS names: decided by the folder's names of the same DOS extensions only.
    std::set<std::string> extensions;
    for (const GivenFile& f : given) extensions.insert(dos::DosExtensionOf(f.name));
    std::vector<std::string> names;
    const int listed = dup(given[0].folder.fd);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(listed >= 0 ? fdopendir(listed) : nullptr, closedir);
    if (!dir) {
        if (listed >= 0) close(listed);
        return "cannot read the folder of " + Quoted(files[0]) + ": " + std::strerror(errno);
    }
    while (const dirent* e = readdir(dir.get()))
        if (dos::IsSeenName(e->d_name) && extensions.count(dos::DosExtensionOf(e->d_name)))
            names.emplace_back(e->d_name);
    const std::vector<std::string> dos = dos::DosNamesOf(names);
    std::vector<std::string> found;
    for (const GivenFile& f : given) {
        const auto at = std::find(names.begin(), names.end(), f.name);
        if (at == names.end() || dos[static_cast<std::size_t>(at - names.begin())].empty())
            return "cannot open " + Quoted(f.path) + ": no DOS name can be had for it";
        found.push_back(dos[static_cast<std::size_t>(at - names.begin())]);
    }
    if (fchdir(given[0].folder.fd) != 0)
        return "cannot start in the folder of " + Quoted(files[0]) + ": " + std::strerror(errno);
    dosNames = std::move(found);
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
