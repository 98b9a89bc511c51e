/*
 * Checks an owning descriptor guard and the whole-buffer write and read calls against real pipes,
 * so that the kernel itself supplies the short transfers, the full buffers and the errors. Where a
 * second thread reads, the writing guard is closed before the join, because only that end of input
 * lets the reader's loop finish. Signal handling belongs to the whole process, so a test that
 * changes it puts the old action back once no thread can still depend on the change.
 */
#include "platform/base/descriptors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// True for any open descriptor with this number, so a closed number must be checked before
// something reuses it: r is checked before dup, which may be given it again.
bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

struct Pipe {
    pc::Fd read, write;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read.Reset(fds[0]);
            write.Reset(fds[1]);
            // The smallest buffer Linux gives: a big write is many short ones.
            fcntl(fds[1], F_SETPIPE_SZ, 4096);
        }
    }
};

// Stepping by 7 alone would repeat every 256 bytes; i / 251 shifts the pattern, so byte 0 is 0 but
// byte 256 is 1793 mod 256 = 1, and a lost or repeated block shows.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

// All the pipe brings until its writing end closes, read a little at a time.
std::string Drain(int fd) {
    std::string got;
    char buf[1000];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

TEST(Fd, ClosesWhatItOwnsOnceAndNothingItGaveAway) {
    Pipe p;
    ASSERT_TRUE(p.read.IsOpen() && p.write.IsOpen());
    const int r = p.read.Get(), w = p.write.Get();
    {
        pc::Fd moved(std::move(p.read));
        EXPECT_FALSE(p.read.IsOpen());
        EXPECT_TRUE(IsOpen(r));
    }
    EXPECT_FALSE(IsOpen(r)) << "the guard it moved to closes it";

    const int kept = p.write.Release();
    p.write.Reset();
    EXPECT_TRUE(IsOpen(kept)) << "released, so no longer its to close";

    // Two descriptors for the same writing end: kept has the number w, and the duplicate has its
    // own, so closing one leaves the other open.
    pc::Fd a(kept), b(dup(kept));
    const int second = b.Get();
    a = std::move(b);
    EXPECT_FALSE(IsOpen(w)) << "assigning over a guard closes what it held";
    EXPECT_EQ(a.Get(), second);
    EXPECT_EQ(a.Close(), 0);
    EXPECT_FALSE(IsOpen(second));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(a.Close(), 0) << "nothing left to close";
}

TEST(WriteAll, ShortWritesAndSignalsLoseNoByte) {
    // A handler without SA_RESTART: a write blocked on the full pipe returns early.
    struct sigaction act{}, old{};
    // The handler does nothing, but without one SIGUSR1 would end the process.
    act.sa_handler = [](int) {};
    sigemptyset(&act.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);

    Pipe p;
    const std::string sent = Pattern(1 << 20);
    const pthread_t writer = pthread_self();
    std::atomic<bool> done{false};
    std::atomic<int> signals{0};
    std::string got;
    std::thread reader([&] {
        char buf[512];
        while (true) {
            // A signal goes out before each read until the write is over; 1 MiB at no more than
            // 512 bytes a read takes at least 2048 reads.
            if (!done) {
                pthread_kill(writer, SIGUSR1);
                ++signals;
            }
            const ssize_t n = ::read(p.read.Get(), buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
    });
    const int err = pc::WriteAll(p.write.Get(), sent);
    done = true;
    p.write.Reset();
    reader.join();
    // Restored only after the join, since the reader may still send one last signal after done is
    // set.
    sigaction(SIGUSR1, &old, nullptr);

    EXPECT_EQ(err, 0);
    EXPECT_GT(signals.load(), 10);
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "the bytes came in another order";
}

TEST(WriteAll, NonBlockingFullDescriptorFailsOrIsWaitedOn) {
    const std::string sent = Pattern(256 * 1024);
    {
        Pipe p;
        fcntl(p.write.Get(), F_SETFL, O_NONBLOCK);
        // Nobody reads this pipe, so it fills long before 256 KiB and the default mode reports
        // EAGAIN instead of waiting.
        EXPECT_EQ(pc::WriteAll(p.write.Get(), sent), EAGAIN);
    }
    Pipe p;
    fcntl(p.write.Get(), F_SETFL, O_NONBLOCK);
    std::string got;
    std::thread reader([&] { got = Drain(p.read.Get()); });
    const int err = pc::WriteAll(p.write.Get(), sent, pc::WhenFull::Wait);
    p.write.Reset();
    reader.join();
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(got == sent);
}

TEST(WriteAll, SaysTheFailure) {
    Pipe p;
    p.read.Reset();
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    // With SIGPIPE ignored, writing to a pipe without a reader returns EPIPE instead of killing
    // the test.
    sigaction(SIGPIPE, &ignore, &old);
    EXPECT_EQ(pc::WriteAll(p.write.Get(), std::string_view("x")), EPIPE);
    sigaction(SIGPIPE, &old, nullptr);
    EXPECT_EQ(pc::WriteAll(-1, std::string_view("x")), EBADF);
}

TEST(ReadAll, GathersShortReadsUpToTheEnd) {
    Pipe p;
    const std::string sent = Pattern(100000);
    std::thread writer([&] {
        // Pieces of odd sizes, so reads come back short.
        for (std::size_t at = 0; at < sent.size(); at += 777)
            pc::WriteAll(p.write.Get(), std::string_view(sent).substr(at, 777));
        p.write.Reset();
    });
    // Ten spare bytes mean a full buffer cannot end the read; only the writer's close can.
    std::string got(sent.size() + 10, '\0');
    const pc::ReadResult r = pc::ReadAll(p.read.Get(), got.data(), got.size());
    // A read that stopped early must not leave the writer blocked: closed, it fails.
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    p.read.Reset();
    writer.join();
    sigaction(SIGPIPE, &old, nullptr);
    EXPECT_EQ(r.error, 0);
    ASSERT_EQ(r.size, sent.size()) << "stops at the end, not at the first short read";
    got.resize(r.size);
    EXPECT_TRUE(got == sent);

    char byte;
    EXPECT_EQ(pc::ReadAll(-1, &byte, 1).error, EBADF);
}

} // namespace
