#include "tools/png/jobs.h"

#include "platform/base/descriptors.h"
#include "tools/png/progress.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <new>
#include <vector>

namespace png_tool {

namespace {

bool SendAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, std::size_t size) {
    return pc::ReadAll(fd, data, size).size == size;
}

struct Header {
    std::uint64_t index;
    std::uint32_t failed, outSize, errSize;
    std::uint32_t unused = 0; // no padding goes out unset
};

JobResult Guarded(const Job& job, std::size_t index) {
    try {
        return job(index);
    } catch (const std::bad_alloc&) {
        return {true, "", "curveview-png: out of memory\n"};
    }
}

// A run of drawings a worker does in turn: its first and how many.
struct Chunk {
    std::uint64_t first, count;
};

// A worker: a run of drawings in, a result for each out, until the parent hangs up.
[[noreturn]] void Serve(int fd, const Job& job) {
    for (;;) {
        Chunk c{};
        if (!ReceiveAll(fd, &c, sizeof c)) ::_exit(0);
        // The run's results in one message: the parent wakes once a run, not once a
        // drawing, and so takes no time from the workers beside it.
        std::string results;
        for (std::uint64_t index = c.first; index < c.first + c.count; ++index) {
            const JobResult r = Guarded(job, static_cast<std::size_t>(index));
            const Header h{index, r.failed ? 1u : 0u, static_cast<std::uint32_t>(r.out.size()),
                           static_cast<std::uint32_t>(r.err.size())};
            results.append(reinterpret_cast<const char*>(&h), sizeof h).append(r.out).append(r.err);
        }
        if (!SendAll(fd, results.data(), results.size())) ::_exit(0);
    }
}

// Each worker does runs of neighbouring drawings, so that the workers are apart in the
// list and so mostly in different folders: in one folder they would wait for each
// other's creating and renaming there. A run is at most kLongestRun long, and shorter
// towards the end so that all finish together; a worker has its next run before it
// has finished the one it does, so that it never waits for this process.
constexpr std::size_t kLongestRun = 128;

struct Worker {
    int fd = -1;
    pid_t pid = -1;
    std::deque<std::size_t> pending; // sent, in the order it does them
};

class Writer {
  public:
    explicit Writer(std::size_t count) : progress_(count) {}
    // Takes a result; writes every one that is next in order.
    void Take(std::size_t index, JobResult r) {
        ready_.emplace(index, std::move(r));
        for (auto at = ready_.find(next_); at != ready_.end(); at = ready_.find(next_)) {
            const JobResult& done = at->second;
            if (!done.out.empty() || !done.err.empty()) progress_.Wipe();
            if (!done.out.empty()) std::cout << done.out;
            if (!done.err.empty()) std::cerr << done.err;
            failed_ += done.failed ? 1 : 0;
            progress_.Done(done.failed);
            ready_.erase(at);
            ++next_;
        }
    }
    std::size_t Written() const { return next_; }
    std::size_t Failed() const { return failed_; }

  private:
    Progress progress_;
    std::map<std::size_t, JobResult> ready_;
    std::size_t next_ = 0, failed_ = 0;
};

std::vector<Worker> Start(int count, const Job& job) {
    std::cout.flush();
    std::cerr.flush();
    std::vector<Worker> workers;
    for (int i = 0; i < count; ++i) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) break;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(pair[0]);
            ::close(pair[1]);
            break;
        }
        if (pid == 0) {
            for (const Worker& w : workers)
                ::close(w.fd);
            ::close(pair[0]);
            Serve(pair[1], job);
        }
        ::close(pair[1]);
        workers.push_back({pair[0], pid, {}});
    }
    return workers;
}

// The next result of a worker that has written: false when it has gone.
bool Collect(Worker& w, Writer& writer) {
    Header h{};
    JobResult r;
    if (!ReceiveAll(w.fd, &h, sizeof h)) return false;
    r.failed = h.failed != 0;
    r.out.resize(h.outSize);
    r.err.resize(h.errSize);
    if (!ReceiveAll(w.fd, r.out.data(), r.out.size()) ||
        !ReceiveAll(w.fd, r.err.data(), r.err.size()))
        return false;
    if (w.pending.empty() || w.pending.front() != h.index) return false;
    w.pending.pop_front();
    writer.Take(static_cast<std::size_t>(h.index), std::move(r));
    return true;
}

} // namespace

std::size_t RunJobs(std::size_t count, int workerCount, const Job& job) {
    Writer writer(count);
    std::vector<Worker> workers;
    if (workerCount > 1 && count > 1)
        workers = Start(static_cast<int>(std::min<std::size_t>(workerCount, count)), job);
    // The results that may wait for the one before them: a few runs a worker.
    const std::size_t window = 32 * kLongestRun * std::max<std::size_t>(workers.size(), 1);
    std::size_t next = 0;
    while (writer.Written() < count) {
        for (Worker& w : workers) {
            while (w.fd >= 0 && w.pending.size() <= kLongestRun && next < count &&
                   next < writer.Written() + window) {
                const std::size_t run =
                    std::clamp<std::size_t>((count - next) / (4 * workers.size()), 1, kLongestRun);
                const Chunk c{next, std::min(run, count - next)};
                if (!SendAll(w.fd, &c, sizeof c)) break;
                for (std::size_t i = 0; i < c.count; ++i)
                    w.pending.push_back(next++);
            }
        }
        std::vector<pollfd> polled;
        std::vector<Worker*> of;
        for (Worker& w : workers)
            if (w.fd >= 0 && !w.pending.empty()) {
                polled.push_back({w.fd, POLLIN, 0});
                of.push_back(&w);
            }
        if (polled.empty()) {
            // No worker (none could be started, or all have gone): the rest here.
            if (next < count) {
                writer.Take(next, Guarded(job, next));
                ++next;
            }
            continue;
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) continue;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (!polled[i].revents) continue;
            Worker& w = *of[i];
            if (Collect(w, writer)) continue;
            // A worker that ended halfway (killed, out of memory): its drawings failed.
            ::close(w.fd);
            w.fd = -1;
            for (const std::size_t index : w.pending)
                writer.Take(index, {true, "",
                                    "curveview-png: a worker process ended before its "
                                    "drawing was done\n"});
            w.pending.clear();
        }
    }
    for (Worker& w : workers) {
        if (w.fd >= 0) ::close(w.fd);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return writer.Failed();
}

} // namespace png_tool
