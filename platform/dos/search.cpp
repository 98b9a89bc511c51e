#include "platform/dos/search.h"

#include "platform/base/descriptors.h"
#include "platform/dos/console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dos {
namespace {

int g_searchResult = 0;

// --- Folders ---

// A large folder is read with a look at the host every so many names.
constexpr std::size_t kNamesBetweenPolls = 1024;

// One entry read: a look at the host every so many, and kept if the search can use it.
void TakeEntry(FolderListing& out, const NameSieve& keep, std::size_t& seen, const char* name,
               unsigned char type) {
    if (++seen % kNamesBetweenPolls == 0) PollDuringWork();
    // Only what the search can use is kept, never the whole folder.
    if (keep.Keeps(name)) out.Add(name, type);
}

#if defined(__linux__)
// The folder's entries straight from getdents64, a large buffer at a time: readdir's
// lock and copy for each name were some 5 % of a 100,000-name listing.
// Each record: inode (8 bytes), offset (8), record length (2), type (1), the name and a NUL.
constexpr std::size_t kReclenAt = 16, kTypeAt = 18, kNameAt = 19;

FolderListing ReadFolder(const std::string& linuxFolder, const NameSieve& keep) {
    FolderListing out;
    PollDuringWork();
    // Closed however the reading ends: a look at the host may end the run.
    const pc::Fd folder(
        open(linuxFolder.empty() ? "." : linuxFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        out.error = errno;
        return out;
    }
    constexpr std::size_t kBuffer = 64 * 1024;
    const auto buffer = std::make_unique<char[]>(kBuffer);
    std::size_t seen = 0;
    for (;;) {
        const long got = syscall(SYS_getdents64, folder.Get(), buffer.get(), kBuffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out.error = errno;
            out.Clear();
            break;
        }
        if (got == 0) break;
        for (long at = 0; at < got;) {
            const char* record = buffer.get() + at;
            unsigned short length = 0;
            std::memcpy(&length, record + kReclenAt, sizeof length);
            at += length;
            TakeEntry(out, keep, seen, record + kNameAt,
                      static_cast<unsigned char>(record[kTypeAt]));
        }
    }
    return out;
}
#else
// Elsewhere (the web page's build) by readdir.
FolderListing ReadFolder(const std::string& linuxFolder, const NameSieve& keep) {
    FolderListing out;
    PollDuringWork();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(
        opendir(linuxFolder.empty() ? "." : linuxFolder.c_str()), closedir);
    if (!dir) {
        out.error = errno;
        return out;
    }
    std::size_t seen = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        TakeEntry(out, keep, seen, entry->d_name, entry->d_type);
    }
    if (errno != 0) {
        out.error = errno;
        out.Clear();
    }
    return out;
}
#endif

bool FolderHolds(const std::string& linuxFolder, const std::string& name) {
    struct stat st{};
    return fstatat(AT_FDCWD, (linuxFolder + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Ordinary files only: a symlink counts by what it points to. Only entries whose
// kind the folder does not tell cost a system call.
bool IsOrdinaryFile(const std::string& linuxFolder, const std::string& name, unsigned char type) {
    if (type == DT_REG) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat st{};
    return stat((linuxFolder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// --- Searches ---

// The outcome of one search: 0 and the matches, or the DOS error.
struct Matches {
    int error = 0;
    std::vector<DosName> names;
};

// A pattern without wildcards is a name looked for, as it is when opened.
Matches LookUp(const std::string& linuxFolder, std::string_view wanted) {
    const FoundName found = FindInFolder(LinuxFolders(), linuxFolder, wanted);
    if (found.error != 0) return {DosFolderErrorOf(found.error), {}};
    if (!found.name || !IsOrdinaryFile(linuxFolder, *found.name, DT_UNKNOWN)) return {};
    return {0, {DosName(DosUpperCase(wanted))}};
}

// The matches of several patterns of one folder in one pass over it, out[i] for
// namePatterns[i]; every pattern holds a wildcard.
std::vector<Matches> MatchAll(const std::string& linuxFolder,
                              const std::vector<std::string>& namePatterns) {
    std::vector<Matches> out(namePatterns.size());
    FolderListing listing = ReadFolder(linuxFolder, NameSieve(namePatterns));
    if (listing.error != 0) {
        for (auto& m : out)
            m.error = DosFolderErrorOf(listing.error);
        return out;
    }
    const std::size_t count = listing.Size();
    const std::vector<DosName> dosNames =
        DosNamesOf(count, [&](std::size_t i) { return listing.NameAt(i); });
    // Whether each name is an ordinary file: 0 not known yet, 1 no, 2 yes.
    std::vector<std::uint8_t> ordinary(count, 0);
    for (std::size_t p = 0; p < namePatterns.size(); ++p)
        for (std::size_t i = 0; i < count; ++i) {
            if (dosNames[i].Empty() || !MatchesDosPattern(namePatterns[p], dosNames[i].View()))
                continue;
            if (ordinary[i] == 0)
                ordinary[i] =
                    IsOrdinaryFile(linuxFolder, std::string(listing.NameAt(i)), listing.TypeAt(i))
                        ? 2
                        : 1;
            if (ordinary[i] == 2) out[p].names.push_back(dosNames[i]);
        }
    for (Matches& m : out)
        m.names.shrink_to_fit();
    return out;
}

Matches Search(std::string_view pattern) {
    const auto [folder, namePattern] = SplitDosPath(pattern);
    const MappedPath mapped = MapDosFolder(folder, LinuxFolders());
    if (mapped.error != 0) return {mapped.error, {}};
    if (!HasDosWildcard(namePattern)) return LookUp(mapped.path, namePattern);
    return std::move(MatchAll(mapped.path, {std::string(namePattern)}).front());
}

// The searches a listing announced, and the answers of its pass once made.
struct Announced {
    std::string pattern;
    std::optional<Matches> answer;
};
std::vector<Announced> g_announced;

// Answers a search from the announced pass, making the pass at the first of them.
std::optional<Matches> AnswerAnnounced(std::string_view pattern) {
    const auto it = std::find_if(g_announced.begin(), g_announced.end(),
                                 [&](const Announced& a) { return a.pattern == pattern; });
    if (it == g_announced.end()) {
        g_announced.clear();
        return std::nullopt;
    }
    const auto [folder, namePattern] = SplitDosPath(pattern);
    if (!it->answer && !HasDosWildcard(namePattern)) it->answer = Search(pattern);
    if (!it->answer) {
        // One pass for every announced pattern of the same folder not yet answered.
        std::vector<Announced*> group;
        std::vector<std::string> namePatterns;
        for (Announced& a : g_announced) {
            const auto parts = SplitDosPath(a.pattern);
            if (a.answer || parts.folder != folder || !HasDosWildcard(parts.last)) continue;
            group.push_back(&a);
            namePatterns.emplace_back(parts.last);
        }
        const MappedPath mapped = MapDosFolder(folder, LinuxFolders());
        std::vector<Matches> answers =
            mapped.error != 0 ? std::vector<Matches>(group.size(), Matches{mapped.error, {}})
                              : MatchAll(mapped.path, namePatterns);
        for (std::size_t i = 0; i < group.size(); ++i)
            group[i]->answer = std::move(answers[i]);
    }
    Matches answer = std::move(*it->answer);
    g_announced.erase(it);
    return answer;
}

} // namespace

const FolderAccess& LinuxFolders() {
    static const FolderAccess access{ReadFolder, FolderHolds};
    return access;
}

int SearchResult() {
    return g_searchResult;
}

void SearchFirst(std::string_view pattern, std::uint8_t /*attribute*/, SearchEntry& entry) {
    // Only ordinary files are ever asked for (0x20), and DOS finds them whatever
    // the attribute; folders, hidden and system files are never listed.
    entry.pending.clear();
    entry.next = 0;
    std::optional<Matches> matches = AnswerAnnounced(pattern);
    if (!matches) matches = Search(pattern);
    if (matches->error != 0) {
        g_searchResult = matches->error;
        return;
    }
    entry.pending = std::move(matches->names);
    SearchNext(entry);
}

void SearchNext(SearchEntry& entry) {
    if (entry.next >= entry.pending.size()) {
        g_searchResult = kNoMoreFiles;
        return;
    }
    // DOS names hold at most 12 characters; the names and aliases keep to that.
    entry.Name = entry.pending[entry.next++].View();
    g_searchResult = 0;
}

void PrepareSearches(const std::vector<std::string>& patterns) {
    g_announced.clear();
    for (const auto& p : patterns)
        g_announced.push_back({p, std::nullopt});
}

void ResetSearches() {
    g_searchResult = 0;
    g_announced.clear();
}

} // namespace dos
