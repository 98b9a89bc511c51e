#pragma once
// Files being written that must not outlive the program half done: on the signals that
// end a tool (SIGINT, SIGTERM, SIGHUP) a temporary file is removed and a file written in
// place is emptied again, and then the signal ends the program as it would have.
#include <optional>
#include <string>

namespace render {

// While it lives, the file is undone if one of those signals comes. `path` (a temporary
// file, removed) or `fd` (a file written in place, truncated to nothing) must stay as
// given until the guard is dropped.
class UnfinishedFile {
  public:
    explicit UnfinishedFile(const std::string& path);
    explicit UnfinishedFile(int fd);
    ~UnfinishedFile();
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

  private:
    int slot_ = -1;
};

// mkstemp on `temp` (a name ending in XXXXXX), with those signals held back until
// `guard` covers the file made: one arriving in between would leave the file behind.
// Returns mkstemp's descriptor, or -1 with errno set.
int MakeGuardedTemporary(std::string& temp, std::optional<UnfinishedFile>& guard);

// Installs the handlers (a signal ignored at start stays ignored), and ignores SIGXFSZ
// so that a file size limit fails a write, which is then reported, instead of killing
// the program with its file half made.
void UndoUnfinishedFilesOnSignals();

// The mode a picture written to `path` through a temporary file gets (mkstemp makes it
// private): the read and write bits of the ordinary file it replaces (never its
// set-user-ID, set-group-ID, sticky or execute bits), else those of any new file.
unsigned PictureMode(const std::string& path);

// A picture is written to a temporary file beside its target and put in its place
// whole: a reader never sees half a file, and a failure or a signal leaves none.
// The temporary file's name: the target's and six random characters, so that a file a
// killed run left says whose it was; where that would pass the longest name or path
// the system takes (a legal name of 249 to 255 bytes), a dot and the six alone.
std::string TemporaryBeside(const std::string& path);

// The temporary file beside `target` made (private, O_CLOEXEC) and guarded, as
// MakeGuardedTemporary makes it, its name in `temp`: the descriptor. Throws
// std::runtime_error when it cannot be made.
int MakeTemporaryBeside(const std::string& target, std::string& temp,
                        std::optional<UnfinishedFile>& guard);

// The finished temporary file put at `target`, over nothing, an ordinary file or a
// link, never over a folder, a device or a pipe, not even one put there since it was
// looked at: such a one is left as it was, and the temporary file removed. Throws
// std::runtime_error with the reason.
void PutInPlace(const std::string& temp, const std::string& target);

} // namespace render
