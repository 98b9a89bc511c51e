#pragma once
// DOS names and paths over the Linux file system: which names DOS could hold, the DOS
// name (itself or a short alias) each Linux name of a folder has, the DOS wildcard
// match, the DOS error number of a Linux failure, and the mapping of a DOS path onto a
// Linux one. The mapping is pure: it sees folders only through the access it is given,
// so tests can hand it a made-up tree.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// The letters a to z of a name upper-cased, as DOS keeps names.
std::string DosUpperCase(std::string_view name);
// True for a pattern that holds a wildcard, "?" or "*".
bool HasDosWildcard(std::string_view pattern);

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

// --- DOS names of Linux names ---
//
// A folder's name stays itself, upper-cased, when DOS could hold it and no other name
// of the folder upper-cases to the same. Every other name gets an alias: its stem
// (before the last ".") and its extension, each kept to DOS characters and upper-cased
// (blanks and dots dropped, any other character, a UTF-8 sequence counting as one, as
// "_"), the stem cut so that "~N" fits in eight characters, the extension cut to three;
// N is the first number from 1 that gives a name not already taken, the names taken in
// the byte order of their Linux names, so one folder always gives the same aliases.
// ".", ".." and dot-files are not seen at all.

// False for ".", ".." and the dot-files.
bool IsSeenName(std::string_view linuxName);

// The extension of the DOS name a Linux name has, as itself or in its alias ("C92" for
// "ellisse grande.c92" and for "x.c921", "" for "Documents"). Two names can only ever
// meet (as the same name but for case, or over an alias) when these are equal.
std::string DosExtensionOf(std::string_view linuxName);

// A DOS name in 13 bytes (it has at most 12 characters): a folder of a million matches
// keeps no more than that for each.
struct DosName {
    std::array<char, 12> chars{};
    std::uint8_t size = 0;

    DosName() = default;
    explicit DosName(std::string_view name); // cut to 12
    std::string_view View() const { return {chars.data(), size}; }
    bool Empty() const { return size == 0; }
};

// The DOS names of the names of one folder, out[i] for names[i]: "" for a name not seen
// (and for one of more than ten million names of one stem and extension). `names` may
// be a part of the folder if it holds every name of the folder whose DOS extension is
// that of one of its names: only such names decide each other's DOS names.
std::vector<std::string> DosNamesOf(const std::vector<std::string>& names);
// The same for `count` names given by `nameAt`, as DosNames.
std::vector<DosName> DosNamesOf(std::size_t count,
                                const std::function<std::string_view(std::size_t)>& nameAt);

// Of a folder's names (all of them), the one that a DOS name `wanted` finds: the exact
// spelling of a name DOS could hold first, else the name whose DOS name it is, case
// ignored.
std::optional<std::string> FindDosName(const std::vector<std::string>& names,
                                       std::string_view wanted);

// Which Linux names a search for some patterns must read to know every DOS name that
// matches one of them: names whose DOS extension matches a pattern's extension (the
// DOS names of such names are those of the whole folder), and, for a pattern whose stem
// holds no "~" and no wildcard (no alias can match it), only the names that match it
// themselves, but for case (enough to tell whether one of them stays itself). Dot-files
// never.
class NameSieve {
  public:
    explicit NameSieve(const std::vector<std::string>& patterns);
    bool Keeps(std::string_view linuxName) const;

  private:
    struct Rule {
        std::string pattern;
        std::string extension; // the pattern's part after its first "."
        bool plainStem = false;
    };
    std::vector<Rule> rules_;
    // The first characters a matching DOS extension can have, for a quick refusal of
    // most names before their extension is made; `anyFirst_` when a rule takes any.
    std::bitset<256> firstChars_;
    bool anyFirst_ = false;
    // The extension rules' answer for each kind of extension met, by its bytes (up to 7)
    // and their count; 0 marks a free slot.
    static constexpr std::size_t kKinds = 64;
    mutable std::array<std::uint64_t, kKinds> kinds_{};
    mutable std::bitset<kKinds> kindKept_;
};

// --- Folders and paths ---

// One folder's entries as an access shows them, in the folder's order; `error` is an
// errno, 0 on success. The names lie end to end in one block, so that a folder of a
// million kept names costs a few bytes more than the names themselves.
class FolderListing {
  public:
    int error = 0;

    // `type` is the folder's d_type, DT_UNKNOWN when it does not tell.
    void Add(std::string_view name, unsigned char type);
    std::size_t Size() const { return types_.size(); }
    std::string_view NameAt(std::size_t i) const;
    unsigned char TypeAt(std::size_t i) const { return types_[i]; }
    void Clear();

  private:
    std::string names_;               // each name and a '\0'
    std::vector<std::uint32_t> ends_; // where each name ends in names_
    std::vector<unsigned char> types_;
};

// How the mapping sees folders, given as a path prefix: "" is the current folder, else
// it ends with "/" ("/", "dis/", "/home/x/dis/").
struct FolderAccess {
    // The folder's entries that `keep` keeps, in the folder's order.
    std::function<FolderListing(const std::string& linuxFolder, const NameSieve& keep)> list;
    // Whether the folder holds an entry of exactly this name, of any kind.
    std::function<bool(const std::string& linuxFolder, const std::string& name)> holds;
};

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

// The Linux name that the DOS name `wanted` finds in one folder (FindDosName's rule);
// `error` is the errno of a folder that cannot be read, else 0.
struct FoundName {
    int error = 0;
    std::optional<std::string> name;
};
FoundName FindInFolder(const FolderAccess& access, const std::string& linuxFolder,
                       std::string_view wanted);

// Maps a DOS folder ("C:\DIS\", "A:DIS", "..\X\", "") onto a Linux path prefix ("/dis/",
// "DIS/", "../x/", ""), component by component. Errors: 3 when a folder is missing.
MappedPath MapDosFolder(std::string_view dosFolder, const FolderAccess& access);
// Maps a DOS file path: its folder as above, its last component found in that folder.
// Errors: 3 when a folder is missing, 2 when the file is.
MappedPath MapDosPath(std::string_view dosPath, const FolderAccess& access);

} // namespace dos
