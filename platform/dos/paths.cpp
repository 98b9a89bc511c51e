#include "platform/dos/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <time.h>

namespace dos {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDosNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool IsPart(std::string_view part, std::size_t maxLength) {
    return !part.empty() && part.size() <= maxLength &&
           std::all_of(part.begin(), part.end(), IsDosNameChar);
}

bool EqualButForCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

// One part (name or extension) of the DOS match.
bool MatchesPart(std::string_view pattern, std::string_view part) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p == '*') return true;
        if (j == part.size()) {
            // Past the part's end only a "?" (matching nothing) may follow.
            if (p != '?') return false;
            continue;
        }
        if (p != '?' && Upper(p) != Upper(part[j])) return false;
        ++j;
    }
    return j == part.size();
}

std::pair<std::string_view, std::string_view> SplitAtDot(std::string_view s) {
    const auto dot = s.find('.');
    if (dot == std::string_view::npos) return {s, {}};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

std::string_view WithoutDrive(std::string_view dosPath) {
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z')))
        dosPath.remove_prefix(2);
    return dosPath;
}

} // namespace

bool IsDosName(std::string_view name) {
    const auto [base, ext] = SplitAtDot(name);
    if (!IsPart(base, 8)) return false;
    return name.find('.') == std::string_view::npos || IsPart(ext, 3);
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
    const auto [patternBase, patternExt] = SplitAtDot(pattern);
    const auto [nameBase, nameExt] = SplitAtDot(name);
    return MatchesPart(patternBase, nameBase) && MatchesPart(patternExt, nameExt);
}

int DosErrorOf(int linuxError) {
    switch (linuxError) {
    case 0:
        return 0;
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return kAccessDenied;
    case ENOMEM:
        return kInsufficientMemory;
    default:
        // EIO, ENXIO, ENODEV, ENOMEDIUM, ESTALE, ETIMEDOUT and the rest: the device
        // failed, which DOS reports as its critical error "drive not ready".
        return kDriveNotReady;
    }
}

int DosFolderErrorOf(int linuxError) {
    return linuxError == ENOENT ? kPathNotFound : DosErrorOf(linuxError);
}

DosPathParts SplitDosPath(std::string_view dosPath) {
    // The drive belongs to the folder part: "A:NAME" is NAME in the current folder.
    const std::size_t driveLength = dosPath.size() - WithoutDrive(dosPath).size();
    std::size_t cut = driveLength;
    for (std::size_t i = driveLength; i < dosPath.size(); ++i)
        if (IsSeparator(dosPath[i])) cut = i + 1;
    return {dosPath.substr(0, cut), dosPath.substr(cut)};
}

std::optional<std::string> FindDosName(const std::vector<std::string>& names,
                                       std::string_view wanted) {
    const std::string* found = nullptr;
    for (const auto& name : names) {
        if (!IsDosName(name)) continue;
        if (name == wanted) return name;
        if (EqualButForCase(name, wanted) && (!found || name < *found)) found = &name;
    }
    if (!found) return std::nullopt;
    return *found;
}

MappedPath MapDosFolder(std::string_view dosFolder, const ListFolder& list) {
    MappedPath out;
    std::string_view rest = WithoutDrive(dosFolder);
    if (!rest.empty() && IsSeparator(rest.front())) out.path.push_back('/');
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::string_view component = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        // Doubled separators name no further folder.
        if (component.empty()) continue;
        if (component == "." || component == "..") {
            out.path.append(component).push_back('/');
            continue;
        }
        const FolderListing listing = list(out.path);
        if (listing.error != 0) return {DosFolderErrorOf(listing.error), {}};
        const auto found = FindDosName(listing.names, component);
        if (!found) return {kPathNotFound, {}};
        out.path.append(*found).push_back('/');
    }
    return out;
}

MappedPath MapDosPath(std::string_view dosPath, const ListFolder& list) {
    const auto [folderPart, last] = SplitDosPath(dosPath);
    MappedPath out = MapDosFolder(folderPart, list);
    if (out.error != 0) return out;
    if (last.empty()) return {kFileNotFound, {}};
    if (last == "." || last == "..") {
        out.path.append(last);
        return out;
    }
    const FolderListing listing = list(out.path);
    if (listing.error != 0) return {DosFolderErrorOf(listing.error), {}};
    const auto found = FindDosName(listing.names, last);
    if (!found) return {kFileNotFound, {}};
    out.path.append(*found);
    return out;
}

namespace {

struct KeptFolder {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
    timespec readAt{};
    std::shared_ptr<const FolderSnapshot> snapshot;
};
// A few folders: the drawing folder and the folders above it.
constexpr std::size_t kKeptFolders = 8;
std::vector<KeptFolder> g_kept;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

timespec Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// File times tick coarsely: a snapshot is trusted for a short while only.
bool Recent(const timespec& then, const timespec& now) {
    const double age = static_cast<double>(now.tv_sec - then.tv_sec) +
                       static_cast<double>(now.tv_nsec - then.tv_nsec) / 1e9;
    return age >= 0 && age < 1.0;
}

std::shared_ptr<const FolderSnapshot> Read(const char* path) {
    auto snapshot = std::make_shared<FolderSnapshot>();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path), closedir);
    if (!dir) {
        snapshot->error = errno;
        return snapshot;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        // Only names DOS could hold are ever looked for: keep no others.
        if (IsDosName(entry->d_name)) snapshot->entries.push_back({entry->d_name, entry->d_type});
    }
    if (errno != 0) {
        snapshot->error = errno;
        snapshot->entries.clear();
    }
    return snapshot;
}

} // namespace

std::shared_ptr<const FolderSnapshot> ReadLinuxFolder(const std::string& linuxFolder) {
    const char* path = linuxFolder.empty() ? "." : linuxFolder.c_str();
    struct stat st {};
    if (stat(path, &st) != 0) {
        auto failed = std::make_shared<FolderSnapshot>();
        failed->error = errno;
        return failed;
    }
    const timespec now = Now();
    for (const KeptFolder& k : g_kept)
        if (k.path == linuxFolder && k.device == st.st_dev && k.inode == st.st_ino &&
            SameTime(k.modified, st.st_mtim) && SameTime(k.changed, st.st_ctim) &&
            Recent(k.readAt, now))
            return k.snapshot;
    auto snapshot = Read(path);
    if (snapshot->error == 0) {
        std::erase_if(g_kept, [&](const KeptFolder& k) { return k.path == linuxFolder; });
        if (g_kept.size() >= kKeptFolders) g_kept.erase(g_kept.begin());
        g_kept.push_back(
            {linuxFolder, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, now, snapshot});
    }
    return snapshot;
}

void ForgetFolderSnapshots() {
    g_kept.clear();
}

FolderListing ListLinuxFolder(const std::string& linuxFolder) {
    const auto snapshot = ReadLinuxFolder(linuxFolder);
    FolderListing out;
    out.error = snapshot->error;
    out.names.reserve(snapshot->entries.size());
    for (const FolderEntry& e : snapshot->entries)
        out.names.push_back(e.name);
    return out;
}

} // namespace dos
