#include "app/operands.h"

#include "app/command_line.h"
#include "drawing/names.h"
#include "platform/base/descriptors.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

namespace app {
namespace {

// The kind a file's name gives it: a drawing, a name-list, or neither (also a dot-file,
// which the viewer never sees).
enum class Named { Drawing, NameList, Neither };
Named NamedAs(std::string_view linuxName) {
    if (!dos::IsSeenName(linuxName)) return Named::Neither;
    const std::string ext = dos::DosUpperCase(dos::DosExtensionOf(linuxName));
    if (drawing::IsDrawingExtension(ext)) return Named::Drawing;
    if (ext == "FIL") return Named::NameList;
    return Named::Neither;
}

// The folder at `path` opened, component by component once the path is longer than
// the kernel takes at once; -1 with errno on failure.
int OpenFolder(const std::string& path) {
    // A descriptor that only names it: a folder that can be searched but not read is
    // entered as well.
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    if (path.size() < PATH_MAX) return open(path.c_str(), kFlags);
    pc::Fd at(open(path[0] == '/' ? "/" : ".", kFlags));
    std::size_t pos = 0;
    while (at.Get() >= 0 && pos < path.size()) {
        const std::size_t slash = std::min(path.find('/', pos), path.size());
        const std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) continue;
        if (part.size() > NAME_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        at = pc::Fd(openat(at.Get(), part.c_str(), kFlags));
    }
    return at.Release();
}

// Checks one FILE, `name` in the folder open as `folder`; "" or the line that says what
// is wrong with it. Its kind is taken and it is opened through one descriptor that opens
// nothing (dos::OpenOrdinaryFileAt): a FIFO or a device renamed over it in between is
// never opened.
std::string CheckFile(const std::string& path, int folder, const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return Quoted(path) + " is not an ordinary file";
    const dos::OpenedFile opened = dos::OpenOrdinaryFileAt(folder, name);
    const pc::Fd probe(opened.fd);
    if (opened.kind != 0) return Quoted(path) + " is not an ordinary file";
    if (opened.fd < 0) return "cannot open " + Quoted(path) + ": " + std::strerror(opened.error);
    if (NamedAs(name) == Named::Neither)
        return Quoted(path) +
               " is named as no drawing (NAME.C92: C, B or Q, a driver digit, a mode digit) "
               "nor name-list (NAME.FIL)";
    return "";
}

// The names of the folder open as `folder` whose DOS extension is one of `extensions`,
// or an errno.
int ListNames(int folder, const std::set<std::string>& extensions,
              std::vector<std::string>& names) {
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return errno;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listed), closedir);
    if (!dir) {
        const int error = errno;
        close(listed);
        return error;
    }
    for (;;) {
        errno = 0;
        const dirent* e = readdir(dir.get());
        if (!e) return errno;
        if (dos::IsSeenName(e->d_name) && extensions.count(dos::DosExtensionOf(e->d_name)))
            names.emplace_back(e->d_name);
    }
}

} // namespace

std::string StartIn(const std::string& folder) {
    const pc::Fd fd(OpenFolder(folder));
    if (fd.Get() < 0) {
        const int error = errno;
        struct stat st{};
        if (error == ENOTDIR && stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return Quoted(folder) + " is not a folder";
        return "cannot start in " + Quoted(folder) + ": " + std::strerror(error);
    }
    if (fchdir(fd.Get()) != 0)
        return "cannot start in " + Quoted(folder) + ": " + std::strerror(errno);
    return "";
}

bool NamesFiles(const std::vector<std::string>& operands) {
    if (operands.size() != 1) return operands.size() > 1;
    const std::string& only = operands[0];
    struct stat st{};
    const bool there = stat(only.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) return false;
    const std::size_t slash = only.rfind('/');
    return there ||
           NamedAs(slash == std::string::npos ? only : only.substr(slash + 1)) != Named::Neither;
}

std::string StartWithFiles(const std::vector<std::string>& files,
                           std::vector<std::string>& dosNames) {
    if (files.empty()) return "";
    // Only the first FILE's folder stays open: each other folder is open while its FILE
    // is checked, and not at all when it is spelled as the first's.
    const auto split = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::pair<std::string, std::string>{".", path}
                                          : std::pair<std::string, std::string>{
                                                path.substr(0, slash + 1), path.substr(slash + 1)};
    };
    const std::string firstFolder = split(files[0]).first;
    const pc::Fd folder(OpenFolder(firstFolder));
    struct stat folderStat{};
    if (folder.Get() < 0 || fstat(folder.Get(), &folderStat) != 0)
        return "cannot open " + Quoted(files[0]) + ": " + std::strerror(errno);
    std::vector<std::string> names; // the Linux name of each FILE in the folder
    names.reserve(files.size());
    for (const std::string& path : files) {
        auto [folderPart, name] = split(path);
        if (folderPart == firstFolder) {
            if (std::string error = CheckFile(path, folder.Get(), name); !error.empty())
                return error;
        } else {
            const pc::Fd other(OpenFolder(folderPart));
            struct stat st{};
            if (other.Get() < 0 || fstat(other.Get(), &st) != 0)
                return "cannot open " + Quoted(path) + ": " + std::strerror(errno);
            if (std::string error = CheckFile(path, other.Get(), name); !error.empty())
                return error;
            if (st.st_dev != folderStat.st_dev || st.st_ino != folderStat.st_ino)
                return Quoted(path) + " is not in the folder of " + Quoted(files[0]) +
                       ": the files shown at once are of one folder";
        }
        names.push_back(std::move(name));
    }
    // Their DOS names: decided by the folder's names of the same DOS extensions only.
    std::set<std::string> extensions;
    for (const std::string& name : names)
        extensions.insert(dos::DosExtensionOf(name));
    std::vector<std::string> listed;
    std::vector<std::string> found;
    found.reserve(names.size());
    if (const int error = ListNames(folder.Get(), extensions, listed); error != 0) {
        // A folder that can be searched but not read (mode 711): a name DOS could hold is
        // found by its exact spelling without a listing, as at the prompts; any other
        // needs the listing to have its alias.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!dos::IsDosName(names[i]))
                return "cannot read the folder of " + Quoted(files[i]) +
                       " to give it a DOS name: " + std::strerror(error);
            found.push_back(names[i]);
        }
    } else {
        const std::vector<std::string> dos = dos::DosNamesOf(listed);
        std::unordered_map<std::string_view, std::size_t> at;
        at.reserve(listed.size());
        for (std::size_t i = 0; i < listed.size(); ++i)
            at.emplace(listed[i], i);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto it = at.find(names[i]);
            if (it == at.end() || dos[it->second].empty())
                return "cannot open " + Quoted(files[i]) + ": no DOS name can be had for it";
            found.push_back(dos[it->second]);
        }
    }
    if (fchdir(folder.Get()) != 0)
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
