#include "platform/dos/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>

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

FolderListing ListLinuxFolder(const std::string& linuxFolder) {
    FolderListing out;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(
        opendir(linuxFolder.empty() ? "." : linuxFolder.c_str()), closedir);
    if (!dir) {
        out.error = errno;
        return out;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        // Only names DOS could hold are ever looked for: keep no others.
        if (IsDosName(entry->d_name)) out.names.emplace_back(entry->d_name);
    }
    if (errno != 0) {
        out.error = errno;
        out.names.clear();
    }
    return out;
}

} // namespace dos
