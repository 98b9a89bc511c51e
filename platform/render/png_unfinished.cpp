#include "platform/render/png_unfinished.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <stdexcept>
#include <stdlib.h>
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
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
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
        struct sigaction old{};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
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
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0666;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string TemporaryBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    constexpr std::size_t kAdded = 7; // ".XXXXXX"
    if (path.size() - nameStart + kAdded <= NAME_MAX && path.size() + kAdded < PATH_MAX)
        return path + ".XXXXXX";
    return path.substr(0, nameStart) + ".XXXXXX";
}

int MakeTemporaryBeside(const std::string& target, std::string& temp,
                        std::optional<UnfinishedFile>& guard) {
    temp = TemporaryBeside(target);
    const int fd = MakeGuardedTemporary(temp, guard);
    if (fd < 0) {
        const int err = errno;
        temp.clear();
        throw std::runtime_error("cannot create a file beside " + target + ": " +
                                 std::strerror(err));
    }
    return fd;
}

namespace {

bool Replaceable(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

[[noreturn]] void Refuse(const std::string& temp, const std::string& target,
                         const std::string& why) {
    ::unlink(temp.c_str());
    throw std::runtime_error(target + why);
}

} // namespace

void PutInPlace(const std::string& temp, const std::string& target) {
    const std::string cannot = "cannot write " + target + ": ";
    for (int tries = 0; tries < 16; ++tries) {
        // Swapped in one step, then what was there is looked at where the temporary file
        // was: an ordinary file or a link goes, anything else is swapped back.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            struct stat st{};
            if (::lstat(temp.c_str(), &st) == 0 && !Replaceable(st)) {
                if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(),
                                RENAME_EXCHANGE) != 0)
                    throw std::runtime_error(cannot + "what was there is left as " + temp);
                Refuse(temp, target, " is not an ordinary file: left alone");
            }
            ::unlink(temp.c_str()); // the file replaced
            return;
        }
        if (errno == ENOENT) {
            // Nothing there: taken only while nothing is.
            if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
                0)
                return;
            if (errno == EEXIST) continue; // something came meanwhile: judged as above
        }
        if (errno != EINVAL && errno != ENOSYS) {
            const int err = errno;
            ::unlink(temp.c_str());
            throw std::runtime_error(cannot + std::strerror(err));
        }
        // A file system that cannot swap: the kind looked at, then renamed over.
        struct stat st{};
        if (::lstat(target.c_str(), &st) == 0 && !Replaceable(st))
            Refuse(temp, target, " is not an ordinary file: left alone");
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            throw std::runtime_error(cannot + std::strerror(err));
        }
        return;
    }
    Refuse(temp, target, ": it keeps changing");
}

} // namespace render
