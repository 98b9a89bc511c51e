// curveview-png over an archive: folders and trees as operands, kept below -o; names
// from a file; many drawings at once with the output of one at a time; the catalogue.
#include "png_tool.h"
#include "sanitizer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace tooltest {
namespace {

// Every file below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).string());
    return files;
}

// A drawing of its own for each n: every picture differs from the others.
std::vector<std::uint8_t> Numbered(int n) {
    return Image(16 + n % 50, 2 + n % 7, drawing::RowFamily::FourPlane,
                 [n](int x, int y) { return static_cast<std::uint8_t>((x + y + n) % 16); });
}

class Archive : public PngTool {
  protected:
    // tree/: one name in many folders, a long name, a dot-file and a dot-folder, a file
    // not named as a drawing, and a name-list.
    void MakeTree() {
        int n = 0;
        for (const char* folder : {"1987/classe01", "1987/classe02", "1988/classe01", "1988"}) {
            fs::create_directories(dir_ / "tree" / folder);
            for (const char* name : {"ELLISSE.C91", "CUBICA.B91"})
                Write(std::string("tree/") + folder + "/" + name, Numbered(n++));
        }
        Write("tree/ellisse grande.c91", Numbered(n++));
        Write("tree/.nascosto.C91", Numbered(n++));
        fs::create_directories(dir_ / "tree/.cestino");
        Write("tree/.cestino/VECCHIO.C91", Numbered(n++));
        WriteText("tree/note.txt", "not a drawing");
        WriteText("tree/1988/SERIE.FIL", "CUBICA.B91\r\n");
    }
};

TEST_F(Archive, ATreeIsKeptBelowTheOutputFolderEachPictureAsItsFileAloneGivesIt) {
    MakeTree();
    const ToolRun r = Tool("-r -o OUT/nuovo tree");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::set<std::string> made = FilesBelow(dir_ / "OUT/nuovo");
    const std::set<std::string> wanted = {
        "ellisse grande.c91.png",        "1987/classe01/CUBICA.B91.png",
        "1987/classe01/ELLISSE.C91.png", "1987/classe02/CUBICA.B91.png",
        "1987/classe02/ELLISSE.C91.png", "1988/CUBICA.B91.png",
        "1988/ELLISSE.C91.png",          "1988/classe01/CUBICA.B91.png",
        "1988/classe01/ELLISSE.C91.png",
    };
    EXPECT_EQ(made, wanted);
    for (const std::string& picture : wanted) {
        const std::string drawing = picture.substr(0, picture.size() - 4);
        fs::remove_all(dir_ / "one");
        const ToolRun alone = Tool("-o one 'tree/" + drawing + "'");
        ASSERT_EQ(alone.code, 0) << alone.err;
        EXPECT_EQ(Slurp(dir_ / "one" / fs::path(picture).filename()),
                  Slurp(dir_ / "OUT/nuovo" / picture))
            << picture;
    }
    // Without -r a folder stands for its own drawings only.
    ASSERT_EQ(Tool("-o flat tree").code, 0);
    EXPECT_EQ(FilesBelow(dir_ / "flat"), std::set<std::string>{"ellisse grande.c91.png"});
}

// Two inputs for one picture: the first makes it, the second is one line; the rest
// goes on. So does a link back to a folder above.
TEST_F(Archive, NoTwoInputsWriteOnePictureAndABadFolderIsOneLine) {
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b/giro");
    Write("a/X.C91", Numbered(1));
    Write("b/X.C91", Numbered(2));
    Write("b/Y.C91", Numbered(3));
    fs::create_directory_symlink("..", dir_ / "b/giro/su");
    ToolRun r = Tool("-o out a/X.C91 b/X.C91 -r b");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "curveview-png: b/X.C91: its picture X.C91.png is that of a/X.C91: left out\n"
                     "curveview-png: b/X.C91: its picture X.C91.png is that of a/X.C91: left out\n"
                     "curveview-png: b/giro/su: a link back to a folder above it: left out\n");
    EXPECT_EQ(Slurp(dir_ / "out/X.C91.png"),
              (Tool("-f -o one a/X.C91"), Slurp(dir_ / "one/X.C91.png")));
    EXPECT_TRUE(fs::exists(dir_ / "out/Y.C91.png"));
}

TEST_F(Archive, AFolderThatCannotBeReadIsOneLine) {
    // Root reads every folder: it runs without the capabilities that let it.
    std::string prefix;
    if (::geteuid() == 0) {
        if (std::system("setpriv --bounding-set=-dac_override,-dac_read_search true 2>/dev/null") !=
            0)
            GTEST_SKIP() << "as root, and setpriv cannot drop the capability to read every folder";
        prefix = "setpriv --bounding-set=-dac_override,-dac_read_search ";
    }
    fs::create_directories(dir_ / "c/chiusa");
    Write("c/Z.C91", Numbered(4));
    Write("c/chiusa/W.C91", Numbered(5));
    ::chmod((dir_ / "c/chiusa").c_str(), 0);
    const ToolRun r = Tool("-r -o out c", prefix);
    ::chmod((dir_ / "c/chiusa").c_str(), 0700);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "curveview-png: c/chiusa: cannot read the folder: Permission denied\n");
    EXPECT_EQ(FilesBelow(dir_ / "out"), std::set<std::string>{"Z.C91.png"});
}

// A list of any length, from a file or standard input, by lines or NULs, makes one
// sheet: the sheet of the same names given as arguments.
TEST_F(Archive, NamesFromAFileMakeOneSheet) {
    std::string lines, nuls, args;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "D" + std::to_string(i) + ".C91";
        Write(name, Numbered(i));
        lines += name + "\n";
        nuls += name + '\0';
        args += " " + name;
    }
    WriteText("names.txt", lines);
    WriteText("names.nul", nuls);
    ASSERT_EQ(Tool("--sheet given.png" + args).code, 0);
    const std::string given = Slurp(dir_ / "given.png");
    for (const char* form : {"--files-from names.txt", "--files-from - <names.txt",
                             "--files-from=names.nul -0", "-0 --files-from - <names.nul"}) {
        fs::remove(dir_ / "listed.png");
        const ToolRun r = Tool(std::string("--sheet listed.png ") + form);
        ASSERT_EQ(r.code, 0) << form << ": " << r.err;
        EXPECT_TRUE(Slurp(dir_ / "listed.png") == given) << form;
    }
    // The names of a file and of the command line together, the command line's first.
    const ToolRun both = Tool("--info D299.C91 --files-from names.txt");
    EXPECT_EQ(std::count(both.out.begin(), both.out.end(), '\n'), 301);
    EXPECT_EQ(both.out.rfind("D299.C91: ", 0), 0u);
    EXPECT_EQ(Tool("--files-from none.txt").code, 1);
    // Endless input is one line, in little memory: it was kept whole until memory ran out.
    // (AddressSanitizer's own mappings need more address space than the limit leaves.)
    const char* const limit = kAddressSanitizer ? "timeout 60 " : "ulimit -v 200000; timeout 60 ";
    const ToolRun endless = Tool("--info --files-from /dev/zero", limit);
    EXPECT_EQ(endless.code, 1);
    EXPECT_NE(endless.err.find("/dev/zero: a name of 4096 bytes or more"), std::string::npos)
        << endless.err;
}

// A list of any length read from a pipe takes the memory of a short one: the names are
// taken as the work goes, not held (they were, some 300 bytes a drawing).
TEST_F(Archive, AListTenTimesLongerTakesNoMoreMemory) {
    if (kAddressSanitizer)
        GTEST_SKIP()
            << "AddressSanitizer keeps what is freed in quarantine: its peak grows with the work";
    Write("D.C91", Numbered(1));
    long peak[2] = {};
    const int counts[2] = {20000, 200000};
    for (int i = 0; i < 2; ++i) {
        // One good record and one bad each time round, from a pipe, on three workers.
        const std::string prefix = "yes 'D.C91\nMISSING.C91' | head -n " +
                                   std::to_string(counts[i]) + " | /usr/bin/time -f %M -o rss.txt ";
        const ToolRun r = Tool("--info -j 3 --files-from -", prefix);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), counts[i] / 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), counts[i] / 2);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
                  "D.C91: 17 x 3, four planes, needs 40 bytes, has 40\n");
        // Its last line (a failed run's status comes first).
        std::string rss = Slurp(dir_ / "rss.txt");
        rss.erase(rss.find_last_not_of('\n') + 1);
        peak[i] = std::stol(rss.substr(rss.rfind('\n') + 1));
    }
    // 180,000 names more; held, they came to some 50 MB.
    EXPECT_LT(peak[1], peak[0] + 4096) << "peak KB: " << peak[0] << " then " << peak[1];
}

// Many at a time: the same pictures, the same messages in the same order and the
// same status as one at a time, for exports and for --info.
TEST_F(Archive, ManyAtATimeGiveWhatOneAtATimeGives) {
    std::string names;
    for (int i = 0; i < 120; ++i) {
        const std::string name = "D" + std::to_string(i) + (i % 17 == 5 ? ".C97" : ".C91");
        if (i % 23 == 7)
            WriteText(name, "x");
        else
            Write(name, Numbered(i));
        names += " " + name;
    }
    names += " MISSING.C91";
    // A tree among them, whose walk has lines of its own in their places: a link back
    // up, and a second input for one picture.
    fs::create_directories(dir_ / "t/a");
    fs::create_directories(dir_ / "t/b");
    for (int i = 0; i < 40; ++i) {
        Write("t/a/E" + std::to_string(i) + ".C91", Numbered(200 + i));
        Write("t/b/F" + std::to_string(i) + ".C91", Numbered(300 + i));
    }
    Write("t/a/D6.C91", Numbered(400));
    fs::create_directory_symlink("..", dir_ / "t/b/su");
    names += " -r t t/a/D6.C91";
    for (const char* form :
         {"-o out%d", "--info", "--info --format=csv", "--info --format=jsonl"}) {
        ToolRun first;
        for (int jobs : {1, 3, 8}) {
            char args[64];
            std::snprintf(args, sizeof args, form, jobs);
            const ToolRun r = Tool(std::string(args) + " -j " + std::to_string(jobs) + names);
            EXPECT_EQ(r.code, 1) << args;
            if (jobs == 1) {
                first = r;
                EXPECT_NE(r.out + r.err, "");
                // In its place: after the files given before the tree.
                const std::size_t link =
                    r.err.find("curveview-png: t/b/su: a link back to a folder above it");
                EXPECT_NE(link, std::string::npos) << r.err;
                if (r.err.find("MISSING.C91") != std::string::npos) {
                    EXPECT_LT(r.err.find("MISSING.C91"), link) << r.err;
                }
                if (args[1] == 'o') {
                    EXPECT_NE(r.err.find("curveview-png: t/a/D6.C91: its picture D6.C91.png is "
                                         "that of D6.C91: left out\n"),
                              std::string::npos);
                }
                continue;
            }
            EXPECT_EQ(r.out, first.out) << args << " -j " << jobs;
            EXPECT_EQ(r.err, first.err) << args << " -j " << jobs;
        }
    }
    const std::set<std::string> one = FilesBelow(dir_ / "out1");
    EXPECT_EQ(one.size(), 120u - 6 - 6 + 81) << "the bad modes and the short files make none";
    EXPECT_TRUE(one.count("a/D6.C91.png") && one.count("b/F39.C91.png"));
    for (const std::string& f : one)
        for (const char* other : {"out3", "out8"})
            EXPECT_TRUE(Slurp(dir_ / "out1" / f) == Slurp(dir_ / other / f)) << other << "/" << f;
}

// The catalogue, read by Python's csv and json modules: one record a file, the bad
// ones among them, the fields each file's own; RFC 4180 quoting round-trips a name.
TEST_F(Archive, TheCatalogueReadsBackInPythonWithEachFilesFields) {
    Write("STRIPES.C91", Stripes());
    Write("a,\"b\".C91", Stripes());
    auto shortOne = Stripes();
    shortOne.pop_back();
    Write("SHORT.C91", shortOne);
    Write("ellisse grande.c92",
          Image(8, 3, drawing::RowFamily::FourPlane, [](int, int) { return 1; }));
    const std::string files =
        "STRIPES.C91 'a,\"b\".C91' SHORT.C91 MISSING.C91 'ellisse grande.c92'";
    const ToolRun csv = Tool("--info --format=csv " + files);
    EXPECT_EQ(csv.code, 1) << "bad records make the status 1";
    EXPECT_EQ(csv.err, "") << "a bad file is a record, not a message";
    WriteText("got.csv", csv.out);
    const ToolRun jsonl = Tool("--info --format jsonl " + files);
    EXPECT_EQ(jsonl.code, 1);
    WriteText("got.jsonl", jsonl.out);
    const std::string check = R"PY(
import csv, json, sys
want = [
  ["STRIPES.C91", "STRIPES.C91", "four planes", "9", "VGA", "1", "16", "2", "640", "350", "20", "ok", ""],
  ['a,"b".C91', 'A__B_~1.C91', "four planes", "9", "VGA", "1", "16", "2", "640", "350", "20", "ok", ""],
  ["SHORT.C91", "SHORT.C91", "four planes", "9", "VGA", "1", "16", "2", "640", "350", "19", "bad",
   "shorter than its header needs (19 of 20 bytes)"],
  ["MISSING.C91", "MISSING.C91", "", "9", "VGA", "1", "", "", "", "", "", "bad", "no such file"],
  ["ellisse grande.c92", "ELLISS~1.C92", "four planes", "9", "VGA", "2", "8", "3", "640", "480",
   str(4 + 4 * 3), "ok", ""],
]
header = ["path", "dos_name", "family", "driver", "adapter", "mode", "width", "height",
          "screen_width", "screen_height", "bytes", "status", "reason"]
with open("got.csv", newline="") as f:
    rows = list(csv.reader(f, strict=True))
if rows[0] != header: sys.exit("header %r" % rows[0])
for got, w in zip(rows[1:], want):
    if got != w: sys.exit("csv %r, not %r" % (got, w))
if len(rows) != len(want) + 1: sys.exit("%d csv rows" % len(rows))
with open("got.jsonl") as f:
    records = [json.loads(line) for line in f]
if len(records) != len(want): sys.exit("%d json records" % len(records))
for got, w in zip(records, want):
    if list(got) != header: sys.exit("json keys %r" % list(got))
    shown = ["" if v is None else str(v) for v in got.values()]
    if shown != w: sys.exit("json %r, not %r" % (shown, w))
)PY";
    WriteText("check.py", check);
    const int status =
        std::system(("cd '" + dir_.string() + "' && python3 check.py 2>check.err").c_str());
    EXPECT_EQ(status, 0) << Slurp(dir_ / "check.err") << "\n" << csv.out << jsonl.out;
    // The text form stays the default, the bad ones on standard error.
    const ToolRun text = Tool("--info STRIPES.C91 MISSING.C91");
    EXPECT_EQ(text.out, "STRIPES.C91: 16 x 2, four planes, needs 20 bytes, has 20\n");
    EXPECT_EQ(text.err, "curveview-png: MISSING.C91: no such file\n");
}

} // namespace
} // namespace tooltest
