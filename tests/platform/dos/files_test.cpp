#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The default values stand for a step that returned normally, so `ended` tells that case from a
// program that ended with exit code 0.
struct Ended {
    bool ended = false;
    int exitCode = 0;
    std::string report;
};

// Only pc::ProgramEnd is caught; another exception passes on to the test framework and fails the
// test.
Ended RunUntilEnd(const std::function<void()>& step) {
    try {
        step();
    } catch (const pc::ProgramEnd& e) {
        return {true, e.exitCode, e.report};
    }
    return {};
}

// Changes ASCII a to z alone, whatever the locale: "cvaB3xYz" becomes "CVAB3XYZ".
std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A temporary folder reachable through a DOS path: "/tmp/cvXXXXXX" is a DOS name
// folder by folder, and the fixture spells it in upper case to go through the
// case-insensitive lookup.
class DosFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Attach(machine_, host_);
        dos::StartConsole();
        dos::ResetFiles();
        // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
        // "cv" and six more characters make eight, the longest stem a DOS name holds, so the
        // folder is reached without an alias.
        char name[] = "/tmp/cvXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        // Ends in a separator, so that tests append a name directly: /tmp/cvAb12Cd becomes
        // C:\TMP\CVAB12CD\.
        dosDir_ = "C:\\TMP\\" + Upper(dir_.filename().string()) + "\\";
    }
    void TearDown() override {
        dos::ResetFiles();
        // Leaves the folder before it is deleted, or later tests would start in a current folder
        // that no longer exists.
        if (!savedCwd_.empty()) fs::current_path(savedCwd_);
        // Tests shut some entries; open them again so that all can go.
        std::error_code ignored;
        // The folder itself comes first, since the entries in it can be changed only once it can
        // be searched. Errors are dropped because a test without SHUT or LOCKED.FIL has nothing to
        // open again.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const char* shut : {"SHUT", "LOCKED.FIL"})
            fs::permissions(dir_ / shut, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_);
    }

    // Binary mode and an explicit length keep CR, LF, Ctrl-Z and zero bytes as given. The name may
    // lead into a subfolder, which must exist already. A failed ASSERT here leaves only this
    // helper; the test goes on.
    void Write(const std::string& name, std::string_view bytes) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << name;
    }
    // For DOS paths without a leading separator, which are resolved from the process's current
    // folder. TearDown goes back to the one saved here.
    void EnterFolder() {
        savedCwd_ = fs::current_path();
        fs::current_path(dir_);
    }

    // All names a search yields, in order, and the result after the last.
    std::vector<std::string> SearchAll(const std::string& pattern, int* finalResult = nullptr) {
        std::vector<std::string> names;
        dos::SearchEntry entry;
        dos::SearchFirst(pattern, 0x20, entry);
        // The result is tested before the entry is used, since an entry is filled only when the
        // result is 0. The bound of 1000 names makes a search that never finishes fail its test
        // instead of hanging it.
        while (dos::SearchResult() == 0 && names.size() < 1000) {
            names.push_back(entry.Name);
            dos::SearchNext(entry);
        }
        // This is the result that stopped the loop: 18 when no name is left, 3 for a missing
        // folder, and still 0 if the bound stopped it.
        if (finalResult) *finalResult = dos::SearchResult();
        return names;
    }

    // The name-list loop of the viewer: a line is read before the end is tested.
    std::vector<std::string> ReadNameList(const std::string& name) {
        std::vector<std::string> lines;
        dos::TextFile f;
        dos::OpenTextFile(f, dosDir_ + name);
        // Reading before testing gives an empty file one line, "". Twelve characters are what a
        // full DOS name takes, eight, a dot and three, and the rest of a longer line is dropped.
        do {
            lines.push_back(dos::ReadTextLine(f, 12));
        } while (!dos::AtTextEnd(f) && lines.size() < 1000);
        dos::CloseTextFile(f);
        return lines;
    }

    pc::Machine machine_;
    // The host SetUp attaches. A test that attaches its own must put this one back before its own
    // goes out of scope.
    hosts::HeadlessHost host_;
    fs::path dir_;
    std::string dosDir_;
    // Empty as long as the test has not changed the current folder.
    fs::path savedCwd_;
};

TEST_F(DosFiles, SearchFindsOrdinaryFilesByTheirDosNames) {
    // Each file and the DOS name it is found by.
    const std::map<std::string, std::string> files = {
        {"ell.c92", "ELL.C92"},
        {"IPE.C92", "IPE.C92"},
        {"Par.c90", "PAR.C90"},
        {"a b.c92", "AB~1.C92"},
        {"a\x01z.c92", "A_Z~1.C92"},
        {"\xC3\xA0.c92", "_~1.C92"},
        {"longername.c92", "LONGER~1.C92"},
        {"X.C923", "X~1.C92"},
    };
    for (const auto& [name, dosName] : files)
        Write(name, "x");
    Write("other.c82", "x");
    Write(".H.C92", "x");
    fs::create_directory(dir_ / "X.C92");
    fs::create_symlink("ell.c92", dir_ / "lnk.c92");
    fs::create_symlink("nowhere.c92", dir_ / "DNG.C92");
    fs::create_symlink("X.C92", dir_ / "DIRLNK.C92");
    ASSERT_EQ(mkfifo((dir_ / "FIFO.C92").c_str(), 0600), 0);

    int after = 0;
    const auto found = SearchAll(dosDir_ + "*.C9?", &after);
    // In the folder's own order: what readdir yields, of the names expected.
    std::vector<std::string> order;
    DIR* d = opendir(dir_.c_str());
    ASSERT_NE(d, nullptr);
    while (const dirent* e = readdir(d)) {
        if (const auto it = files.find(e->d_name); it != files.end()) order.push_back(it->second);
        if (std::string_view(e->d_name) == "lnk.c92") order.push_back("LNK.C92");
    }
    closedir(d);
    EXPECT_EQ(found, order);
    EXPECT_EQ(found.size(), files.size() + 1);
    EXPECT_NE(after, 0);

    // The existence test: a plain name or an alias, found only for an ordinary file.
    EXPECT_EQ(SearchAll(dosDir_ + "Ell.C92"), std::vector<std::string>{"ELL.C92"});
    EXPECT_EQ(SearchAll(dosDir_ + "longer~1.c92"), std::vector<std::string>{"LONGER~1.C92"});
    for (const char* absent : {"X.C92", "DNG.C92", "FIFO.C92", "DIRLNK.C92", "NONE.C92", ".H.C92",
                               "a b.c92", "LONGER~2.C92"})
        EXPECT_TRUE(SearchAll(dosDir_ + absent).empty()) << absent;
}

// An alias works for a folder and for a file in the same path. The lines read from the file are
// plain text and are not turned into aliases: "ellisse grande.c92" is merely cut to its first 12
// characters, while "ELLISS~1.C92" is exactly 12 long.
TEST_F(DosFiles, FilesAndFoldersAreOpenedByTheirAliases) {
    fs::create_directory(dir_ / "My drawings");
    Write("My drawings/Lista dei disegni.fil", "ellisse grande.c92\r\nELLISS~1.C92\r\n");
    EXPECT_EQ(SearchAll(dosDir_ + "MYDRAW~1\\*.FIL"), std::vector<std::string>{"LISTAD~1.FIL"});
    EXPECT_EQ(ReadNameList("mydraw~1\\LISTAD~1.FIL"),
              (std::vector<std::string>{"ellisse gran", "ELLISS~1.C92"}));
    dos::DataFile f;
    // The folder is there, but "My drawings" holds a blank and is too long, so the path fails at
    // its folder part with 3, not with 2 for the file.
    const auto end = RunUntilEnd([&] { dos::OpenDataFile(f, dosDir_ + "My drawings\\X.FIL"); });
    EXPECT_EQ(end.exitCode, 3) << "a name DOS could not hold is no name";
}

// Tells two failures apart: 18 when the folder was read and nothing matched, 3 when the folder
// part is missing or names a file.
TEST_F(DosFiles, SearchThatFindsNothingGivesANonZeroResult) {
    Write("A.FIL", "x");
    int result = 0;
    EXPECT_TRUE(SearchAll(dosDir_ + "*.C9?", &result).empty());
    EXPECT_EQ(result, 18);
    EXPECT_TRUE(SearchAll(dosDir_ + "NOPE\\*.fil", &result).empty());
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(SearchAll(dosDir_ + "A.FIL\\*.fil", &result).empty());
    EXPECT_EQ(result, 3);
    // A path that ends in a separator leaves an empty pattern. Only a non-zero result is asked for
    // here, not a certain number.
    EXPECT_TRUE(SearchAll(dosDir_, &result).empty());
    EXPECT_NE(result, 0);
    // A later search works again, and a finished one stays finished.
    dos::SearchEntry entry;
    dos::SearchFirst(dosDir_ + "*.fil", 0x20, entry);
    ASSERT_EQ(dos::SearchResult(), 0);
    EXPECT_EQ(entry.Name, "A.FIL");
    dos::SearchNext(entry);
    EXPECT_EQ(dos::SearchResult(), 18);
    dos::SearchNext(entry);
    EXPECT_EQ(dos::SearchResult(), 18);
}

// A drive letter without a separator after it does not lead to the root: "A:*.FIL" searches the
// current folder just as "*.fil" does. In "SUB/../" the first part is still looked up without
// regard to case, as Sub.
TEST_F(DosFiles, SearchInTheCurrentFolderAndWithADriveAlone) {
    Write("one.fil", "x");
    fs::create_directory(dir_ / "Sub");
    Write("Sub/two.FIL", "x");
    EnterFolder();
    EXPECT_EQ(SearchAll("*.fil"), std::vector<std::string>{"ONE.FIL"});
    EXPECT_EQ(SearchAll("A:*.FIL"), std::vector<std::string>{"ONE.FIL"});
    EXPECT_EQ(SearchAll("A:sub\\*.fil"), std::vector<std::string>{"TWO.FIL"});
    EXPECT_EQ(SearchAll("SUB/../*.fil"), std::vector<std::string>{"ONE.FIL"});
}

TEST_F(DosFiles, NameListLinesEndAtCarriageReturnAndTheTextAtCtrlZ) {
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The Ctrl-Z literals are split in two because a hex escape takes in every hex digit that
    // follows: "\x1AC" would be read as one escape. In the line feed row the single line has 11
    // characters, so the cut at 12 leaves it whole. In "A\r\r\nB" the first CR ends "A", and the
    // second, with its LF, ends an empty line.
    const Row rows[] = {
        {"three CRLF lines", "A.C92\r\nB.C92\r\nC.C92\r\n", {"A.C92", "B.C92", "C.C92"}},
        {"no last line end", "A.C92\r\nB.C92\r\nC.C92", {"A.C92", "B.C92", "C.C92"}},
        {"trailing empty line", "A.C92\r\nB.C92\r\nC.C92\r\n\r\n", {"A.C92", "B.C92", "C.C92", ""}},
        {"empty file", "", {""}},
        {"Ctrl-Z after the second line",
         "A.C92\r\nB.C92\r\n\x1A"
         "C.C92\r\n",
         {"A.C92", "B.C92"}},
        {"Ctrl-Z inside a line",
         "A.C\x1A"
         "92\r\nB.C92\r\n",
         {"A.C"}},
        {"line feed alone is text", "A.C92\nB.C92\r\n", {"A.C92\nB.C92"}},
        {"carriage return alone ends", "A.C92\rB.C92", {"A.C92", "B.C92"}},
        {"only the first line feed belongs to the end", "A\r\n\nB\r\n", {"A", "\nB"}},
        {"long lines cut to 12", "ABCDEFGHIJKLMNOP\r\nQ\r\n", {"ABCDEFGHIJKL", "Q"}},
        {"CR CR LF", "A\r\r\nB", {"A", "", "B"}},
    };
    int n = 0;
    for (const auto& r : rows) {
        const std::string name = "L" + std::to_string(n++) + ".FIL";
        Write(name, r.bytes);
        EXPECT_EQ(ReadNameList(name), r.lines) << r.what;
    }
}

TEST_F(DosFiles, TextEndsAtALineLongerThanAnyListHolds) {
    // A line of the longest length is read through; one character more ends the text
    // there, and nothing after it is read.
    const std::string longest(dos::kLongestTextLine, 'L');
    Write("LONGEST.FIL", "A.C92\r\n" + longest + "\r\nB.C92\r\n");
    EXPECT_EQ(ReadNameList("LONGEST.FIL"),
              (std::vector<std::string>{"A.C92", "LLLLLLLLLLLL", "B.C92"}));
    Write("LONGER.FIL", "A.C92\r\n" + longest + "M\r\nB.C92\r\n");
    EXPECT_EQ(ReadNameList("LONGER.FIL"), (std::vector<std::string>{"A.C92", "LLLLLLLLLLLL"}));
    // The lists above cannot show how much was read, so the same file is opened again and its
    // descriptor's position looked at. The two reads take "A.C92" and the overlong line.
    dos::TextFile t;
    dos::OpenTextFile(t, dosDir_ + "LONGER.FIL");
    dos::ReadTextLine(t, 12);
    dos::ReadTextLine(t, 12);
    EXPECT_TRUE(dos::AtTextEnd(t));
    // 7 is the length of "A.C92\r\n". The file is read in chunks, so the position may be past the
    // overlong line, but by no more than one chunk.
    EXPECT_LE(lseek(t.fd, 0, SEEK_CUR), static_cast<off_t>(7 + longest.size() + dos::kTextChunk));
    // Reading on after the end gives an empty line and does not end the program.
    EXPECT_EQ(dos::ReadTextLine(t, 12), "");
    dos::CloseTextFile(t);
}

TEST_F(DosFiles, TextLinesCrossChunkBoundaries) {
    // The carriage return is the last byte of the first chunk, its line feed the
    // first of the next; a huge line keeps only its first 12 characters.
    std::string bytes(dos::kTextChunk - 1, 'X');
    // The X line fills all but one byte of the first chunk, which puts the CR there. Both long
    // lines must stay within kLongestTextLine, or the text would end at them and "C.C92" would
    // never be read.
    bytes += "\r\nB.C92\r\n";
    bytes += std::string(3 * dos::kTextChunk, 'Y') + "\r\nC.C92";
    Write("BIG.FIL", bytes);
    EXPECT_EQ(ReadNameList("BIG.FIL"),
              (std::vector<std::string>{"XXXXXXXXXXXX", "B.C92", "YYYYYYYYYYYY", "C.C92"}));
}

TEST_F(DosFiles, DataFileSizeAndExactReads) {
    std::string bytes;
    // As 7 is odd, i * 7 modulo 256 takes every byte value within the first 256 steps: i = 37
    // gives 259, stored as 3. Zero, CR, Ctrl-Z and bytes over 127 are therefore all shown to pass
    // unchanged.
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    Write("img.c92", bytes);
    dos::DataFile f;
    dos::OpenDataFile(f, dosDir_ + "IMG.C92");
    EXPECT_EQ(dos::DataFileSize(f), 300u);
    std::vector<std::uint8_t> block(300);
    dos::ReadDataBlock(f, block, 300);
    // The cast is needed where char is signed: byte 255 would otherwise be compared as -1.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin(), [](std::uint8_t a, char b) {
        return a == static_cast<std::uint8_t>(b);
    }));
    // Nothing left: a read of one more byte is short.
    const auto end = RunUntilEnd([&] { dos::ReadDataBlock(f, block, 1); });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.exitCode, 100);
    EXPECT_EQ(end.report, "Runtime error 100 at 0000:0060.");
}

// Ten of the eleven bytes could be had, yet a partial block is not handed back as success; the
// program ends.
TEST_F(DosFiles, ReadOfMoreThanTheFileHoldsEndsWith100) {
    Write("SHORT.C92", std::string(10, 'a'));
    dos::DataFile f;
    dos::OpenDataFile(f, dosDir_ + "short.c92");
    std::vector<std::uint8_t> block(11);
    EXPECT_EQ(RunUntilEnd([&] { dos::ReadDataBlock(f, block, 11); }).exitCode, 100);
}

TEST_F(DosFiles, SizeOverFourGibibytesIsTakenModulo2To32) {
    const std::string path = (dir_ / "HUGE.C92").string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate makes a sparse file, so next to no disk space is used. The shift is done in off_t
    // because an int cannot hold 1 << 32. The size 2^32 + 5 leaves 5 in 32 bits.
    const bool sized = ftruncate(fd, (off_t{1} << 32) + 5) == 0;
    close(fd);
    if (!sized) GTEST_SKIP() << "the temporary folder holds no file of 4 GiB (sparse)";
    dos::DataFile f;
    dos::OpenDataFile(f, dosDir_ + "HUGE.C92");
    EXPECT_EQ(dos::DataFileSize(f), 5u);
    dos::CloseDataFile(f);
}

TEST_F(DosFiles, FailedOpensEndTheProgramWithTheDosError) {
    Write("A.FIL", "x");
    fs::create_directory(dir_ / "FOLDER.FIL");
    ASSERT_EQ(mkfifo((dir_ / "PIPE.FIL").c_str(), 0600), 0);
    struct Row {
        std::string path;
        int code;
    };
    // A missing last name is 2, while anything wrong on the way to it is 3, also when a file
    // stands where a folder should be. What exists but is not an ordinary file is 5.
    const Row rows[] = {
        {dosDir_ + "NONE.FIL", 2},
        {dosDir_ + "NOPE\\A.FIL", 3},
        {"C:\\NOPE\\NOPE\\A.FIL", 3},
        {dosDir_ + "A.FIL\\A.FIL", 3},
        // DOS refuses to open a folder; a FIFO is refused too, without waiting for a writer.
        {dosDir_ + "FOLDER.FIL", 5},
        {dosDir_ + "PIPE.FIL", 5},
        {dosDir_ + "..", 5},
    };
    // Nothing but an ordinary file is ever opened, not even to be refused.
    const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(inotify_add_watch(opens, (dir_ / "PIPE.FIL").c_str(), IN_OPEN), 0);
    for (const auto& r : rows) {
        dos::TextFile t;
        const auto text = RunUntilEnd([&] { dos::OpenTextFile(t, r.path); });
        EXPECT_TRUE(text.ended) << r.path;
        EXPECT_EQ(text.exitCode, r.code) << r.path;
        char line[40];
        // The code is padded to three digits, 2 becoming "002". The address differs by operation,
        // 0010 for opening text and 0040 for opening data, so the report shows which call ended
        // the program.
        std::snprintf(line, sizeof line, "Runtime error %03d at 0000:0010.", r.code);
        EXPECT_EQ(text.report, line) << r.path;
        dos::DataFile d;
        const auto data = RunUntilEnd([&] { dos::OpenDataFile(d, r.path); });
        EXPECT_EQ(data.exitCode, r.code) << r.path;
        std::snprintf(line, sizeof line, "Runtime error %03d at 0000:0040.", r.code);
        EXPECT_EQ(data.report, line) << r.path;
    }
    // The report is written on the screen too.
    EXPECT_NE(hosts::ScreenText(machine_.screen).find("Runtime error 005 at 0000:0040."),
              std::string::npos);
    char events[4096];
    // A negative count means that no event was queued, so neither kind of open touched the FIFO in
    // the whole loop.
    EXPECT_LT(read(opens, events, sizeof events), 0) << "the FIFO was opened";
    close(opens);
}

// Runs `step` as an unprivileged user when the tests run as root (root reads any
// file); the exit code of the program's end, -1 when it did not end, -2 when the
// user could not be changed.
int ExitCodeWithoutPrivileges(const std::function<void()>& step) {
    if (geteuid() != 0) {
        const auto end = RunUntilEnd(step);
        return end.ended ? end.exitCode : -1;
    }
    // A process that gives up root cannot take it back, so only the child does. The step works on
    // the child's copy of memory; what it sets there is not seen by the test.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, since after setuid the process no longer has the right to change
        // it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(254);
        const auto end = RunUntilEnd(step);
        // _exit ends the child at once, so it neither returns into the test framework nor runs the
        // fixture's TearDown, which would delete the folder under the parent. An exit status holds
        // eight bits; 253 and 254 are set aside as signals and must not be used as a program's
        // code by a step.
        _exit(end.ended ? end.exitCode : 253);
    }
    int status = 0;
    // -3 means that the child could not be started or waited for, or was killed by a signal.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -3;
    const int code = WEXITSTATUS(status);
    return code == 254 ? -2 : code == 253 ? -1 : code;
}

TEST_F(DosFiles, UnreadableFileOrFolderIsAccessDenied) {
    Write("LOCKED.FIL", "x");
    fs::create_directory(dir_ / "SHUT");
    Write("SHUT/A.FIL", "x");
    // mkdtemp gives the folder to its owner alone. Others need to read and search it, or the
    // unprivileged child would be refused here and never get to the two shut entries.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir_ / "LOCKED.FIL", fs::perms::none);
    fs::permissions(dir_ / "SHUT", fs::perms::none);
    const int lockedFile = ExitCodeWithoutPrivileges([&] {
        dos::TextFile t;
        dos::OpenTextFile(t, dosDir_ + "LOCKED.FIL");
    });
    if (lockedFile == -2) GTEST_SKIP() << "cannot drop to an unprivileged user to meet a refusal";
    EXPECT_EQ(lockedFile, 5);
    EXPECT_EQ(ExitCodeWithoutPrivileges([&] {
                  dos::DataFile d;
                  dos::OpenDataFile(d, dosDir_ + "SHUT\\A.FIL");
              }),
              5);
    // A search in a folder that cannot be read finds nothing and reports nothing.
    EXPECT_EQ(ExitCodeWithoutPrivileges([&] {
                  dos::SearchEntry e;
                  dos::SearchFirst(dosDir_ + "SHUT\\*.FIL", 0x20, e);
                  dos::Halt(dos::SearchResult());
              }),
              5);
}

TEST_F(DosFiles, RunningOutOfDescriptorsIsTooManyOpenFiles) {
    Write("A.C92", "abc");
    // In a child, so that the lowered limit stays there.
    const pid_t child = fork();
    if (child == 0) {
        dos::DataFile first;
        dos::OpenDataFile(first, dosDir_ + "A.C92");
        // The limit is one above the highest number allowed: with first.fd at 5 it is 6, and 0 to
        // 5 remain usable. Descriptors are given out lowest first, so none is left for the second
        // open.
        const rlimit limit{static_cast<rlim_t>(first.fd + 1), static_cast<rlim_t>(first.fd + 1)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(254);
        const auto end = RunUntilEnd([&] {
            dos::DataFile second;
            dos::OpenDataFile(second, dosDir_ + "A.C92");
        });
        _exit(end.ended ? end.exitCode : 253);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

// Closing sets fd to -1, the mark of a file that is not open.
TEST_F(DosFiles, FilesAreOpenedForReadingOnlyAndNotInherited) {
    Write("A.C92", "abc");
    dos::DataFile f;
    dos::OpenDataFile(f, dosDir_ + "A.C92");
    ASSERT_GE(f.fd, 0);
    EXPECT_EQ(fcntl(f.fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(fcntl(f.fd, F_GETFD) & FD_CLOEXEC, 0);
    dos::CloseDataFile(f);
    EXPECT_EQ(f.fd, -1);
}

// A second close is an error like any other use of a closed file, not a call without effect. The
// TextFile was never opened and ends the program in the same way.
TEST_F(DosFiles, OperationsOnAClosedFileEndWith103) {
    Write("A.C92", "abc");
    dos::DataFile f;
    dos::OpenDataFile(f, dosDir_ + "A.C92");
    dos::CloseDataFile(f);
    std::vector<std::uint8_t> block(1);
    EXPECT_EQ(RunUntilEnd([&] { dos::ReadDataBlock(f, block, 1); }).exitCode, 103);
    EXPECT_EQ(RunUntilEnd([&] { dos::DataFileSize(f); }).exitCode, 103);
    EXPECT_EQ(RunUntilEnd([&] { dos::CloseDataFile(f); }).exitCode, 103);
    dos::TextFile t;
    EXPECT_EQ(RunUntilEnd([&] { dos::ReadTextLine(t, 12); }).exitCode, 103);
}

TEST_F(DosFiles, ResetClosesWhatARunLeftOpenAndClearsTheSearchResult) {
    Write("A.C92", "abc");
    Write("B.FIL", "A.C92\r\n");
    dos::DataFile d;
    dos::OpenDataFile(d, dosDir_ + "A.C92");
    dos::TextFile t;
    dos::OpenTextFile(t, dosDir_ + "B.FIL");
    // The numbers are kept apart from d and t so that the system itself can be asked about them
    // afterwards; fcntl gives -1 for a number that is no longer open.
    const int dataFd = d.fd, textFd = t.fd;
    dos::SearchEntry e;
    // Nothing matches this pattern. The search must leave a non-zero result, or the 0 after the
    // reset would prove nothing.
    dos::SearchFirst(dosDir_ + "*.Q1?", 0x20, e);
    ASSERT_NE(dos::SearchResult(), 0);
    dos::ResetFiles();
    EXPECT_EQ(dos::SearchResult(), 0);
    EXPECT_EQ(fcntl(dataFd, F_GETFD), -1);
    EXPECT_EQ(fcntl(textFd, F_GETFD), -1);
}

// Ctrl-Break seen while a large folder is read ends the run there, and the folder is
// not left open behind it.
TEST_F(DosFiles, BreakWhileAFolderIsReadEndsTheRunAndClosesTheFolder) {
    for (int i = 0; i < 3000; ++i)
        std::ofstream(dir_ / ("F" + std::to_string(i) + ".C92")).put('x');
    // Counts the process's descriptors that lead to the folder, by the links in /proc/self/fd. A
    // descriptor may be gone before its link is read, hence the error code in place of an
    // exception.
    const auto folderDescriptors = [dir = dir_] {
        int found = 0;
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(e.path(), ec) == dir) ++found;
        }
        return found;
    };
    // Ctrl-Break comes at the first look at the host made while the folder is open.
    struct BreakingHost : hosts::HeadlessHost {
        std::function<int()> open;
        bool broke = false;
        void Poll(pc::Machine& m) override {
            // `broke` makes the break happen once and records that a look at the host came while
            // the folder was open. Without that record the test could pass on a break at some
            // other moment.
            if (!broke && open() > 0) m.keyboard.ctrlBreak = broke = true;
        }
    } host;
    host.open = folderDescriptors;
    pc::Attach(machine_, host);
    // A count of zero at the start is what makes zero at the end mean that the search closed its
    // folder.
    ASSERT_EQ(folderDescriptors(), 0);
    const Ended ended = RunUntilEnd([&] { SearchAll(dosDir_ + "*.C92"); });
    EXPECT_TRUE(host.broke) << "the folder is read with looks at the host";
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.exitCode, 255);
    EXPECT_EQ(folderDescriptors(), 0);
    // The local host is destroyed when this body returns, before TearDown runs, so the machine
    // must not stay attached to it.
    pc::Attach(machine_, host_);
}

} // namespace

namespace {

// Ctrl-Break pressed while a read never returns (a pipe here, written to by no one; a
// stalled network mount or /proc/kmsg behind a name does the same) ends the program:
// the host is looked at while the read waits. Run in a child with an alarm, so that a
// read that keeps the program there fails the test instead of hanging it.
TEST(DosReads, BreakEndsAReadThatNeverReturns) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        int fds[2];
        if (pipe(fds) != 0) _exit(3);
        struct LateBreakHost : hosts::HeadlessHost {
            int polls = 0;
            // Not at the look before the read: only one made while it waits sees it.
            void Poll(pc::Machine& m) override {
                if (++polls == 2) m.keyboard.ctrlBreak = true;
            }
        } host;
        pc::Machine machine;
        pc::Attach(machine, host);
        dos::StartConsole();
        std::uint8_t byte = 0;
        const Ended ended = RunUntilEnd([&] { dos::ReadPollingHost(fds[0], &byte, 1); });
        _exit(ended.ended && ended.exitCode == 255 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the read was never left (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// Reads that return go on as before through the helper: every byte, in order, and a
// failing read's errno.
TEST(DosReads, ReadsThatReturnGiveTheirBytesAndErrors) {
    pc::Machine machine;
    hosts::HeadlessHost host;
    pc::Attach(machine, host);
    dos::StartConsole();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<std::uint8_t> sent(60000);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size();) {
            const ssize_t n =
                write(fds[1], sent.data() + at, std::min<std::size_t>(997, sent.size() - at));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        close(fds[1]);
    });
    std::vector<std::uint8_t> got;
    std::uint8_t chunk[4096];
    for (long n; (n = dos::ReadPollingHost(fds[0], chunk, sizeof chunk)) > 0;)
        got.insert(got.end(), chunk, chunk + n);
    writer.join();
    close(fds[0]);
    EXPECT_EQ(got, sent);
    errno = 0;
    EXPECT_EQ(dos::ReadPollingHost(fds[0], chunk, sizeof chunk), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
