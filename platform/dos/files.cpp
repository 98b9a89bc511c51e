#include "platform/dos/files.h"

#include "platform/dos/paths.h"
#include "platform/dos/runtime_error.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {
namespace {

int g_searchResult = 0;
// Every descriptor the file services hold, so that a run that ended inside a file
// operation leaves nothing open for the next one.
std::vector<int> g_openFiles;

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Ordinary files only: a symlink counts by what it points to. Only entries whose
// kind the folder does not tell cost a system call.
bool IsOrdinaryFile(const std::string& linuxFolder, const FolderEntry& entry) {
    if (entry.type == DT_REG) return true;
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
    struct stat st {};
    return stat((linuxFolder + entry.name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The matches of `pattern` in one folder; 0 or the DOS error.
int ReadMatches(const std::string& linuxFolder, std::string_view pattern,
                std::vector<std::string>& matches) {
    const auto snapshot = ReadLinuxFolder(linuxFolder);
    if (snapshot->error != 0) return DosFolderErrorOf(snapshot->error);
    for (const FolderEntry& entry : snapshot->entries) {
        if (!MatchesDosPattern(pattern, entry.name)) continue;
        if (!IsOrdinaryFile(linuxFolder, entry)) continue;
        std::string upper(entry.name);
        std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
        matches.push_back(std::move(upper));
    }
    return 0;
}

void Forget(int fd) {
    std::erase(g_openFiles, fd);
}

void CloseDescriptor(int& fd, ErrorPlace place) {
    if (fd < 0) RunTimeError(kFileNotOpen, place);
    const int closing = fd;
    fd = -1;
    Forget(closing);
    // Linux releases the descriptor even when close reports EINTR: not a failure.
    if (close(closing) != 0 && errno != EINTR) RunTimeError(DosErrorOf(errno), place);
}

// Opens a DOS path for reading only. Anything but an ordinary file is refused with 5,
// as DOS refuses to open a folder; O_NONBLOCK keeps a FIFO from hanging the open.
int OpenForReading(std::string_view dosPath, ErrorPlace place) {
    const MappedPath mapped = MapDosPath(dosPath, ListLinuxFolder);
    if (mapped.error != 0) RunTimeError(mapped.error, place);
    const int fd = open(mapped.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) RunTimeError(DosErrorOf(errno), place);
    struct stat st {};
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = DosErrorOf(errno);
    else if (!S_ISREG(st.st_mode))
        error = kAccessDenied;
    else if (const int flags = fcntl(fd, F_GETFL);
             flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = DosErrorOf(errno);
    if (error != 0) {
        close(fd);
        RunTimeError(error, place);
    }
    g_openFiles.push_back(fd);
    return fd;
}

// Reads up to `count` bytes, going on after interruptions; the bytes read, or -1.
ssize_t ReadSome(int fd, std::uint8_t* into, std::size_t count) {
    for (;;) {
        const ssize_t n = read(fd, into, count);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Makes the next byte of a text file available; false at the file's end.
bool FillText(TextFile& f) {
    if (f.pos < f.buffer.size()) return true;
    if (f.ended) return false;
    f.buffer.resize(kTextChunk);
    f.pos = 0;
    const ssize_t n = ReadSome(f.fd, f.buffer.data(), f.buffer.size());
    if (n < 0) {
        const int error = errno;
        f.buffer.clear();
        RunTimeError(DosErrorOf(error), ErrorPlace::ReadTextLine);
    }
    f.buffer.resize(static_cast<std::size_t>(n));
    if (n == 0) f.ended = true;
    return n > 0;
}

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;

} // namespace

int SearchResult() {
    return g_searchResult;
}

void SearchFirst(std::string_view pattern, std::uint8_t /*attribute*/, SearchEntry& entry) {
    // Only ordinary files are ever asked for (0x20), and DOS finds them whatever
    // the attribute; folders, hidden and system files are never listed.
    entry.pending.clear();
    entry.next = 0;
    const auto [folder, namePattern] = SplitDosPath(pattern);
    const MappedPath mapped = MapDosFolder(folder, ListLinuxFolder);
    if (mapped.error != 0) {
        g_searchResult = mapped.error;
        return;
    }
    std::vector<std::string> matches;
    if (const int error = ReadMatches(mapped.path, namePattern, matches); error != 0) {
        g_searchResult = error;
        return;
    }
    entry.pending = std::move(matches);
    SearchNext(entry);
}

void SearchNext(SearchEntry& entry) {
    if (entry.next >= entry.pending.size()) {
        g_searchResult = kNoMoreFiles;
        return;
    }
    entry.Name = entry.pending[entry.next++];
    // DOS names hold at most 12 characters; the filter already keeps to that.
    if (entry.Name.size() > 12) entry.Name.resize(12);
    g_searchResult = 0;
}

void OpenTextFile(TextFile& f, std::string_view path) {
    f.fd = -1;
    f.buffer.clear();
    f.pos = 0;
    f.ended = false;
    f.fd = OpenForReading(path, ErrorPlace::OpenTextFile);
}

std::string ReadTextLine(TextFile& f, std::size_t maxLength) {
    if (f.fd < 0) RunTimeError(kFileNotOpen, ErrorPlace::ReadTextLine);
    std::string line;
    while (FillText(f)) {
        const std::uint8_t c = f.buffer[f.pos];
        // The end-of-text mark stays, so that AtTextEnd sees it.
        if (c == kEndOfText) break;
        ++f.pos;
        if (c == kCarriageReturn) {
            if (FillText(f) && f.buffer[f.pos] == kLineFeed) ++f.pos;
            break;
        }
        if (line.size() < maxLength) line.push_back(static_cast<char>(c));
    }
    return line;
}

bool AtTextEnd(TextFile& f) {
    if (f.fd < 0) RunTimeError(kFileNotOpen, ErrorPlace::ReadTextLine);
    return !FillText(f) || f.buffer[f.pos] == kEndOfText;
}

void CloseTextFile(TextFile& f) {
    CloseDescriptor(f.fd, ErrorPlace::CloseTextFile);
    f.buffer.clear();
    f.buffer.shrink_to_fit();
    f.pos = 0;
    f.ended = false;
}

void OpenDataFile(DataFile& f, std::string_view path) {
    f.fd = -1;
    f.fd = OpenForReading(path, ErrorPlace::OpenDataFile);
}

std::uint32_t DataFileSize(DataFile& f) {
    if (f.fd < 0) RunTimeError(kFileNotOpen, ErrorPlace::DataFileSize);
    struct stat st {};
    if (fstat(f.fd, &st) != 0) RunTimeError(DosErrorOf(errno), ErrorPlace::DataFileSize);
    // DOS sizes are 32 bits: a larger file shows its size modulo 2^32.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu);
}

void ReadDataBlock(DataFile& f, std::span<std::uint8_t> into, std::size_t count) {
    if (count > into.size())
        throw std::length_error("ReadDataBlock: the block is smaller than the bytes asked for");
    if (f.fd < 0) RunTimeError(kFileNotOpen, ErrorPlace::ReadDataBlock);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ReadSome(f.fd, into.data() + got, count - got);
        if (n < 0) RunTimeError(DosErrorOf(errno), ErrorPlace::ReadDataBlock);
        if (n == 0) RunTimeError(kDiskReadError, ErrorPlace::ReadDataBlock);
        got += static_cast<std::size_t>(n);
    }
}

void CloseDataFile(DataFile& f) {
    CloseDescriptor(f.fd, ErrorPlace::CloseDataFile);
}

void ResetFiles() {
    g_searchResult = 0;
    ForgetFolderSnapshots();
    for (const int fd : g_openFiles)
        close(fd);
    g_openFiles.clear();
}

} // namespace dos
