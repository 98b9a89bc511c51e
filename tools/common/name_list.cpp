#include "tools/common/name_list.h"

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr std::size_t kNameLength = 12;
constexpr std::size_t kMostNames = 100; // the viewer's table; later lines are not read

} // namespace

int OpenOrdinaryFile(const std::string& path) {
    const dos::OpenedFile opened = dos::OpenOrdinaryFile(path);
    if (opened.fd >= 0) return opened.fd;
    if (opened.kind != 0) throw std::runtime_error("not an ordinary file");
    if (opened.error == ENOENT) throw std::runtime_error("no such file");
    throw std::runtime_error(std::string("cannot open it: ") + std::strerror(opened.error));
}

std::string DosNameOf(const std::string& linuxName) {
    std::string dosName = dos::DosNamesOf({linuxName}).front();
    return dosName.empty() ? linuxName : dosName;
}

std::vector<std::string> ReadNameList(const std::string& path) {
    // The viewer's own reader of text files; its failures end a PC program, here they
    // end on a machine of the reader's own.
    static pc::Machine machine;
    static hosts::HeadlessHost host;
    pc::Attach(machine, host);
    dos::TextFile file;
    file.fd = OpenOrdinaryFile(path);
    std::vector<std::string> names;
    try {
        // A line is read before the end is tested: an empty file names one empty name.
        do {
            names.push_back(dos::ReadTextLine(file, kNameLength));
        } while (names.size() < kMostNames && !dos::AtTextEnd(file));
        dos::CloseTextFile(file);
    } catch (const pc::ProgramEnd& end) {
        if (file.fd >= 0) ::close(file.fd);
        throw std::runtime_error("cannot read it: " + end.report);
    }
    return names;
}

std::string FindInFolder(const std::string& folder, const std::string& name) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // The viewer puts its folder in front of the name: a drive or a leading separator
    // in the name names no other place. "." stands for the folder, so that they do not.
    const dos::FolderAccess& linux = dos::LinuxFolders();
    const dos::FolderAccess access{[&](const std::string& prefix, const dos::NameSieve& keep) {
                                       return linux.list(base + prefix, keep);
                                   },
                                   [&](const std::string& prefix, const std::string& entry) {
                                       return linux.holds(base + prefix, entry);
                                   }};
    const dos::MappedPath found = dos::MapDosPath(".\\" + name, access);
    switch (found.error) {
    case 0:
        break;
    case dos::kFileNotFound:
        throw std::runtime_error("no such file");
    case dos::kPathNotFound:
        throw std::runtime_error("no such folder on its way");
    default:
        throw std::runtime_error("cannot look for it (DOS error " + std::to_string(found.error) +
                                 ")");
    }
    return base + found.path;
}

} // namespace tools
