// The name-list file reader on any file contents, read as the viewer reads a name-list file:
// a line, then the end test, at most 100 lines, 12 characters kept. The first input byte says
// how many times the rest is repeated to make the file, so that lines longer than any list
// holds are met too. The names must be those of a plain reading of the text (a carriage return
// ends a line and takes a line feed right after it, Ctrl-Z ends the file, and so does a line
// that runs on past the longest line), the reader never holds more than one chunk of the file,
// and it never reads more than one chunk past the last byte the reading needs.
#include "fuzz_input.h"
#include "fuzz_machine.h"
#include "platform/machine/program_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using fuzz::Check;

constexpr std::size_t kNameLength = 12;
constexpr std::size_t kTableSize = 100;

struct Reading {
    std::vector<std::string> names;
    std::size_t looked = 0; // how many bytes from the start the reading had to look at
};

Reading ReferenceNames(std::span<const std::uint8_t> text) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != 26)
        ++end;
    Reading r;
    const auto look = [&](std::size_t at) {
        if (at < text.size()) r.looked = std::max(r.looked, at + 1);
    };
    std::size_t at = 0;
    for (;;) {
        std::string name;
        std::size_t length = 0;
        bool cut = false;
        for (;; ++at) {
            look(at); // each byte of the line, and what ends it
            if (at >= end || text[at] == 13) break;
            if (length++ == dos::kLongestTextLine) {
                cut = true; // a line longer than any list holds: the text ends here
                break;
            }
            if (name.size() < kNameLength) name.push_back(static_cast<char>(text[at]));
        }
        r.names.push_back(name);
        if (cut) break;
        if (at < end) {
            ++at; // the carriage return, and a look for its line feed (the last line's too)
            look(at);
            if (at < end && text[at] == 10) ++at;
        }
        if (r.names.size() == kTableSize) break;
        look(at); // the end test
        if (at >= end) break;
    }
    return r;
}

// The file lives in memory and is opened by its /proc path, whose components are all DOS
// names: nothing is left on disk, however the run ends.
int MemoryFile() {
    static const int fd = memfd_create("namelist", MFD_CLOEXEC);
    Check(fd >= 0, "memfd_create");
    return fd;
}

void WriteFile(std::span<const std::uint8_t> bytes) {
    const int fd = MemoryFile();
    Check(ftruncate(fd, 0) == 0, "cannot empty the name-list file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        Check(n > 0, "cannot write the name-list file");
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int copies = 1 + in.Byte() % 8;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < copies; ++i)
        bytes.insert(bytes.end(), in.Rest().begin(), in.Rest().end());
    const std::span<const std::uint8_t> text(bytes);
    fuzz::FreshMachine();
    WriteFile(text);

    std::vector<std::string> names;
    off_t readTo = 0;
    dos::TextFile f;
    try {
        // Spelled in another case, as the user may type it: found all the same.
        dos::OpenTextFile(f, "C:\\PROC\\Self\\fd\\" + std::to_string(MemoryFile()));
        do {
            names.push_back(dos::ReadTextLine(f, kNameLength));
            Check(f.buffer.size() <= dos::kTextChunk, "more than one chunk held",
                  static_cast<long long>(f.buffer.size()));
        } while (names.size() < kTableSize && !dos::AtTextEnd(f));
        readTo = lseek(f.fd, 0, SEEK_CUR);
        dos::CloseTextFile(f);
    } catch (const pc::ProgramEnd& end) {
        fuzz::Fail("reading a readable name-list file ended the program", end.exitCode);
    }
    Check(f.fd == -1, "the file stayed open");

    const Reading want = ReferenceNames(text);
    Check(names.size() == want.names.size(), "number of names",
          static_cast<long long>(names.size()), static_cast<long long>(want.names.size()));
    for (std::size_t i = 0; i < want.names.size(); ++i)
        Check(names[i] == want.names[i], "name differs", static_cast<long long>(i));
    Check(readTo >= 0 && static_cast<std::size_t>(readTo) < want.looked + dos::kTextChunk,
          "read on past what the list could use", static_cast<long long>(readTo),
          static_cast<long long>(want.looked));
    return 0;
}
