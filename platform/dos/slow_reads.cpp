// Reads that may never return. The program runs on one thread and sees the host only
// when it looks (PollDuringWork); a read(2) that blocks for ever (a file of a stalled
// network mount, /proc/kmsg behind a link) would leave Ctrl-Break unseen. So the read is
// made by a helper thread while this one looks at the host every few milliseconds.
// Ending the program there leaves the helper blocked; the end of the process ends it
// (exit_group kills it even in a killable sleep, where no signal of ours would reach).
#include "platform/dos/console.h"
#include "platform/dos/files.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <signal.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dos {
namespace {

long ReadHere(int fd, std::uint8_t* into, std::size_t count) {
    for (;;) {
        const long n = static_cast<long>(read(fd, into, count));
        if (n >= 0 || errno != EINTR) return n;
        PollDuringWork();
    }
}

#if !defined(__EMSCRIPTEN__)
// How long the program waits for a read before it looks at the host again.
constexpr auto kLookEvery = std::chrono::milliseconds(20);

// One helper and its single read in hand; shared with the helper, which outlives it
// when a read never returns.
struct Helper {
    std::mutex lock;
    std::condition_variable wake; // the helper: a read is asked for, or it is let go
    std::condition_variable done; // the program: the read returned
    bool asked = false;
    bool finished = false;
    bool dropped = false; // no one waits for it any more: the helper ends
    int fd = -1;
    std::size_t count = 0;
    std::vector<std::uint8_t> bytes; // the helper's own: the program's may be gone
    long got = 0;
    int error = 0;
    pid_t owner = 0; // a child made by fork has no helper thread
};

void Serve(const std::shared_ptr<Helper>& h) {
    std::unique_lock<std::mutex> held(h->lock);
    for (;;) {
        h->wake.wait(held, [&] { return h->asked || h->dropped; });
        if (h->dropped) return;
        const int fd = h->fd;
        const std::size_t count = h->count;
        h->bytes.resize(count);
        std::uint8_t* into = h->bytes.data();
        held.unlock();
        long n;
        do {
            n = static_cast<long>(read(fd, into, count));
        } while (n < 0 && errno == EINTR);
        const int error = n < 0 ? errno : 0;
        held.lock();
        if (h->dropped) return;
        h->got = n;
        h->error = error;
        h->asked = false;
        h->finished = true;
        h->done.notify_one();
    }
}

std::shared_ptr<Helper> g_helper;

// The helper, started at the first read; null where no thread can be started (a user
// at their process limit): the read is then made here.
Helper* TheHelper() {
    if (g_helper && g_helper->owner == getpid()) return g_helper.get();
    // A helper of the parent (after fork) is no thread here: left as it is.
    static auto* const forsaken = new std::vector<std::shared_ptr<Helper>>;
    if (g_helper) forsaken->push_back(std::move(g_helper));
    auto h = std::make_shared<Helper>();
    h->owner = getpid();
    // Signals stay with the program's thread, where the hosts take them.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread(Serve, h).detach();
    } catch (const std::system_error&) {
        h.reset();
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    g_helper = h;
    return h.get();
}
#endif

} // namespace

long ReadPollingHost(int fd, std::uint8_t* into, std::size_t count) {
    PollDuringWork();
#if defined(__EMSCRIPTEN__)
    // The page's files are in memory: no read there waits.
    return ReadHere(fd, into, count);
#else
    Helper* h = TheHelper();
    if (!h) return ReadHere(fd, into, count);
    std::unique_lock<std::mutex> held(h->lock);
    h->fd = fd;
    h->count = count;
    h->finished = false;
    h->asked = true;
    h->wake.notify_one();
    while (!h->done.wait_for(held, kLookEvery, [&] { return h->finished; })) {
        held.unlock();
        try {
            PollDuringWork();
        } catch (...) {
            // The program ends inside the read: the helper is let go, blocked as it is.
            held.lock();
            h->dropped = true;
            h->wake.notify_one();
            held.unlock();
            g_helper.reset();
            throw;
        }
        held.lock();
    }
    h->finished = false;
    if (h->got > 0) std::memcpy(into, h->bytes.data(), static_cast<std::size_t>(h->got));
    if (h->got < 0) errno = h->error;
    return h->got;
#endif
}

} // namespace dos
