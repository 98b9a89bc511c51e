#include "platform/render/png_unfinished.h"

#include <array>
#include <cerrno>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

namespace {

// Read by the signal handler: lock-free atomics only, set before a file exists and
// cleared only once it is whole or gone.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<const char*> path{nullptr};
    std::atomic<int> fd{-1};
};
// A tool writes one picture at a time; a few more for safety.
std::array<Slot, 8> g_slots;
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

int Take() {
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        bool expected = false;
        if (g_slots[i].taken.compare_exchange_strong(expected, true)) return static_cast<int>(i);
    }
    throw std::logic_error("more unfinished files than can be guarded");
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void UndoAndEnd(int signal) {
    const int saved = errno;
    for (Slot& s : g_slots) {
        if (const char* path = s.path.load()) ::unlink(path);
        if (const int fd = s.fd.load(); fd >= 0) {
            // Async-signal-safe; a failure leaves nothing more to do.
            if (::ftruncate(fd, 0) != 0) {
            }
        }
    }
    errno = saved;
    // The handler was reset on entry (SA_RESETHAND): the signal, blocked until the
    // handler returns, then ends the program as if it had never been caught.
    ::raise(signal);
}

} // namespace

UnfinishedFile::UnfinishedFile(const std::string& path) : slot_(Take()) {
    g_slots[static_cast<std::size_t>(slot_)].path.store(path.c_str());
}

UnfinishedFile::UnfinishedFile(int fd) : slot_(Take()) {
    g_slots[static_cast<std::size_t>(slot_)].fd.store(fd);
}

UnfinishedFile::~UnfinishedFile() {
    Slot& s = g_slots[static_cast<std::size_t>(slot_)];
    s.path.store(nullptr);
    s.fd.store(-1);
    s.taken.store(false);
}

int MakeGuardedTemporary(std::string& temp, std::optional<UnfinishedFile>& guard) {
    sigset_t held, old;
    sigemptyset(&held);
    for (const int signal : kSignals)
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &old);
    const int fd = ::mkstemp(temp.data());
    const int err = errno;
    if (fd >= 0) {
        try {
            guard.emplace(temp);
        } catch (...) {
            ::unlink(temp.c_str());
            ::close(fd);
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
            throw;
        }
    }
    // A signal that came meanwhile is delivered now, and finds the file guarded.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return fd;
}

void UndoUnfinishedFilesOnSignals() {
    for (const int signal : kSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = UndoAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

unsigned PictureMode(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace render
