// The FILE operands against what a large, hostile or locked folder does to their check:
// thousands of them past the descriptor limit, a FIFO swapped in while they are
// checked, a folder that can be searched but not read.
#include "app/operands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder under /tmp, reachable by any user; the test's current folder comes back.
struct Folder {
    fs::path start = fs::current_path();
    fs::path dir;
    Folder() {
        char name[] = "/tmp/cvopXXXXXX";
        if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
        dir = name;
        chmod(name, 0755);
    }
    ~Folder() {
        fs::current_path(start);
        chmod(dir.c_str(), 0755);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& name) const {
        std::ofstream(dir / name) << "x";
        chmod((dir / name).c_str(), 0644);
    }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// More FILEs than descriptors may be open: each is checked with its folder open only
// while it is, and all are found among many more names of the folder.
TEST(Operands, TakeMoreFilesThanDescriptorsMayBeOpen) {
    Folder f;
    std::vector<std::string> files;
    std::vector<std::string> want;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "D" + std::to_string(i) + ".C92";
        f.Write(name);
        // Every other one is given, backwards: the order given is kept.
        if (i % 2 == 0) files.insert(files.begin(), f / name), want.insert(want.begin(), name);
    }
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    std::vector<std::string> dosNames;
    const std::string error = app::StartWithFiles(files, dosNames);
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(error, "");
    EXPECT_EQ(dosNames, want);
    EXPECT_EQ(fs::current_path(), fs::canonical(f.dir));
}

// A FIFO exchanged with the drawing again and again while it is checked is never
// opened: its kind and the open go through one descriptor.
TEST(Operands, AFifoSwappedInWhileCheckedIsNeverOpened) {
    Folder f;
    f.Write("A.C92");
    ASSERT_EQ(mkfifo((f / "P").c_str(), 0644), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch follows the FIFO's inode under either name; a descriptor that only
    // names it (O_PATH) is no open.
    ASSERT_GE(inotify_add_watch(watch, (f / "P").c_str(), IN_OPEN), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string a = f / "A.C92", p = f / "P";
        while (!stop)
            renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, p.c_str(), RENAME_EXCHANGE);
    });
    int shown = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::string> dosNames;
        (app::StartWithFiles({f / "A.C92"}, dosNames).empty() ? shown : refused)++;
        fs::current_path(f.start);
    }
    stop = true;
    swapper.join();
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
    close(watch);
    EXPECT_GT(shown, 0);
    EXPECT_GT(refused, 0) << "the FIFO was met under the drawing's name";
}

// The outcome of StartWithFiles run as uid and gid 65534 in a child: "" and the DOS
// names joined by " ", or the error; "-" when the user cannot be changed.
std::string AsNobody(const std::vector<std::string>& files) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "-";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string out = "-";
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            // As a process started by that user: its /proc/self is its own.
            prctl(PR_SET_DUMPABLE, 1);
            std::vector<std::string> dosNames;
            out = app::StartWithFiles(files, dosNames);
            for (const std::string& n : dosNames)
                out += " " + n;
        }
        const ssize_t written = write(pipeFds[1], out.data(), out.size());
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string out;
    char chunk[512];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return out;
}

// A folder that can be searched but not read (mode 711): what the prompts could open
// by its name is taken; only a name that needs the listing for its alias is refused.
TEST(Operands, AFolderThatCannotBeListedStillGivesItsDosNames) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to become another user to meet a locked folder";
    Folder f;
    f.Write("ELLISSE.C92");
    f.Write("serie.fil");
    f.Write("Lungo disegno.c92");
    const std::string q = "'" + f.dir.string() + "/";
    struct Case {
        const char* name;
        mode_t mode;
        std::vector<std::string> files;
        std::string outcome;
    };
    const Case cases[] = {
        {"readable folder",
         0755,
         {f / "ELLISSE.C92", f / "Lungo disegno.c92"},
         " ELLISSE.C92 LUNGOD~1.C92"},
        {"names DOS could hold, as spelled",
         0711,
         {f / "ELLISSE.C92", f / "serie.fil"},
         " ELLISSE.C92 serie.fil"},
        {"a name that needs an alias",
         0711,
         {f / "ELLISSE.C92", f / "Lungo disegno.c92"},
         "cannot read the folder of " + q +
             "Lungo disegno.c92' to give it a DOS name: Permission denied"},
        {"a folder that cannot be searched",
         0700,
         {f / "ELLISSE.C92"},
         "cannot open " + q + "ELLISSE.C92': Permission denied"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(f.dir.c_str(), c.mode), 0);
        const std::string got = AsNobody(c.files);
        if (got == "-") GTEST_SKIP() << "cannot drop to uid 65534";
        EXPECT_EQ(got, c.outcome) << c.name;
    }
}

} // namespace
