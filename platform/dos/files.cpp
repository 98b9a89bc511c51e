#include "platform/dos/files.h"

#include "platform/base/descriptors.h"
#include "platform/dos/console.h"
#include "platform/dos/paths.h"
#include "platform/dos/runtime_error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dos {
namespace {

// Every descriptor the file services hold, so that a run that ended inside a file
// operation leaves nothing open for the next one.
std::vector<int> g_openFiles;

// --- Files ---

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

// The refusal of a file that is not an ordinary one, by its kind: a socket cannot be
// opened at all (a device failure, as its open says); a folder, a FIFO or a device is
// refused as DOS refuses to open a folder.
int RefusalOf(mode_t mode) {
    return S_ISSOCK(mode) ? DosErrorOf(ENXIO) : kAccessDenied;
}

// Opens a DOS path for reading only (OpenOrdinaryFile).
int OpenForReading(std::string_view dosPath, ErrorPlace place) {
    const MappedPath mapped = MapDosPath(dosPath, LinuxFolders());
    if (mapped.error != 0) RunTimeError(mapped.error, place);
    const OpenedFile opened = OpenOrdinaryFile(mapped.path);
    if (opened.fd < 0)
        RunTimeError(opened.kind != 0 ? RefusalOf(opened.kind) : DosErrorOf(opened.error), place);
    g_openFiles.push_back(opened.fd);
    return opened.fd;
}

ssize_t ReadSome(int fd, std::uint8_t* into, std::size_t count) {
    return ReadPollingHost(fd, into, count);
}

// The text ends here: nothing more is read from the file.
void EndText(TextFile& f) {
    f.buffer.clear();
    f.pos = 0;
    f.ended = true;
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

// Its kind is taken first from a descriptor that opens nothing (O_PATH): a device or a
// FIFO is never opened, so no serial line is raised and no FIFO is waited on. The
// ordinary file is then opened through that very descriptor, so it cannot have been
// swapped in between.
OpenedFile OpenOrdinaryFile(const std::string& linuxPath) {
    return OpenOrdinaryFileAt(AT_FDCWD, linuxPath);
}

OpenedFile OpenOrdinaryFileAt(int folder, const std::string& name) {
    OpenedFile out;
    const pc::Fd pathFd(openat(folder, name.c_str(), O_PATH | O_CLOEXEC));
    if (!pathFd.IsOpen()) {
        out.error = errno;
        return out;
    }
    struct stat st{};
    if (fstat(pathFd.Get(), &st) != 0) {
        out.error = errno;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.kind = st.st_mode & S_IFMT;
        return out;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd.Get());
    int fd = open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    int error = fd < 0 ? errno : 0;
    if (fd < 0) {
        // No /proc, or one that cannot reopen (the web page's file system refuses it):
        // open the path itself (never waiting on a FIFO) and make sure it is the file
        // whose kind was taken. A file that cannot be read fails here the same way.
        fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        error = fd < 0 ? errno : 0;
        struct stat again{};
        if (fd >= 0 && (fstat(fd, &again) != 0 || again.st_dev != st.st_dev ||
                        again.st_ino != st.st_ino || !S_ISREG(again.st_mode))) {
            close(fd);
            fd = -1;
            error = EACCES;
        }
        if (fd >= 0) {
            const int flags = fcntl(fd, F_GETFL);
            if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
                error = errno;
                close(fd);
                fd = -1;
            }
        }
    }
    out.fd = fd;
    out.error = error;
    return out;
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
    std::size_t length = 0;
    while (FillText(f)) {
        const std::uint8_t c = f.buffer[f.pos];
        // The end-of-text mark stays, so that AtTextEnd sees it.
        if (c == kEndOfText) break;
        if (c == kCarriageReturn) {
            ++f.pos;
            if (FillText(f) && f.buffer[f.pos] == kLineFeed) ++f.pos;
            break;
        }
        if (length == kLongestTextLine) {
            EndText(f);
            break;
        }
        ++f.pos;
        ++length;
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
    struct stat st{};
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
    ResetSearches();
    for (const int fd : g_openFiles)
        close(fd);
    g_openFiles.clear();
}

} // namespace dos
