#pragma once
// DOS file reading over the Linux file system (the searches are search.h's).
// DOS paths: "\" and "/" separate folders, a drive prefix is dropped, names are
// found without regard to case folder by folder (an exact spelling first), and every
// name is seen as its DOS name, itself or a short alias (paths.h). Only ordinary files
// are opened, for reading only, and their kind is known before any open.
// A failing file operation ends the program with the run-time error report.
// Every long read polls the host (PollDuringWork): Ctrl-Break ends it.
#include "platform/dos/paths.h"
#include "platform/dos/search.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A Linux file opened for reading when it is an ordinary file (or a link to one),
// without ever opening a FIFO or a device: `fd`, or -1 with the errno in `error`, or
// -1 with the kind (S_IFIFO, S_IFDIR, ...) of a file that is not an ordinary one.
struct OpenedFile {
    int fd = -1;
    int error = 0;
    unsigned kind = 0;
};
OpenedFile OpenOrdinaryFile(const std::string& linuxPath);
// The same for `name` in the folder open as `folder` (or AT_FDCWD).
OpenedFile OpenOrdinaryFileAt(int folder, const std::string& name);

// Reads up to `count` bytes of `fd` as the file services do: the bytes read, or -1 with
// errno. The host is looked at before the read and, while a read has not returned, every
// few milliseconds, so that Ctrl-Break ends even a read that never returns (a file of a
// stalled network mount, a kernel file that waits for messages). Such a read is left to
// a thread of its own, which the end of the process ends.
long ReadPollingHost(int fd, std::uint8_t* into, std::size_t count);

// A text file is read in chunks of this many bytes: a line longer than the kept
// characters, or a huge file, never needs more memory than one chunk.
inline constexpr std::size_t kTextChunk = 4096;
// No text the viewer reads has lines this long: at a line's 65,536th character without
// its end the text ends, so that a device or an endless file is never read on and on.
inline constexpr std::size_t kLongestTextLine = 65535;

struct TextFile {
    int fd = -1;
    std::vector<std::uint8_t> buffer;
    std::size_t pos = 0;
    bool ended = false;
};
void OpenTextFile(TextFile& f, std::string_view path);
std::string ReadTextLine(TextFile& f, std::size_t maxLength);
bool AtTextEnd(TextFile& f);
void CloseTextFile(TextFile& f);

struct DataFile {
    int fd = -1;
};
void OpenDataFile(DataFile& f, std::string_view path);
std::uint32_t DataFileSize(DataFile& f);
// Reads exactly `count` bytes into `into` (which holds at least `count`); fewer is error 100.
void ReadDataBlock(DataFile& f, std::span<std::uint8_t> into, std::size_t count);
void CloseDataFile(DataFile& f);

// A file operation on a file that is not open ends the program with error 103.

// Resets the search state and closes any file left open (start of a run).
void ResetFiles();

} // namespace dos
