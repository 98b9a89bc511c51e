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

// A message either way: how many tasks or results, and the bytes that follow.
struct Header {
    std::uint32_t count, size;
};

// Each result in a worker's message: then its standard output and error.
struct ResultHeader {
    std::uint32_t failed, outSize, errSize;
};

void PutSize(std::string& to, std::size_t size) {
    const auto n = static_cast<std::uint32_t>(size);
    to.append(reinterpret_cast<const char*>(&n), sizeof n);
}

JobResult Guarded(const Job& job, const std::string& input) {
    try {
        return job(input);
    } catch (const std::bad_alloc&) {
        return {true, "", "curveview-png: out of memory\n"};
    }
}

// A worker: a run of tasks in, their results out in one message (the parent wakes once
// a run, not once a drawing), until the parent hangs up.
[[noreturn]] void Serve(int fd, const Job& job) {
    std::string body, results;
    for (;;) {
        Header h{};
        if (!ReceiveAll(fd, &h, sizeof h)) ::_exit(0);
        body.resize(h.size);
        if (!ReceiveAll(fd, body.data(), body.size())) ::_exit(0);
        results.clear();
        std::size_t at = 0;
        for (std::uint32_t i = 0; i < h.count; ++i) {
            std::uint32_t size = 0;
            if (body.size() - at < sizeof size) ::_exit(1);
            std::memcpy(&size, body.data() + at, sizeof size);
            at += sizeof size;
            if (body.size() - at < size) ::_exit(1);
            const JobResult r = Guarded(job, body.substr(at, size));
            at += size;
            const ResultHeader rh{r.failed ? 1u : 0u, static_cast<std::uint32_t>(r.out.size()),
                                  static_cast<std::uint32_t>(r.err.size())};
            results.append(reinterpret_cast<const char*>(&rh), sizeof rh)
                .append(r.out)
                .append(r.err);
        }
        const Header reply{h.count, static_cast<std::uint32_t>(results.size())};
        if (!SendAll(fd, &reply, sizeof reply) || !SendAll(fd, results.data(), results.size()))
            ::_exit(0);
    }
}

// Each worker does runs of neighbouring drawings, so that the workers are apart in the
// list and so mostly in different folders: in one folder they would wait for each
// other's creating and renaming there. A run is at most kLongestRun long (and some tens
// of KB), shorter towards the end so that all finish together; a worker has its next
// run before it has finished the one it does, so that it never waits for this process,
// and never more than that, so that neither side can fill the other's socket while the
// other writes to it.
constexpr std::size_t kLongestRun = 128;
constexpr std::size_t kLargestRun = 32 * 1024;
constexpr std::size_t kRunsAhead = 2;
// What may be taken ahead of the result written last, a worker: the tasks read ahead
// (so that the total is known early in a run of some thousands) and the results that
// wait for the one before them.
constexpr std::size_t kAheadPerWorker = 32 * kLongestRun;
// The source is read this many steps at a time between looks at the workers.
constexpr int kStepsAtOnce = 64;

struct Worker {
    int fd = -1;
    pid_t pid = -1;
    std::vector<std::size_t> pending; // sent, in the order it does them
    std::size_t collected = 0;        // of pending, written back
    std::size_t runs = 0;             // sent and not yet answered
};

class Writer {
  public:
    // Takes a result; writes every one that is next in order. A drawing's result is
    // counted on the progress line; a line of the walk's is not.
    void Take(std::size_t index, JobResult r, bool drawing) {
        ready_.emplace(index, Ready{std::move(r), drawing});
        for (auto at = ready_.find(next_); at != ready_.end(); at = ready_.find(next_)) {
            const JobResult& done = at->second.result;
            // The line is wiped for what goes to the terminal, not for a catalogue that
            // goes to a file: that would redraw it once a drawing.
            if ((!done.out.empty() && outIsTerminal_) || !done.err.empty()) progress_.Wipe();
            if (!done.out.empty()) std::cout << done.out;
            if (!done.err.empty()) std::cerr << done.err;
            failed_ += done.failed ? 1 : 0;
            if (at->second.drawing) progress_.Done(done.failed);
            ready_.erase(at);
            ++next_;
        }
    }
    void Total(std::size_t drawings) { progress_.Total(drawings); }
    std::size_t Written() const { return next_; }
    std::size_t Failed() const { return failed_; }

  private:
    struct Ready {
        JobResult result;
        bool drawing;
    };
    Progress progress_;
    bool outIsTerminal_ = ::isatty(STDOUT_FILENO) == 1;
    std::map<std::size_t, Ready> ready_;
    std::size_t next_ = 0, failed_ = 0;
};

// The tasks as the source gives them: the results had on the way go straight to the
// writer, the drawings wait here for a worker.
class Ahead {
  public:
    Ahead(const Source& source, Writer& writer) : source_(source), writer_(writer) {}
    // A few more tasks: false when there are no more.
    bool Pull() {
        for (int step = 0; step < kStepsAtOnce && !ended_; ++step) {
            got_.clear();
            if (!source_(got_)) {
                ended_ = true;
                writer_.Total(drawings_);
                break;
            }
            for (Task& t : got_) {
                const std::size_t index = taken_++;
                if (t.done) {
                    writer_.Take(index, std::move(*t.done), false);
                    continue;
                }
                ++drawings_;
                jobs_.emplace_back(index, std::move(t.input));
            }
        }
        return !ended_;
    }
    bool Ended() const { return ended_; }
    std::size_t Taken() const { return taken_; }
    std::deque<std::pair<std::size_t, std::string>>& Jobs() { return jobs_; }

  private:
    const Source& source_;
    Writer& writer_;
    std::deque<Task> got_;
    std::deque<std::pair<std::size_t, std::string>> jobs_;
    std::size_t taken_ = 0, drawings_ = 0;
    bool ended_ = false;
};

std::vector<Worker> Start(std::size_t count, const Job& job) {
    std::cout.flush();
    std::cerr.flush();
    std::vector<Worker> workers;
    for (std::size_t i = 0; i < count; ++i) {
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
        Worker w;
        w.fd = pair[0];
        w.pid = pid;
        workers.push_back(std::move(w));
    }
    return workers;
}

// A run of the tasks ahead to a worker: false when it has gone.
bool Send(Worker& w, Ahead& ahead, std::size_t live) {
    auto& jobs = ahead.Jobs();
    const std::size_t run = ahead.Ended()
                                ? std::clamp<std::size_t>(jobs.size() / (4 * live), 1, kLongestRun)
                                : kLongestRun;
    std::string body;
    std::uint32_t count = 0;
    while (count < run && !jobs.empty() && (count == 0 || body.size() < kLargestRun)) {
        PutSize(body, jobs.front().second.size());
        body += jobs.front().second;
        w.pending.push_back(jobs.front().first);
        jobs.pop_front();
        ++count;
    }
    ++w.runs;
    const Header h{count, static_cast<std::uint32_t>(body.size())};
    return SendAll(w.fd, &h, sizeof h) && SendAll(w.fd, body.data(), body.size());
}

// The results of a run a worker has written: false when it has gone.
bool Collect(Worker& w, Writer& writer) {
    Header h{};
    if (!ReceiveAll(w.fd, &h, sizeof h) || w.runs == 0 || h.count > w.pending.size() - w.collected)
        return false;
    std::string body(h.size, '\0');
    if (!ReceiveAll(w.fd, body.data(), body.size())) return false;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < h.count; ++i) {
        ResultHeader rh{};
        if (body.size() - at < sizeof rh) return false;
        std::memcpy(&rh, body.data() + at, sizeof rh);
        at += sizeof rh;
        if (body.size() - at < std::size_t{rh.outSize} + rh.errSize) return false;
        JobResult r;
        r.failed = rh.failed != 0;
        r.out.assign(body, at, rh.outSize);
        r.err.assign(body, at + rh.outSize, rh.errSize);
        at += std::size_t{rh.outSize} + rh.errSize;
        writer.Take(w.pending[w.collected++], std::move(r), true);
    }
    w.pending.erase(w.pending.begin(),
                    w.pending.begin() + static_cast<std::ptrdiff_t>(w.collected));
    w.collected = 0;
    --w.runs;
    return true;
}

// A worker that ended halfway (killed, out of memory): its drawings failed.
void Lost(Worker& w, Writer& writer) {
    ::close(w.fd);
    w.fd = -1;
    for (std::size_t i = w.collected; i < w.pending.size(); ++i)
        writer.Take(
            w.pending[i],
            {true, "", "curveview-png: a worker process ended before its drawing was done\n"},
            true);
    w.pending.clear();
    w.collected = 0;
    w.runs = 0;
}

} // namespace

std::size_t RunJobs(const Source& source, int workerCount, const Job& job) {
    Writer writer;
    Ahead ahead(source, writer);
    const std::size_t wanted = static_cast<std::size_t>(std::max(workerCount, 1));
    // Enough to give each worker its runs, or all there is.
    while (ahead.Jobs().size() < kRunsAhead * kLongestRun * wanted && ahead.Pull()) {
    }
    std::vector<Worker> workers;
    const std::size_t known = ahead.Jobs().size();
    if (wanted > 1 && (!ahead.Ended() || known > 1))
        workers = Start(ahead.Ended() ? std::min(wanted, known) : wanted, job);
    const std::size_t window = kAheadPerWorker * std::max<std::size_t>(workers.size(), 1);
    const auto roomAhead = [&] {
        return !ahead.Ended() && ahead.Taken() < writer.Written() + window;
    };
    std::vector<pollfd> polled;
    std::vector<Worker*> of;
    for (;;) {
        std::size_t live = 0;
        for (const Worker& w : workers)
            live += w.fd >= 0 ? 1 : 0;
        bool hungry = false; // a worker with room for a run, and nothing to give it
        for (Worker& w : workers) {
            while (w.fd >= 0 && w.runs < kRunsAhead && !ahead.Jobs().empty())
                if (!Send(w, ahead, live)) Lost(w, writer);
            hungry = hungry || (w.fd >= 0 && w.runs < kRunsAhead);
        }
        if (live == 0) {
            // No worker (none could be started, or all have gone): the rest here.
            if (ahead.Jobs().empty() && !ahead.Pull() && ahead.Jobs().empty()) break;
            if (ahead.Jobs().empty()) continue;
            auto [index, input] = std::move(ahead.Jobs().front());
            ahead.Jobs().pop_front();
            writer.Take(index, Guarded(job, input), true);
            if (roomAhead()) ahead.Pull();
            continue;
        }
        if (hungry && ahead.Jobs().empty() && roomAhead()) {
            ahead.Pull();
            continue;
        }
        polled.clear();
        of.clear();
        for (Worker& w : workers)
            if (w.fd >= 0 && w.runs > 0) {
                polled.push_back({w.fd, POLLIN, 0});
                of.push_back(&w);
            }
        if (polled.empty()) {
            if (ahead.Ended() && ahead.Jobs().empty()) break;
            ahead.Pull();
            continue;
        }
        // While there is room, the source is read on between the workers' results.
        const int ready = ::poll(polled.data(), polled.size(), roomAhead() ? 0 : -1);
        if (ready == 0) ahead.Pull();
        if (ready <= 0) continue;
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents && !Collect(*of[i], writer)) Lost(*of[i], writer);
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
