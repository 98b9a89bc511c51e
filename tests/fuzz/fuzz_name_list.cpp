// The name-list file reader on any file contents, read as the viewer reads a name-list file:
// a line, then the end test, at most 100 lines, 12 characters kept. The names must be those of
// a plain reading of the text (a carriage return ends a line and takes a line feed right after
// it, Ctrl-Z ends the file), and the reader never holds more than one chunk of the file.
#include "fuzz_input.h"
#include "fuzz_machine.h"
#include "platform/machine/program_end.h"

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

std::vector<std::string> ReferenceNames(std::span<const std::uint8_t> text) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != 26)
        ++end;
    std::vector<std::string> names;
    std::size_t at = 0;
    do {
        std::string name;
        while (at < end && text[at] != 13) {
            if (name.size() < kNameLength) name.push_back(static_cast<char>(text[at]));
            ++at;
        }
        if (at < end) ++at; // the carriage return
        if (at < end && text[at] == 10) ++at;
        names.push_back(name);
    } while (names.size() < kTableSize && at < end);
    return names;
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
    const std::span<const std::uint8_t> text(data, size);
    fuzz::FreshMachine();
    WriteFile(text);

    std::vector<std::string> names;
    dos::TextFile f;
    try {
        // Spelled in another case, as the user may type it: found all the same.
        dos::OpenTextFile(f, "C:\\PROC\\Self\\fd\\" + std::to_string(MemoryFile()));
        do {
            names.push_back(dos::ReadTextLine(f, kNameLength));
            Check(f.buffer.size() <= dos::kTextChunk, "more than one chunk held",
                  static_cast<long long>(f.buffer.size()));
        } while (names.size() < kTableSize && !dos::AtTextEnd(f));
        dos::CloseTextFile(f);
    } catch (const pc::ProgramEnd& end) {
        fuzz::Fail("reading a readable name-list file ended the program", end.exitCode);
    }
    Check(f.fd == -1, "the file stayed open");

    const auto want = ReferenceNames(text);
    Check(names.size() == want.size(), "number of names", static_cast<long long>(names.size()),
          static_cast<long long>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i)
        Check(names[i] == want[i], "name differs", static_cast<long long>(i));
    return 0;
}
