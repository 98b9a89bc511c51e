#pragma once
// DOS names and paths over the Linux file system: which names DOS could hold, the
// DOS wildcard match, the DOS error number of a Linux failure, and the mapping of a
// DOS path onto a Linux one. The mapping is pure: it sees folders only through the
// lister it is given, so tests can hand it a made-up tree.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// DOS error numbers the file services report.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kDiskReadError = 100; // a block read that got fewer bytes than asked
inline constexpr int kFileNotOpen = 103;
// A device failure asks nothing and fails with 150 + the critical-error number.
inline constexpr int kDriveNotReady = 150 + 2;

// True for a name DOS could hold: 1 to 8 characters, optionally "." and 1 to 3 more,
// each a letter, a digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool IsDosName(std::string_view name);

// The DOS directory-search match of one name against one pattern: name and extension
// (split at the first ".") matched apart, case ignored; "?" matches one character, or
// none at a part's end; "*" matches the rest of its part.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The DOS error number of a failed Linux call (errno). The one place of the mapping:
//   ENOENT                                    2 file not found
//   ENOTDIR ENAMETOOLONG ELOOP                3 path not found
//   EMFILE ENFILE                             4 too many open files
//   EACCES EPERM EISDIR EROFS ETXTBSY         5 access denied
//   ENOMEM                                    8 insufficient memory
//   EIO ENXIO ENODEV ENOMEDIUM ... and any
//   other failure                           152 device failure: drive not ready
int DosErrorOf(int linuxError);
// The same for a folder of a path: a missing one is 3, path not found.
int DosFolderErrorOf(int linuxError);

// One folder's entries as the lister sees them; `error` is an errno, 0 on success.
struct FolderListing {
    int error = 0;
    std::vector<std::string> names;
};
// A Linux folder's entries whose names DOS could hold, with their kinds (d_type).
// A folder read less than a second ago and unchanged since (same inode, same change
// times) is not read again: the ten searches of a listing read a large folder once.
struct FolderEntry {
    std::string name;
    unsigned char type = 0;
};
struct FolderSnapshot {
    int error = 0; // an errno, 0 on success
    std::vector<FolderEntry> entries;
};
std::shared_ptr<const FolderSnapshot> ReadLinuxFolder(const std::string& linuxFolder);
// Drops the folders kept (start of a run).
void ForgetFolderSnapshots();

// Lists a Linux folder given as a path prefix: "" is the current folder, else it ends
// with "/" ("/", "dis/", "/home/x/dis/").
using ListFolder = std::function<FolderListing(const std::string& linuxFolder)>;

// The outcome of a mapping: `error` is 0 or the DOS error number; `path` the Linux path.
struct MappedPath {
    int error = 0;
    std::string path;
};

// The DOS path split into its folder part (up to and with the last "\" or "/", the
// drive kept) and its last component.
struct DosPathParts {
    std::string_view folder;
    std::string_view last;
};
DosPathParts SplitDosPath(std::string_view dosPath);

// Maps a DOS folder ("C:\DIS\", "A:DIS", "..\X\", "") onto a Linux path prefix ("/dis/",
// "DIS/", "../x/", ""), component by component. Errors: 3 when a folder is missing.
MappedPath MapDosFolder(std::string_view dosFolder, const ListFolder& list);
// Maps a DOS file path: its folder as above, its last component found in that folder.
// Errors: 3 when a folder is missing, 2 when the file is.
MappedPath MapDosPath(std::string_view dosPath, const ListFolder& list);

// Of the names in a folder, the one that a DOS name `wanted` finds: only names DOS
// could hold; the exact spelling first, else the first in byte order of those equal
// but for case.
std::optional<std::string> FindDosName(const std::vector<std::string>& names,
                                       std::string_view wanted);

// The real lister: reads the folder from the Linux file system.
FolderListing ListLinuxFolder(const std::string& linuxFolder);

} // namespace dos
