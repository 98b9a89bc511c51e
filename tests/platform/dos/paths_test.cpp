#include "platform/dos/paths.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <map>

namespace {

// Stem and extension are matched separately, without regard to case, and a name without a dot has
// an empty extension.
TEST(DosPattern, MatchesAsTheDirectorySearchDoes) {
    struct Row {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // In "*.C9?" against "A.C9" the "*" takes "A", C and 9 match, and "?" stands at the end and
    // matches nothing. "?A" against "A" fails because there the "?" is not at the end and must
    // take a character. "*A.C" matches "B.C" since whatever follows "*" in the same part is
    // ignored.
    const Row rows[] = {
        // The listing patterns: "?" also matches nothing at the extension's end.
        {"*.C9?", "A.C9", true},
        {"*.C9?", "A.C92", true},
        {"*.C9?", "A.C923", false},
        {"*.C9?", "A.C8", false},
        {"*.C9?", "A.B92", false},
        {"*.C9?", "A", false},
        {"*.fil", "X.FIL", true},
        {"*.FIL", "x.fil", true},
        {"*.fil", "X.FI", false},
        {"*.fil", "X.FILE", false},
        // A plain name: the viewer's existence test.
        {"ELLISSE.C92", "ellisse.c92", true},
        {"ELLISSE.C92", "ELLISSE.C93", false},
        {"ELLISSE.C92", "ELLISSE1.C92", false},
        {"ELLISSE12.C92", "ELLISSE1.C92", false},
        // "?" is one character, or none only at a part's end.
        {"??", "A", true},
        {"??", "ABC", false},
        {"?A", "A", false},
        {"A?B", "AB", false},
        {"A?C", "ABC", true},
        {"*.?", "A", true},
        // "*" is the rest of its part, not of the whole name.
        {"A*B.C", "AXYZ.C", true},
        {"A*", "BA", false},
        {"*", "ABC", true},
        {"*", "ABC.D", false},
        {"*.*", "ABC", true},
        {"*.*", "ABC.D", true},
        {"*A.C", "B.C", true},
        // No extension in the pattern: only names without one.
        {"ABC", "ABC.D", false},
        {"ABC.", "ABC", true},
        {"ABC", "ABCD", false},
        {"ABCD", "ABC", false},
        {"", "A", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(dos::MatchesDosPattern(r.pattern, r.name), r.matches)
            << "pattern \"" << r.pattern << "\" name \"" << r.name << "\"";
}

// A stem of one to eight characters, then at most one dot, which must be followed by one to three
// more. Lower case is accepted, as case is not what decides.
TEST(DosName, OnlyNamesDosCouldHoldAreSeen) {
    const char* held[] = {"A",     "ABCDEFGH", "ABCDEFGH.IJK", "a.c92",   "!#$%&'()",
                          "X.-@^", "_`{}~.X",  "123",          "ell.C92", "A.B"};
    for (const char* name : held)
        EXPECT_TRUE(dos::IsDosName(name)) << '"' << name << '"';
    // These are std::string and not plain pointers because of the last one: "A\0B" has to keep its
    // length of 3, or it would be cut to "A", a name DOS could hold.
    const std::string notHeld[] = {
        "",         ".",     "..",       ".hidden",      ".A.C92", "ABCDEFGHI",
        "A.BCDE",   "A.",    "A.B.C",    "A B",          " A",     "A\tB",
        "A\x01.C9", "A\x7F", "\xE0.C92", "\xC3\xA0.C92", "A+B",    "A,B",
        "A[B",      "A=B",   "A;B",      "A*",           "A?",     "A/B",
        "A\\B",     "A:B",   "A\"B",     "A<B",          "A|B",    std::string("A\0B", 3)};
    for (const auto& name : notHeld)
        EXPECT_FALSE(dos::IsDosName(name)) << '"' << name << '"';
}

TEST(DosError, LinuxFailuresMapToDosErrorNumbers) {
    struct Row {
        int linuxError;
        int dosError;
    };
    // Several Linux errors share one DOS number, so the mapping cannot be turned round: 5 may come
    // from EACCES, EPERM, EISDIR or EROFS.
    const Row rows[] = {
        {ENOENT, 2},      {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},       {EMFILE, 4},
        {ENFILE, 4},      {EACCES, 5},  {EPERM, 5},        {EISDIR, 5},      {EROFS, 5},
        {EIO, 152},       {ENXIO, 152}, {ENODEV, 152},     {ENOMEDIUM, 152}, {ESTALE, 152},
        {ETIMEDOUT, 152}, {ENOMEM, 8},
    };
    for (const auto& r : rows)
        EXPECT_EQ(dos::DosErrorOf(r.linuxError), r.dosError) << "errno " << r.linuxError;
    // Zero stays zero, so a result can be mapped without first asking whether there was a failure.
    EXPECT_EQ(dos::DosErrorOf(0), 0);
    // A missing folder of a path is "path not found", other failures stay as they are.
    EXPECT_EQ(dos::DosFolderErrorOf(ENOENT), 3);
    // Only ENOENT differs from DosErrorOf: 2 for a file, 3 for a folder.
    EXPECT_EQ(dos::DosFolderErrorOf(EACCES), 5);
    EXPECT_EQ(dos::DosFolderErrorOf(EIO), 152);
}

TEST(DosAlias, NamesDosCouldNotHoldGetShortAliases) {
    struct Row {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> dos; // dos[i] for names[i], "" for a name not seen
    };
    const Row rows[] = {
        {"names DOS could hold stay themselves, upper-cased",
         {"ell.c92", "PARAB.C31", "x"},
         {"ELL.C92", "PARAB.C31", "X"}},
        {"long names, blanks, a name without an extension",
         {"ellisse grande.C92", "My drawings", "Documents"},
         {"ELLISS~1.C92", "MYDRAW~1", "DOCUME~1"}},
        {"the same stem: numbered in the byte order of the Linux names",
         {"ellisse piccola.c92", "ellisse grande.c92", "Ellisse media.c92"},
         {"ELLISS~3.C92", "ELLISS~2.C92", "ELLISS~1.C92"}},
        {"names that differ only in case both get aliases",
         {"ell.c92", "ELL.C92", "Abc", "ABC", "abc", "Other.c92"},
         {"ELL~2.C92", "ELL~1.C92", "ABC~2", "ABC~1", "ABC~3", "OTHER.C92"}},
        {"extension cut to three, dots in the stem dropped, the last dot splits",
         {"x.c921", "a.b.c", "abc.", "v1.2.final.c92"},
         {"X~1.C92", "AB~1.C", "ABC~1", "V12FIN~1.C92"}},
        {"other characters as _, a UTF-8 character once, control bytes too",
         {"caff\xc3\xa8.c92", "\xe9T.C92", "E\x1b[2J.C92", "a+b=c.fil", "\xe2\x82\xac"},
         {"CAFF_~1.C92", "_T~1.C92", "E__2J~1.C92", "A_B_C~1.FIL", "_~1"}},
        {"a stem of nothing but blanks, an extension of blanks",
         {" .c92", "a.   "},
         {"~1.C92", "A~1"}},
        {"a name DOS could hold is taken before any alias",
         {"ellisse grande.c92", "ELLISS~1.C92", "ELLISS~2.C92"},
         {"ELLISS~3.C92", "ELLISS~1.C92", "ELLISS~2.C92"}},
        {"past ~9 the stem gives up one more character",
         {"abcdefgh1", "abcdefgh2", "abcdefgh3", "abcdefgh4", "abcdefgh5", "abcdefgh6", "abcdefgh7",
          "abcdefgh8", "abcdefgh9", "abcdefgh10", "abcdefgh11"},
         // In byte order abcdefgh10 and abcdefgh11 come right after abcdefgh1.
         {"ABCDEF~1", "ABCDEF~4", "ABCDEF~5", "ABCDEF~6", "ABCDEF~7", "ABCDEF~8", "ABCDEF~9",
          "ABCDE~10", "ABCDE~11", "ABCDEF~2", "ABCDEF~3"}},
        {"dot-files, . and .. are not seen", {".", "..", ".hidden", ".A.C92"}, {"", "", "", ""}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(dos::DosNamesOf(r.names), r.dos) << r.what;
        // Another order of the same names gives the same aliases.
        std::vector<std::string> names(r.names.rbegin(), r.names.rend());
        std::vector<std::string> dos(r.dos.rbegin(), r.dos.rend());
        EXPECT_EQ(dos::DosNamesOf(names), dos) << r.what << ", reversed";
        for (const auto& d : r.dos)
            EXPECT_TRUE(d.empty() || dos::IsDosName(d)) << d;
    }
}

TEST(DosAlias, ASearchKeepsOnlyTheNamesThatCanDecideItsMatches) {
    struct Row {
        std::vector<std::string> patterns;
        const char* name;
        bool kept;
    };
    const Row rows[] = {
        // The listing's patterns: the names whose DOS extension matches, whatever else.
        {{"*.C9?", "*.C1?"}, "ell.c92", true},
        {{"*.C9?", "*.C1?"}, "ellisse grande.c921", true},
        {{"*.C9?", "*.C1?"}, "A.C1", true},
        {{"*.C9?", "*.C1?"}, "FOLDER.C92", true},
        {{"*.C9?", "*.C1?"}, "a.b92", false},
        {{"*.C9?", "*.C1?"}, "readme", false},
        {{"*.C9?", "*.C1?"}, ".h.c92", false},
        {{"*.fil"}, "Lista lunga.FIL", true},
        {{"*.fil"}, "x.fi", false},
        // A name looked for that no alias can be: only its own spellings.
        {{"ELLISSE.C92"}, "ellisse.c92", true},
        {{"ELLISSE.C92"}, "ELLISSE.C92", true},
        {{"ELLISSE.C92"}, "ELLISSE1.C92", false},
        {{"ELLISSE.C92"}, "ellisse grande.c92", false},
        // An alias looked for: every name of its extension.
        {{"ELLISS~1.C92"}, "ellisse grande.c92", true},
        {{"ELLISS~1.C92"}, "zz.c92", true},
        {{"ELLISS~1.C92"}, "zz.c93", false},
        {{"MYDRAW~1"}, "My drawings", true},
        {{"MYDRAW~1"}, "x.c92", false},
        {{}, "ell.c92", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(dos::NameSieve(r.patterns).Keeps(r.name), r.kept)
            << r.name << " for " << r.patterns.size() << " patterns";
    // What a sieve keeps decides the DOS names of what it keeps as the whole folder does.
    const std::vector<std::string> folder = {"ellisse grande.c92",
                                             "ELLISS~1.C92",
                                             "ellisse.c92",
                                             "ELLISSE.C92",
                                             "x.c921",
                                             "X~1.C92",
                                             "readme",
                                             "Readme",
                                             "a.b92",
                                             "ellisse grande.b92"};
    const auto all = dos::DosNamesOf(folder);
    const dos::NameSieve sieve({"*.C9?"});
    std::vector<std::string> kept, keptDos;
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (sieve.Keeps(folder[i])) {
            kept.push_back(folder[i]);
            keptDos.push_back(all[i]);
        }
    EXPECT_EQ(kept.size(), 6u);
    EXPECT_EQ(dos::DosNamesOf(kept), keptDos);
}

// One sieve over a whole folder gives each name the answer a fresh sieve gives it alone,
// however many kinds of extension the folder holds (more than it keeps answers for), in
// any order and again: it keeps each kind's answer, and must never mix two kinds up.
TEST(DosAlias, ASieveAnswersEveryNameOfAFolderAsForItAlone) {
    std::vector<std::string> names;
    const char* const tails[] = {"c92",        "C92",  "c9",      "C9 2",     " c92",        "c92 ",
                                 "c9\xc3\xa9", "C921", "c9_",     "C.92",     "c1",          "C1",
                                 "",           "c",    "c9x1234", "c9x12345", "c9x123456789"};
    for (const char* t : tails)
        names.push_back(std::string("a.") + t);
    for (int i = 0; i < 150; ++i) // many kinds beyond those: C00 to C99, Cx0..., B..
        names.push_back("n" + std::to_string(i) + "." + static_cast<char>("CcB"[i % 3]) +
                        std::to_string(i % 100));
    names.push_back("plain");
    for (const std::vector<std::string>& patterns :
         {std::vector<std::string>{"*.C9?", "*.C1?"}, {"*.C??", "ELLISSE.C92"}, {"*.*"}}) {
        const dos::NameSieve sieve(patterns);
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t k = 0; k < names.size(); ++k) {
                const std::string& name = names[pass == 0 ? k : names.size() - 1 - k];
                EXPECT_EQ(sieve.Keeps(name), dos::NameSieve(patterns).Keeps(name))
                    << name << " for " << patterns.front() << ", pass " << pass;
            }
    }
}

// A made-up tree: a folder prefix and its names; folders not in it do not exist,
// and a name of a file given as a folder is "not a folder".
class FakeTree {
  public:
    // Keys are Linux prefixes that end in "/", with "" for the current folder, because the mapping
    // builds its path by adding one component and a "/" at a time.
    std::map<std::string, std::vector<std::string>> folders;
    // A Linux error number by folder. It is looked at before `folders`, so a folder can be made to
    // fail without taking its names away.
    std::map<std::string, int> failures;
    // The folders listed, in the order asked for, repeats included. Tests for an exact spelling
    // are not recorded.
    std::vector<std::string> listed;

    // Both callbacks hold `this`, so the tree must outlive the access made from it and must not be
    // moved meanwhile. Changes to the tree show in an access made earlier.
    dos::FolderAccess Access() {
        return {[this](const std::string& folder, const dos::NameSieve& keep) {
                    listed.push_back(folder);
                    dos::FolderListing out;
                    if (auto f = failures.find(folder); f != failures.end()) {
                        out.error = f->second;
                    } else if (auto it = folders.find(folder); it != folders.end()) {
                        for (const auto& name : it->second)
                            if (keep.Keeps(name)) out.Add(name, 0);
                    } else {
                        out.error = ENOENT;
                    }
                    return out;
                },
                [this](const std::string& folder, const std::string& name) {
                    // This callback can only say yes or no, so a folder set to fail answers no,
                    // and its error number has to come out through the listing.
                    if (failures.count(folder)) return false;
                    const auto it = folders.find(folder);
                    return it != folders.end() && std::find(it->second.begin(), it->second.end(),
                                                            name) != it->second.end();
                }};
    }
};

FakeTree SampleTree() {
    FakeTree t;
    t.folders[""] = {"dis", "local.fil", "Mixed"};
    t.folders["/"] = {"dis", "Dis2", "tmp", "my dis", "drawings2024", ".dis"};
    t.folders["/dis/"] = {"ELL.C92", "sub",    "Abc",    "ABC",
                          "abc",     "zz.C92", "ZZ.c92", "ellisse grande.c92"};
    t.folders["/dis/sub/"] = {"iperb.b21"};
    t.folders["/Dis2/"] = {"a.fil"};
    t.folders["dis/"] = {"rel.c92"};
    t.folders["./"] = t.folders[""];
    t.folders["/dis/../"] = t.folders["/"];
    t.folders["/my dis/"] = {"a.fil"};
    t.folders["/drawings2024/"] = {"a.fil"};
    t.folders["/.dis/"] = {"a.fil"};
    t.failures["/dis/ELL.C92/"] = ENOTDIR;
    return t;
}

TEST(DosPath, FoldersMapComponentByComponent) {
    struct Row {
        const char* dos;
        int error;
        const char* linux;
    };
    // For "C:\DIS\..\DIS2\" DIS is found in "/" as "dis", ".." is added unread, and DIS2 is then
    // looked up in "/dis/../", which gives "/dis/../Dis2/". "MY DIS" exists on disk but holds a
    // blank, so only MYDIS~1 reaches it. "D*" is not expanded as a pattern. After an error the
    // path is empty.
    const Row rows[] = {
        // The drive is dropped; a leading separator is the root.
        {"C:\\DIS\\", 0, "/dis/"},
        {"c:\\dis", 0, "/dis/"},
        {"\\DIS\\", 0, "/dis/"},
        // Both separators, mixed, doubled.
        {"C:/Dis/SUB/", 0, "/dis/sub/"},
        {"C:\\DIS/sub\\", 0, "/dis/sub/"},
        {"C:\\\\DIS\\\\", 0, "/dis/"},
        // Without a leading separator: under the current folder.
        {"A:DIS\\", 0, "dis/"},
        {"DIS\\", 0, "dis/"},
        {"A:", 0, ""},
        {"", 0, ""},
        {"MIXED\\", 0, "Mixed/"},
        // "." and ".." are kept as they stand.
        {".\\DIS\\", 0, "./dis/"},
        {"..\\", 0, "../"},
        {"C:\\DIS\\..\\DIS2\\", 0, "/dis/../Dis2/"},
        // Names DOS could not hold are reached by their aliases.
        {"C:\\MYDIS~1\\", 0, "/my dis/"},
        {"c:\\drawin~1\\", 0, "/drawings2024/"},
        {"C:\\DIS\\..\\MYDIS~1\\", 0, "/dis/../my dis/"},
        // A missing folder, a name only by its Linux spelling, a dot-folder, a file as a
        // folder: path not found.
        {"C:\\NOPE\\", 3, ""},
        {"C:\\DIS\\NOPE\\SUB\\", 3, ""},
        {"C:\\MY DIS\\", 3, ""},
        {"C:\\DRAWINGS2024\\", 3, ""},
        {"C:\\MYDIS~2\\", 3, ""},
        {"C:\\.DIS\\", 3, ""},
        {"C:\\DIS\\ELL.C92\\SUB\\", 3, ""},
        {"C:\\D*\\", 3, ""},
    };
    for (const auto& r : rows) {
        auto tree = SampleTree();
        const auto mapped = dos::MapDosFolder(r.dos, tree.Access());
        EXPECT_EQ(mapped.error, r.error) << r.dos;
        EXPECT_EQ(mapped.path, r.linux) << r.dos;
    }
}

TEST(DosPath, FilesMapWithTheExactSpellingFirst) {
    struct Row {
        const char* dos;
        int error;
        const char* linux;
    };
    // In byte order the three spellings are ABC, Abc and abc, so they are ABC~1, ABC~2 and ABC~3;
    // "aBC" is none of them and gives 2. An empty last part, as in "C:\DIS\", is a missing file
    // and not the folder. ".." maps without an error: refusing what is not an ordinary file is
    // left to the open.
    const Row rows[] = {
        {"C:\\DIS\\ell.c92", 0, "/dis/ELL.C92"},
        {"C:\\DIS\\SUB\\IPERB.B21", 0, "/dis/sub/iperb.b21"},
        {"A:local.FIL", 0, "local.fil"},
        {"DIS\\REL.C92", 0, "dis/rel.c92"},
        // Several spellings: the exact one wins; another one finds none of them, they
        // are seen by aliases numbered in byte order.
        {"C:\\DIS\\abc", 0, "/dis/abc"},
        {"C:\\DIS\\Abc", 0, "/dis/Abc"},
        {"C:\\DIS\\aBC", 2, ""},
        {"C:\\DIS\\abc~1", 0, "/dis/ABC"},
        {"C:\\DIS\\ABC~3", 0, "/dis/abc"},
        {"C:\\DIS\\zz.C92", 0, "/dis/zz.C92"},
        {"C:\\DIS\\ZZ.C92", 2, ""},
        {"C:\\DIS\\ZZ~1.C92", 0, "/dis/ZZ.c92"},
        {"C:\\DIS\\ELLISS~1.C92", 0, "/dis/ellisse grande.c92"},
        {"C:\\DIS\\ellisse grande.c92", 2, ""},
        // A missing file is 2, a missing folder on its way 3.
        {"C:\\DIS\\NONE.C92", 2, ""},
        {"C:\\DIS\\ELL.C9", 2, ""},
        {"C:\\DIS\\", 2, ""},
        {"C:\\NOPE\\ELL.C92", 3, ""},
        {"C:\\MY DIS\\A.FIL", 3, ""},
        {"C:\\DIS\\*.C92", 2, ""},
        {"..", 0, ".."},
    };
    for (const auto& r : rows) {
        auto tree = SampleTree();
        const auto mapped = dos::MapDosPath(r.dos, tree.Access());
        EXPECT_EQ(mapped.error, r.error) << r.dos;
        EXPECT_EQ(mapped.path, r.linux) << r.dos;
    }
}

TEST(DosPath, AFolderThatCannotBeReadGivesItsOwnError) {
    auto tree = SampleTree();
    // "/" can still be listed, so DIS is found, and the failure comes one step later, when a name
    // is looked for inside it.
    tree.failures["/dis/"] = EACCES;
    EXPECT_EQ(dos::MapDosPath("C:\\DIS\\ELL.C92", tree.Access()).error, 5);
    EXPECT_EQ(dos::MapDosFolder("C:\\DIS\\SUB\\", tree.Access()).error, 5);
    tree.failures["/dis/"] = EIO;
    EXPECT_EQ(dos::MapDosPath("C:\\DIS\\ELL.C92", tree.Access()).error, 152);
}

TEST(DosPath, EachFolderIsListedOncePerComponent) {
    auto tree = SampleTree();
    ASSERT_EQ(dos::MapDosPath("C:\\DIS\\SUB\\IPERB.B21", tree.Access()).error, 0);
    // No component is given in its exact Linux spelling, so each one needs its folder listed, from
    // the root down.
    EXPECT_EQ(tree.listed, (std::vector<std::string>{"/", "/dis/", "/dis/sub/"}));
}

TEST(DosPath, SplitKeepsTheDriveWithTheFolder) {
    struct Row {
        const char* dos;
        const char* folder;
        const char* last;
    };
    // The folder and the last part put together give the input back unchanged. "A:*.fil" is split
    // after the colon, or the drive would end up in the pattern. "1:X" stays whole, as a digit is
    // no drive letter.
    const Row rows[] = {
        {"C:\\DIS\\*.C9?", "C:\\DIS\\", "*.C9?"}, {"A:*.fil", "A:", "*.fil"},
        {"DIS/SUB/X.FIL", "DIS/SUB/", "X.FIL"},   {"X.FIL", "", "X.FIL"},
        {"C:\\DIS\\", "C:\\DIS\\", ""},           {"1:X", "", "1:X"},
    };
    for (const auto& r : rows) {
        const auto parts = dos::SplitDosPath(r.dos);
        EXPECT_EQ(parts.folder, r.folder) << r.dos;
        EXPECT_EQ(parts.last, r.last) << r.dos;
    }
}

} // namespace
