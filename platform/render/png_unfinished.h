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
// private): that of the ordinary file it replaces, else that of any new file.
unsigned PictureMode(const std::string& path);

} // namespace render
