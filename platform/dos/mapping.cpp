// The mapping of a DOS path onto a Linux one, folder by folder, through a folder access.
#include "platform/dos/paths.h"

#include <cstdint>
#include <stdexcept>

namespace dos {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Only a single letter before the colon counts as a drive, and the letter itself is lost: "C:\X"
// and "D:\X" both become "\X", while "1:X" stays whole.
std::string_view WithoutDrive(std::string_view dosPath) {
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z')))
        dosPath.remove_prefix(2);
    return dosPath;
}

} // namespace

void FolderListing::Add(std::string_view name, unsigned char type) {
    // Offsets are kept in 32 bits, so the check counts the new name and its end byte, and comes
    // before any change: a throw leaves the listing as it was.
    if (names_.size() + name.size() + 1 > UINT32_MAX)
        throw std::length_error("a folder whose names fill more than 4 GB");
    names_.append(name).push_back('\0');
    // The offset of the name's end byte: adding "AB" and then "C" stores 2 and 4, so NameAt(1)
    // starts at 3 and is one byte long.
    ends_.push_back(static_cast<std::uint32_t>(names_.size() - 1));
    types_.push_back(type);
}

std::string_view FolderListing::NameAt(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1] + 1;
    return std::string_view(names_).substr(start, ends_[i] - start);
}

void FolderListing::Clear() {
    names_.clear();
    names_.shrink_to_fit();
    ends_.clear();
    ends_.shrink_to_fit();
    types_.clear();
    types_.shrink_to_fit();
}

DosPathParts SplitDosPath(std::string_view dosPath) {
    // The drive belongs to the folder part: "A:NAME" is NAME in the current folder.
    const std::size_t driveLength = dosPath.size() - WithoutDrive(dosPath).size();
    // Ends just past the last separator: "C:\A\B.TXT" splits into "C:\A\" and "B.TXT". With no
    // separator the cut stays behind the drive.
    std::size_t cut = driveLength;
    for (std::size_t i = driveLength; i < dosPath.size(); ++i)
        if (IsSeparator(dosPath[i])) cut = i + 1;
    return {dosPath.substr(0, cut), dosPath.substr(cut)};
}

FoundName FindInFolder(const FolderAccess& access, const std::string& linuxFolder,
                       std::string_view wanted) {
    // The exact spelling needs no read of the folder.
    if (IsDosName(wanted) && access.holds(linuxFolder, std::string(wanted)))
        return {0, std::string(wanted)};
    if (HasDosWildcard(wanted)) {
        // No DOS name holds a wildcard; the folder's error still counts.
        const FolderListing listing = access.list(linuxFolder, NameSieve({}));
        return {listing.error, std::nullopt};
    }
    // A wanted name with "~" makes the sieve keep each name whose extension fits, not just one,
    // because FindDosName numbers the aliases from the names it is given.
    const FolderListing listing = access.list(linuxFolder, NameSieve({std::string(wanted)}));
    if (listing.error != 0) return {listing.error, std::nullopt};
    std::vector<std::string> names;
    names.reserve(listing.Size());
    for (std::size_t i = 0; i < listing.Size(); ++i)
        names.emplace_back(listing.NameAt(i));
    return {0, FindDosName(names, wanted)};
}

MappedPath MapDosFolder(std::string_view dosFolder, const FolderAccess& access) {
    MappedPath out;
    std::string_view rest = WithoutDrive(dosFolder);
    // Without a leading separator the path stays empty, hence relative to the current folder.
    if (!rest.empty() && IsSeparator(rest.front())) out.path.push_back('/');
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::string_view component = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        // Doubled separators name no further folder.
        if (component.empty()) continue;
        // Taken as they stand, since a lookup in the listing would miss them: IsSeenName refuses
        // names that begin with a dot.
        if (component == "." || component == "..") {
            out.path.append(component).push_back('/');
            continue;
        }
        const FoundName found = FindInFolder(access, out.path, component);
        if (found.error != 0) return {DosFolderErrorOf(found.error), {}};
        if (!found.name) return {kPathNotFound, {}};
        // The closing "/" lets the next component or the file name be appended directly.
        out.path.append(*found.name).push_back('/');
    }
    return out;
}

// With folder GAMES holding A.TXT, "c:\games\a.txt" grows as "/", "/GAMES/", "/GAMES/A.TXT". A
// missing folder gives kPathNotFound, a missing last name kFileNotFound.
MappedPath MapDosPath(std::string_view dosPath, const FolderAccess& access) {
    const auto [folderPart, last] = SplitDosPath(dosPath);
    MappedPath out = MapDosFolder(folderPart, access);
    if (out.error != 0) return out;
    if (last.empty()) return {kFileNotFound, {}};
    if (last == "." || last == "..") {
        out.path.append(last);
        return out;
    }
    const FoundName found = FindInFolder(access, out.path, last);
    if (found.error != 0) return {DosFolderErrorOf(found.error), {}};
    if (!found.name) return {kFileNotFound, {}};
    out.path.append(*found.name);
    return out;
}

} // namespace dos
