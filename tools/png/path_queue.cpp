#include "tools/png/path_queue.h"

#include "drawing/names.h"
#include "platform/base/descriptors.h"
#include "platform/dos/paths.h"
#include "platform/machine/cp437.h"
#include "tools/common/name_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace png_tool {

namespace {

// A DOS name of a drawing: the family C, B or Q, the driver digit and the mode digit.
bool NamesADrawing(std::string_view dosName) {
    const std::size_t dot = dosName.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = dosName.substr(dot + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return ext.size() == 3 && std::string_view("CBQcbq").find(ext[0]) != std::string_view::npos &&
           digit(ext[1]) && digit(ext[2]);
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string Basename(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

struct FolderId {
    dev_t dev;
    ino_t ino;
    auto operator<=>(const FolderId&) const = default;
};

class Builder {
  public:
    Builder(const Options& o, Queue& q) : o_(o), q_(q) {}

    void Operand(const std::string& path) {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::vector<FolderId> above;
            Folder(path, "", above);
            return;
        }
        const std::string base = Basename(path);
        if (drawing::IsNameList(base) && (!o_.info || o_.sheet)) {
            List(path);
            return;
        }
        Entry e;
        e.file = e.path = path;
        // A long name is seen through its alias, as the viewer sees it.
        e.name = tools::DosNameOf(base);
        e.label = Cp437Label(base);
        e.picture = base + ".png";
        Add(std::move(e));
    }

  private:
    // A name-list stands for the drawings it names, looked for beside it.
    void List(const std::string& path) {
        std::vector<std::string> names;
        try {
            names = tools::ReadNameList(path);
        } catch (const std::runtime_error& error) {
            Entry failed;
            failed.file = failed.path = path;
            failed.label = Cp437Label(Basename(path));
            failed.failure = error.what();
            Add(std::move(failed));
            return;
        }
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        for (const std::string& listed : names) {
            Entry e;
            // The list's bytes are the PC's own characters.
            e.label = listed.empty() ? "(an empty line)" : listed;
            e.file = path + ": " + e.label;
            e.name = listed;
            try {
                e.path = tools::FindInFolder(folder, listed);
                e.picture = Basename(e.path) + ".png";
            } catch (const std::runtime_error& error) {
                e.failure = error.what();
            }
            Add(std::move(e));
        }
    }

    // The drawings of one folder, by their Linux names' bytes, then its subfolders'.
    void Folder(const std::string& path, const std::string& rel, std::vector<FolderId>& above) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st{};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            q_.problems.push_back(path + ": cannot read the folder: " + std::strerror(errno));
            if (fd >= 0) ::close(fd);
            return;
        }
        const FolderId id{st.st_dev, st.st_ino};
        if (std::find(above.begin(), above.end(), id) != above.end()) {
            ::close(fd);
            q_.problems.push_back(path + ": a link back to a folder above it: left out");
            return;
        }
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
        if (!dir) {
            q_.problems.push_back(path + ": cannot read the folder: " + std::strerror(errno));
            ::close(fd);
            return;
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* d = ::readdir(dir.get()))
            if (dos::IsSeenName(d->d_name)) names.emplace_back(d->d_name);
        if (errno != 0) {
            q_.problems.push_back(path + ": cannot read the folder: " + std::strerror(errno));
            return;
        }
        std::sort(names.begin(), names.end());
        const std::vector<std::string> dosNames = dos::DosNamesOf(names);
        std::vector<std::string> subfolders;
        for (std::size_t i = 0; i < names.size(); ++i) {
            struct stat kind{};
            const bool known = ::fstatat(::dirfd(dir.get()), names[i].c_str(), &kind, 0) == 0;
            if (known && S_ISDIR(kind.st_mode)) {
                if (o_.recursive) subfolders.push_back(names[i]);
                continue;
            }
            if (dosNames[i].empty() || !NamesADrawing(dosNames[i])) continue;
            if (!known && errno == ELOOP) {
                q_.problems.push_back(Joined(path, names[i]) +
                                      ": a link that leads round in a loop");
                continue;
            }
            Entry e;
            e.file = e.path = Joined(path, names[i]);
            e.name = dosNames[i];
            e.label = Cp437Label(names[i]);
            e.picture = Joined(rel, names[i]) + ".png";
            Add(std::move(e));
        }
        dir.reset();
        above.push_back(id);
        for (const std::string& sub : subfolders)
            Folder(Joined(path, sub), Joined(rel, sub), above);
        above.pop_back();
    }

    // No two inputs write one picture: the second is left out with a line.
    void Add(Entry e) {
        if (!o_.info && !o_.sheet && !o_.size && !e.picture.empty()) {
            const auto [at, fresh] = pictures_.emplace(e.picture, e.file);
            if (!fresh) {
                q_.problems.push_back(e.file + ": its picture " + e.picture + " is that of " +
                                      at->second + ": left out");
                return;
            }
        }
        q_.entries.push_back(std::move(e));
    }

    const Options& o_;
    Queue& q_;
    std::map<std::string, std::string> pictures_; // picture -> the input that makes it
};

} // namespace

std::string Cp437Label(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const pc::Utf8Step step = pc::DecodeUtf8(utf8);
        const std::size_t used = std::max<std::size_t>(step.length, 1);
        const auto b = step.ch ? pc::UnicodeToCp437(*step.ch) : std::nullopt;
        out.push_back(b && *b >= 0x20 ? static_cast<char>(*b) : '?');
        utf8.remove_prefix(std::min(used, utf8.size()));
    }
    return out;
}

std::vector<std::string> NamesFrom(const std::string& file, bool nulSeparated) {
    // A pipe is what it is most often ("-", or <(find ...)): it is read as given.
    const pc::Fd fd(file == "-" ? ::dup(STDIN_FILENO) : ::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) throw std::runtime_error(file + ": " + std::strerror(errno));
    // Read as it comes, name by name: no name is longer than a path may be, so endless
    // input (/dev/zero, a link to a device) ends in one line, not in all the memory.
    constexpr std::size_t kLongestName = 4096; // PATH_MAX, with its NUL
    std::vector<std::string> names;
    std::string name;
    const char end = nulSeparated ? '\0' : '\n';
    char buffer[65536];
    for (;;) {
        const pc::ReadResult read = pc::ReadAll(fd.Get(), buffer, sizeof buffer);
        if (read.error != 0) throw std::runtime_error(file + ": " + std::strerror(read.error));
        for (std::size_t i = 0; i < read.size; ++i) {
            if (buffer[i] != end) {
                name += buffer[i];
                if (name.size() >= kLongestName)
                    throw std::runtime_error(file + ": a name of " + std::to_string(kLongestName) +
                                             " bytes or more, longer than any path");
                continue;
            }
            if (!name.empty()) names.push_back(std::move(name));
            name.clear();
        }
        if (read.size < sizeof buffer) break;
    }
    if (!name.empty()) names.push_back(std::move(name));
    return names;
}

Queue BuildQueue(const Options& o, const std::vector<std::string>& operands) {
    Queue q;
    Builder b(o, q);
    for (const std::string& path : operands)
        b.Operand(path);
    return q;
}

} // namespace png_tool
