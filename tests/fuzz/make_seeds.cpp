// Writes the seed corpus of the fuzz targets, one folder per target under the folder given:
// encoded images of every row family (through the project's own encoder), name-list texts,
// DOS names, patterns and paths, and terminal key sequences. With a second argument, every
// drawing file in that folder (the sample generator's output) becomes an image seed too.
#include "drawing/image.h"
#include "drawing/names.h"
#include "platform/gfx/adapters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using drawing::RowFamily;

namespace {

int g_count = 0;

void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
    ++g_count;
}

Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A distinct colour per pixel, so that a misplaced pixel shows.
Bytes Image(int w, int h, RowFamily f) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 5 + i / 7);
    return drawing::EncodeImage(pixels, w, h, f);
}

// The put-image target's leading bytes: adapter index, driver, mode, SetGraphMode's mode,
// x, y (16-bit), operation, screen fill.
Bytes Placement(int adapterIndex, int driver, int mode, int x, int y, int op) {
    return {static_cast<std::uint8_t>(adapterIndex), static_cast<std::uint8_t>(driver),
            static_cast<std::uint8_t>(mode),         static_cast<std::uint8_t>(mode),
            static_cast<std::uint8_t>(x & 0xFF),     static_cast<std::uint8_t>(x >> 8 & 0xFF),
            static_cast<std::uint8_t>(y & 0xFF),     static_cast<std::uint8_t>(y >> 8 & 0xFF),
            static_cast<std::uint8_t>(op),           0x5A};
}

int AdapterIndex(int driver) {
    const int adapters[] = {1, 2, 3, 4, 5, 7, 9, 10, -2};
    for (int i = 0; i < 9; ++i)
        if (adapters[i] == driver) return i;
    return 6;
}

// The image seeds stay small, so that the fuzzers spend their time on many inputs: a few
// rows at every width the decoding paths treat apart (single pixels, a byte's worth, the
// vector paths' 64- and 128-pixel blocks and their tails, a whole VGA row).
constexpr std::size_t kSeedBytes = 4096;

void ImageSeeds(const fs::path& root) {
    int n = 0;
    for (const gfx::ModeInfo& m : gfx::Modes()) {
        for (const auto& [w, h] :
             {std::pair{1, 1}, {9, 5}, {33, 17}, {64, 2}, {200, 3}, {640, 2}}) {
            const Bytes image = Image(w, h, m.family);
            const std::string name = "d" + std::to_string(m.driver) + "m" + std::to_string(m.mode) +
                                     "-" + std::to_string(w) + "x" + std::to_string(h);
            Write(root / "image_decoder", name, image);
            // Every other one placed at the bottom, where its last rows fall below the screen.
            const int x = w == 640 ? 0 : n % 40, y = n % 2 ? m.height - h / 2 - 1 : n % 30;
            Write(root / "put_image", name,
                  Cat(Placement(AdapterIndex(m.driver), m.driver, m.mode, x, y, n % 6), image));
            ++n;
            Bytes cut = image; // a buffer one byte short of its last row
            cut.pop_back();
            Write(root / "put_image", name + "-short", Cat(Placement(6, 0, m.mode, 3, 2, 0), cut));
        }
    }
    // A header claiming 65,536 x 65,536 with one whole row of one-bit pixels (and none of the
    // wider families).
    Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF};
    huge.resize(4 + 65536 / 8, 0xA5);
    Write(root / "image_decoder", "huge-header", huge);
    Write(root / "put_image", "huge-header", Cat(Placement(6, 9, 2, 0, 0, 0), huge));
}

// A drawing cut to its first rows, its height field saying so: the real pictures' bytes at
// the seeds' size.
Bytes FirstRows(const Bytes& drawing, RowFamily f) {
    const auto header = drawing::ReadHeader(drawing, f);
    if (!header || header->bytesPerRow == 0 || drawing.size() < 4 + header->bytesPerRow)
        return Bytes(drawing.begin(), drawing.begin() + std::min(drawing.size(), kSeedBytes));
    const std::size_t rows =
        std::max<std::size_t>(1, std::min<std::size_t>({(kSeedBytes - 4) / header->bytesPerRow,
                                                        (drawing.size() - 4) / header->bytesPerRow,
                                                        static_cast<std::size_t>(header->height)}));
    Bytes cut(drawing.begin(),
              drawing.begin() + static_cast<std::ptrdiff_t>(4 + rows * header->bytesPerRow));
    cut[2] = static_cast<std::uint8_t>((rows - 1) & 0xFF);
    cut[3] = static_cast<std::uint8_t>((rows - 1) >> 8);
    return cut;
}

void SampleSeeds(const fs::path& root, const fs::path& samples) {
    for (const auto& entry : fs::directory_iterator(samples)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int driver = drawing::DriverFromName(name), mode = drawing::ModeFromName(name);
        const gfx::ModeInfo* info = gfx::ModeOf(driver, mode);
        const Bytes cut = FirstRows(bytes, info ? info->family : RowFamily::FourPlane);
        Write(root / "image_decoder", "sample-" + name, cut);
        Write(root / "put_image", "sample-" + name,
              Cat(Placement(AdapterIndex(driver), driver, mode, 0, 0, 0), cut));
    }
}

// A name-list seed: its first byte says how many times the rest makes the file (1 + b % 8).
void NameListSeed(const fs::path& dir, const std::string& name, const Bytes& text,
                  std::uint8_t copies = 1) {
    Write(dir, name, Cat({static_cast<std::uint8_t>(copies - 1)}, text));
}

void NameListSeeds(const fs::path& dir) {
    NameListSeed(dir, "three", Text("ELLISSE.C92\r\nPARABOLA.C31\r\nIPERBOLE.C40\r\n"));
    NameListSeed(dir, "no-last-end", Text("ELLISSE.C92\r\nPARABOLA.C31\r\nIPERBOLE.C40"));
    NameListSeed(dir, "empty-last", Text("A.C92\r\nB.C92\r\n\r\n"));
    NameListSeed(dir, "empty", {});
    NameListSeed(dir, "ctrl-z",
                 Text("A.C92\r\nB.C92\r\n\x1a"
                      "C.C92\r\n"));
    NameListSeed(dir, "ctrl-z-first",
                 Text("\x1a"
                      "A.C92\r\n"));
    NameListSeed(dir, "lf-only", Text("A.C92\nB.C92\n"));
    NameListSeed(dir, "long-names", Text("A VERY LONG NAME THAT GOES ON.C92\r\n  SPACED .C92\r"));
    NameListSeed(dir, "aliases", Text("ELLISS~1.C92\r\n..\\MYDRAW~1\\ELL~2.C92\r\nCON.FIL\r\n"));
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "N" + std::to_string(i) + ".C92\r\n";
    NameListSeed(dir, "thousand-lines", Text(many));
    NameListSeed(dir, "one-long-line", Text(std::string(10000, 'X')));
    // Past the longest line a list holds: the text ends inside it (or just after it).
    NameListSeed(dir, "line-past-the-longest", Text(std::string(9000, 'L')), 8);
    NameListSeed(dir, "longest-line", Text(std::string(65535 / 5, 'L')), 5);
    // What an endless or sparse file gives: nothing but zeros, or 8-byte words.
    NameListSeed(dir, "zeros", Bytes(16000, 0), 8);
    // The line end split by the reader's chunk: carriage return last in the chunk.
    std::string split(4095, 'Y');
    split += "\r\nZ.C92\r\n";
    NameListSeed(dir, "cr-at-chunk-end", Text(split));
    Bytes binary(700);
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<std::uint8_t>(i * 37 + 11);
    NameListSeed(dir, "binary", binary);
}

void PathSeeds(const fs::path& dir) {
    auto seed = [](std::string_view s) { return Cat({0, 0}, Text(s)); };
    using namespace std::string_literals;
    Write(dir, "drive-path", seed("C:\\DIS\\ELLISSE.C92\0dis\0DIS\0ellisse.c92\0ELLISSE.C92"s));
    Write(dir, "relative", seed("A:DIS\\x.fil\0Dis\0X.FIL\0x.fil"s));
    Write(dir, "dots", seed("..\\X\\.\\Y.C31\0x\0y.c31"s));
    Write(dir, "pattern", seed("*.C9?\0ELLISSE.C92"s));
    Write(dir, "pattern-q", seed("ELL?SS??.?9\0ELLISSE.C9"s));
    Write(dir, "slashes", seed("//a//b/c.q41\0A\0B\0C.Q41\0.hidden\0toolongname.c92"s));
    Write(dir, "fails", Cat({3, 2}, Text("\\A\\B\\C\\D.C92\0A\0B\0C\0D.C92"s)));
    Write(dir, "hostile", seed("\x1b[31m.C92\0\x1b[31m.C92\0caf\xc3\xa9.c92\0a b.c92"s));
    // Aliases of long names, of names that differ only in case, of names DOS gave up.
    Write(dir, "aliases",
          seed("C:\\MYDRAW~1\\ELLISS~1.C92\0My drawings\0ellisse grande.C92\0"
               "ELLISS~1.C92\0Ellisse Media.c92\0x.c921"s));
    Write(dir, "case-twins", seed("ELL~2.C92\0ell.c92\0ELL.C92\0Ell.C92\0ELL~1.C92"s));
    Write(dir, "many-aliases",
          seed("*.C9?\0abcdefgh1.c92\0abcdefgh2.c92\0abcdefgh3.c92\0"
               "abcdefgh4.c92\0abcdefgh5.c92\0abcdefgh6.c92\0"
               "abcdefgh7.c92\0abcdefgh8.c92\0abcdefgh9.c92\0"
               "abcdefgh10.c92\0ABCDE~10.C92\0abcdex.c92"s));
    // Kept as DOS had them: a parent folder in a name, device names as plain names.
    Write(dir, "parent", seed("..\\OUT.C92\0OUT.C92"s));
    Write(dir, "device", seed("CON.FIL\0con\0aux.fil\0CON"s));
}

void KeySeeds(const fs::path& dir) {
    // The chunking byte, then which answer goes in and where (none: at the start).
    auto seed = [](std::uint8_t how, std::string_view s) { return Cat({how, 0, 0}, Text(s)); };
    using namespace std::string_literals;
    Write(dir, "arrows", seed(0, "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1b[1;5C"));
    Write(dir, "function", seed(3, "\x1bOP\x1b[15~\x1b[24;2~\x1b[[A\x1b[1;3P"));
    Write(dir, "editing", seed(1, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[H\x1b[F\x1b[E\x7f\r"));
    Write(dir, "alt",
          seed(2, "\x1b"
                  "a\x1b"
                  "5\x1b-\x1b\r\x1b\x1b\x1bO"));
    Write(dir, "utf8", seed(0x81, "caff\xc3\xa8 \xe2\x95\x94\xe2\x86\x90\xc3"));
    Write(dir, "ctrl-c",
          seed(0, "ab\x03"
                  "cd\x1b[\x03"));
    Write(dir, "garbage", seed(5, "\x1b[?1;2c\x1b[<0;10;20M\x1b[123456789012345678901234567890~"));
    Write(dir, "keypad", seed(4, "\x1bOp\x1bOM\x1bOj\x1bO5A"s + "\0\0"s));
    // Answers in the stream too, and one put in half-way.
    Write(dir, "answers",
          Cat({0, 3, 128}, Text("a\x1b_Gi=31;OK\x1b\\\x1bP1$r2 q\x1b\\\x1b[?63;4c"
                                "\x1b[8;25;80t\x1bpb\x1b_Gi=31\r\x1bP>|x\x03")));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_seeds OUTDIR [SAMPLES_DIR]\n";
        return 2;
    }
    try {
        const fs::path root = argv[1];
        ImageSeeds(root);
        if (argc == 3) SampleSeeds(root, argv[2]);
        NameListSeeds(root / "name_list");
        PathSeeds(root / "dos_paths");
        KeySeeds(root / "key_decoder");
    } catch (const std::exception& e) {
        std::cerr << "make_seeds: " << e.what() << "\n";
        return 1;
    }
    std::cout << g_count << " seeds in " << argv[1] << "\n";
    return 0;
}
