// The tools where a file manager, an attacker or bad luck puts them: names longer than
// DOS holds, a FIFO swapped in for a drawing, a disk that fills up, a signal halfway
// through a sheet, names that carry escape codes, a sheet taller than libpng's own limit.
#include "drawing/image.h"
#include "png_tool.h"
#include "tools/common/sheet.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tooltest {
namespace {

// Files named NAME.* beside NAME: what a writer left behind.
std::vector<std::string> LeftBeside(const fs::path& dir, const std::string& name) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(name + ".", 0) == 0)
            left.push_back(entry.path().filename().string());
    return left;
}

// A CGA drawing of 320 x 200 random pixels: its pictures do not compress.
std::vector<std::uint8_t> Noise() {
    unsigned seed = 12345;
    return Image(320, 200, drawing::RowFamily::TwoBit, [&](int, int) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>((seed >> 16) & 3);
    });
}

// The viewer sees a long name through its alias (ELLISS~1.C92 for both): the tools take
// the driver and mode from that, not from the name cut to 12 characters.
TEST_F(PngTool, LongNamesGiveTheDriverAndModeTheirAliasGives) {
    const struct {
        const char* name;
        int height; // of a thumbnail 64 wide of 16 x 2 pixels: VGA mode 2 shows them 16 x 2
    } rows[] = {
        {"ELLISSE.C92", 8},
        {"ellisse grande.C92", 8}, // cut, "...gran" said driver 0
        {"ELLISSE1234.C92", 8},    // cut, "ELLISSE1234." said driver 4 mode 0
        {"disegno.c921", 8},       // DISEGN~1.C92, where "21" said driver 2 mode 1
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Write(row.name, Stripes());
        const ToolRun r = Tool(std::string("--size 64 '") + row.name + "' out.png");
        ASSERT_EQ(r.code, 0) << r.err;
        const render::Picture p = render::ReadPng((dir_ / "out.png").string());
        EXPECT_EQ(p.width, 64);
        EXPECT_EQ(p.height, row.height);
        fs::remove(dir_ / "out.png");
    }
}

// Names as long as the system takes are written too, as thumbnails, exports and sheets:
// the temporary file beside them cannot add to such a name.
TEST_F(PngTool, PicturesOfTheLongestNamesAreWritten) {
    Write("D.C91", Stripes());
    const std::string drawing = std::string(241, 'e') + ".C91";
    fs::copy_file(dir_ / "D.C91", dir_ / drawing);
    const struct {
        std::string args, out;
        int width;
    } rows[] = {
        {"--size 64 D.C91 " + std::string(249, 'o'), std::string(249, 'o'), 64},
        {"--size 64 D.C91 " + std::string(255, 'o'), std::string(255, 'o'), 64},
        // The export adds ".png" to a drawing's name of 245 bytes: 249.
        {"-o out " + drawing, "out/" + drawing + ".png", 16},
        // A sheet of one tile: 320 pixels and its margins.
        {"--sheet " + std::string(249, 's') + " D.C91", std::string(249, 's'), 336},
        {"--sheet " + std::string(255, 's') + " D.C91", std::string(255, 's'), 336},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.out.size());
        const ToolRun r = Tool(row.args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(render::ReadPng((dir_ / row.out).string()).width, row.width);
        const fs::path folder = (dir_ / row.out).parent_path();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(std::count(names.begin(), names.end(), fs::path(row.out).filename().string()), 1);
        for (const auto& n : names)
            EXPECT_NE(n.front(), '.') << "a temporary file was left: " << n;
        fs::remove(dir_ / row.out);
    }
}

// A drawing or a name-list file that a FIFO keeps being renamed over: each try opens
// whatever is there once, and none waits on the FIFO for a writer that never comes.
TEST_F(PngTool, AFifoSwappedInForTheInputNeverBlocks) {
    const std::string list = "D.C91\r\n";
    const struct {
        const char* swapped;
        std::vector<std::uint8_t> bytes;
        const char* args;
    } rows[] = {
        {"D.C91", Stripes(), "--size 32 D.C91 o.png"},
        {"L.FIL", std::vector<std::uint8_t>(list.begin(), list.end()),
         "--force --sheet s.png L.FIL"},
    };
    Write("D.C91", Stripes());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.swapped);
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const fs::path target = dir_ / row.swapped;
            const fs::path fifo = dir_ / "fifo.tmp", file = dir_ / "file.tmp";
            while (!stop) {
                ::mkfifo(fifo.c_str(), 0600);
                ::rename(fifo.c_str(), target.c_str());
                Write("file.tmp", row.bytes);
                ::rename(file.c_str(), target.c_str());
            }
        });
        int blocked = 0, refused = 0;
        for (int i = 0; i < 60 && blocked == 0; ++i) {
            const ToolRun r = Tool(row.args, "timeout -s KILL 5 ");
            blocked += r.code == 128 + SIGKILL;
            refused += r.code != 0 && r.code != 128 + SIGKILL;
        }
        stop = true;
        swapper.join();
        EXPECT_EQ(blocked, 0) << "a try waited on the FIFO until it was killed";
        // The race was met: some try found the FIFO in place, and said so. (How many
        // found the ordinary file depends on the machine's load: on two busy cores none
        // did, so that is checked once the file stays.)
        EXPECT_GT(refused, 0) << "no try met the FIFO";
        Write(row.swapped, row.bytes);
        EXPECT_EQ(Tool(row.args).code, 0) << "the ordinary file is not drawn";
    }
}

// A write that fails halfway (a file size limit here, as a full disk would) leaves OUT as
// it was: absent, empty as a file manager handed it over, or the old picture; and no
// temporary file. Before, the size limit's signal killed the tool with OUT half written.
TEST_F(PngTool, AWriteThatFailsLeavesNoHalfPicture) {
    Write("NOISE.C10", Noise());
    const struct {
        const char* what;
        const char* out;
        const char* before; // nullptr: no file
        const char* args;
    } rows[] = {
        {"a new thumbnail", "new.png", nullptr, "--size 1024 NOISE.C10 new.png"},
        {"a thumbnail into the empty file given", "empty.png", "",
         "--size 1024 NOISE.C10 empty.png"},
        {"a thumbnail over an old picture", "old.png", "old", "--size 1024 NOISE.C10 old.png"},
        {"a sheet", "s.png", nullptr, "--sheet s.png --tile 1024 NOISE.C10"},
        {"a picture", "NOISE.C10.png", nullptr, "NOISE.C10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.before) WriteText(row.out, row.before);
        // dash's blocks are 512 bytes: at most 1,024 bytes a file.
        const ToolRun r = Tool(row.args, "ulimit -f 2; ");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        if (row.before) {
            EXPECT_EQ(Slurp(dir_ / row.out), row.before);
        } else {
            EXPECT_FALSE(fs::exists(dir_ / row.out));
        }
        EXPECT_EQ(LeftBeside(dir_, row.out), std::vector<std::string>{});
        fs::remove(dir_ / row.out);
    }
}

// The same on a real full disk, where the system allows a small one to be mounted.
TEST_F(PngTool, AFullDiskLeavesNoHalfThumbnail) {
    if (std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot mount a small disk here (unshare -m needs root and, in a "
                        "chroot, a root that is a mount point)";
    Write("NOISE.C10", Noise());
    fs::create_directories(dir_ / "disk");
    const std::string tool = "'" CURVEVIEW_BIN_DIR "/curveview-png' --size 1024 NOISE.C10 ";
    WriteText("full.sh", "cd '" + dir_.string() + "' && mount -t tmpfs -o size=16k none disk && " +
                             ": >disk/empty.png && " + tool + "disk/new.png 2>new.err; " +
                             "echo $? >new.status; " + tool + "disk/empty.png 2>empty.err; " +
                             "echo $? >empty.status; ls -a disk >left.txt\n");
    ASSERT_EQ(std::system(("unshare -m sh '" + (dir_ / "full.sh").string() + "'").c_str()), 0);
    EXPECT_EQ(Slurp(dir_ / "new.status"), "1\n");
    EXPECT_EQ(Slurp(dir_ / "empty.status"), "1\n");
    EXPECT_NE(Slurp(dir_ / "new.err").find("No space left on device"), std::string::npos)
        << Slurp(dir_ / "new.err");
    EXPECT_EQ(Slurp(dir_ / "left.txt"), ".\n..\nempty.png\n") << "the empty file, and nothing else";
}

// SIGINT, SIGTERM and SIGHUP halfway through a long sheet: the program ends by the
// signal, as before, and its temporary file beside OUT is gone.
TEST_F(PngTool, ASignalHalfwayThroughASheetLeavesNothing) {
    Write("D.C91", Stripes());
    const std::string bin = CURVEVIEW_BIN_DIR "/curveview-png";
    std::vector<std::string> args = {bin, "--sheet", "big.png", "--tile", "64"};
    args.insert(args.end(), 20000, "D.C91");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        const fs::path cwd = fs::current_path();
        fs::current_path(dir_);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, bin.c_str(), &files, &attr, argv.data(), environ);
        fs::current_path(cwd);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        ASSERT_EQ(spawned, 0);
        // Once its temporary file is there, the sheet is being written.
        bool started = false;
        for (int i = 0; i < 500 && !started; ++i) {
            started = !LeftBeside(dir_, "big.png").empty();
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(started) << "the sheet never began";
        ASSERT_TRUE(WIFSIGNALED(status)) << "it finished before the signal: make the sheet longer";
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(LeftBeside(dir_, "big.png"), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(dir_ / "big.png"));
    }
}

// Every string from outside reaches the terminal escaped: the name in a write's reason,
// the folder of -o, the sheet's own name, an option, the folder of the samples.
TEST_F(PngTool, EscapeCodesInNamesNeverReachTheTerminal) {
    const std::string name = "E\033]2;pwned\007.C92";
    const std::string shown = "E\\x1B]2;pwned\\x07.C92";
    Write(name, Stripes());
    WriteText(name + ".png", "keep");
    // The shell's N is the name; /proc/self takes no new file.
    const std::string n = "N=\"$(printf 'E\\033]2;pwned\\007.C92')\"; ";
    const std::string samples = "'" CURVEVIEW_BIN_DIR "/curveview-samples' ";
    // A usage error quotes the argument as the three programs' parser does, in octal.
    const std::string quoted = "E\\033]2;pwned\\007.C92";
    const struct {
        const char* what;
        std::string args;
        std::string seen = ""; // as the other rows show it: shown
    } rows[] = {
        {"a picture that cannot be written", "-o /proc/self \"$N\""},
        {"the folder of -o", "-o \"$N\" \"$N\""},
        {"the sheet's own name, not written", "--sheet \"$N.png\" -o /proc/self \"$N\""},
        {"the sheet's own name, there already", "--sheet \"$N.png\" \"$N\""},
        {"a thumbnail that cannot be written", "--size 32 \"$N\" \"/proc/self/$N\""},
        {"an unknown option", "\"--$N\" \"$N\"", quoted},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun r = Tool(row.args, n);
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.err.find('\033'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\007'), std::string::npos) << r.err;
        const std::string& want = row.seen.empty() ? shown : row.seen;
        EXPECT_NE(r.err.find(want.substr(0, 14)), std::string::npos) << r.err;
    }
    // curveview-samples, given a folder it cannot make.
    ASSERT_NE(std::system(("cd '" + dir_.string() + "' && " + n + samples +
                           "\"/proc/self/$N\" >out.txt 2>err.txt")
                              .c_str()),
              0);
    const std::string err = Slurp(dir_ / "err.txt");
    EXPECT_EQ(err.find('\033'), std::string::npos) << err;
    EXPECT_NE(err.find(shown.substr(0, 14)), std::string::npos) << err;
}

// The rows of a PNG file, read with libpng's row limit raised to the format's own.
long long RowsReadBack(const std::string& path, png_uint_32& height) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    long long rows = -1;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
        png_init_io(png, file);
        png_read_info(png, info);
        height = png_get_image_height(png, info);
        std::vector<png_byte> row(png_get_rowbytes(png, info));
        for (rows = 0; rows < height; ++rows)
            png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return rows;
}

// libpng refuses a picture over 1,000,000 rows unless its writer raises the limit: a
// sheet of 14,706 tiles of 68 rows is 1,000,016 rows, written and read back whole.
TEST_F(PngTool, ASheetOverAMillionRowsIsWritten) {
    Write("D.C91", Stripes());
    std::string args = "--sheet tall.png --tile 32 --columns 1";
    for (int i = 0; i < 14706; ++i)
        args += " D.C91";
    const ToolRun r = Tool(args);
    ASSERT_EQ(r.code, 0) << r.err.substr(0, 400);
    png_uint_32 height = 0;
    EXPECT_EQ(RowsReadBack((dir_ / "tall.png").string(), height), 1000016);
    EXPECT_EQ(height, 1000016u);
}

// Past the PNG format's own 2,147,483,647 rows a sheet is refused before any drawing,
// with the number it can hold.
TEST(SheetLayout, RefusesMoreRowsThanAPngHoldsAndSaysHowManyFit) {
    // Tiles 4,096 wide: 3,072 + 4 + 32 rows a tile, 8 between, 8 above.
    const std::size_t fit = (0x7FFFFFFFLL - 8) / 3116;
    EXPECT_EQ(tools::LayOutSheet(fit, 1, 4096).height, 8 + static_cast<long long>(fit) * 3116);
    try {
        tools::LayOutSheet(fit + 1, 1, 4096);
        ADD_FAILURE() << "a sheet of " << fit + 1 << " drawings was laid out";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("more than a PNG holds"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("holds " + std::to_string(fit)), std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(tools::LayOutSheet(fit * 3, 3, 4096))
        << "three columns hold three times as many";
}

} // namespace

namespace {

// A FIFO or a device renamed over the thumbnail's OUT while the picture is being made:
// it stays where it is, never replaced (the run fails instead) and never opened.
TEST_F(PngTool, AFifoOrDeviceSwappedInForTheThumbnailsOutIsLeftAlone) {
    Write("D.C91", Stripes());
    const struct {
        const char* what;
        mode_t kind;
    } rows[] = {{"a FIFO", S_IFIFO}, {"a device", S_IFCHR}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path node = dir_ / "node.tmp", out = dir_ / "o.png";
        int kept = 0, refused = 0, opened = 0;
        for (int i = 0; i < 60; ++i) {
            fs::remove(node);
            if (::mknod(node.c_str(), row.kind | 0666, row.kind == S_IFCHR ? makedev(1, 3) : 0) !=
                0)
                GTEST_SKIP() << "cannot make " << row.what << " here: " << std::strerror(errno);
            // Any open of the node, for reading or writing, is seen.
            const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, node.c_str(), IN_OPEN), 0);
            WriteText("o.png", ""); // as a file manager hands it over
            std::thread swapper([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(250 * (i % 40)));
                ::rename(node.c_str(), out.c_str());
            });
            const ToolRun r = Tool("--size 32 D.C91 o.png", "timeout -s KILL 5 ");
            swapper.join();
            struct stat st{};
            ASSERT_EQ(::lstat(out.c_str(), &st), 0);
            kept += (st.st_mode & S_IFMT) == row.kind;
            refused += r.code == 1;
            ASSERT_NE(r.code, 128 + SIGKILL) << "a try waited on it";
            char events[4096];
            opened += ::read(watch, events, sizeof events) > 0;
            ::close(watch);
            fs::remove(out);
        }
        EXPECT_EQ(kept, 60) << "the picture was put over it";
        EXPECT_EQ(opened, 0) << "it was opened";
        EXPECT_GT(refused, 0) << "no try met it while the picture was made";
    }
}

// A picture put over an old file takes its read and write bits only: never set-user-ID,
// set-group-ID, sticky or execute.
TEST_F(PngTool, APictureReplacingAFileGetsAPicturesPermissions) {
    Write("D.C91", Stripes());
    const struct {
        const char* args;
        const char* out;
    } rows[] = {{"--size 32 D.C91 t.png", "t.png"},
                {"-f D.C91", "D.C91.png"},
                {"-f --sheet s.png D.C91", "s.png"}};
    for (const auto& row : rows) {
        WriteText(row.out, "old");
        ASSERT_EQ(::chmod((dir_ / row.out).c_str(), 06775), 0);
        const ToolRun r = Tool(row.args);
        ASSERT_EQ(r.code, 0) << row.args << ": " << r.err;
        struct stat st{};
        ASSERT_EQ(::stat((dir_ / row.out).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0664u) << row.args;
        EXPECT_NE(Slurp(dir_ / row.out), "old") << row.args;
    }
}

// A libdeflate that cannot be loaded (a broken copy found first here) fails each
// picture it would make with one line and status 1, in every form: never an abort.
TEST_F(PngTool, ACompressorThatCannotBeLoadedIsOneLineAndStatusOne) {
    Write("D.C91", Stripes());
    Write("E.C91", Stripes());
    fs::create_directories(dir_ / "broken");
    WriteText("broken/libdeflate.so.0", "not a library");
    const std::string prefix = "LD_LIBRARY_PATH='" + (dir_ / "broken").string() + "' ";
    const struct {
        const char* args;
        int lines;
    } rows[] = {{"D.C91", 1},
                {"-o out D.C91", 1},
                {"--raw D.C91", 1},
                {"--size 32 D.C91 t.png", 1},
                {"-j 2 D.C91 E.C91", 2}};
    for (const auto& row : rows) {
        const ToolRun r = Tool(std::string("-f ") + row.args, prefix);
        EXPECT_EQ(r.code, 1) << row.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), row.lines)
            << row.args << ": " << r.err;
        EXPECT_NE(r.err.find(": PNG: cannot load libdeflate.so.0\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace tooltest
