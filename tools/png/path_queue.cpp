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
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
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

void PutField(std::string& to, const std::string& field) {
    const auto size = static_cast<std::uint32_t>(field.size());
    to.append(reinterpret_cast<const char*>(&size), sizeof size).append(field);
}

std::string TakeField(const std::string& from, std::size_t& at) {
    std::uint32_t size = 0;
    if (from.size() - at < sizeof size) throw std::runtime_error("a task cut short");
    std::memcpy(&size, from.data() + at, sizeof size);
    at += sizeof size;
    if (from.size() - at < size) throw std::runtime_error("a task cut short");
    std::string field = from.substr(at, size);
    at += size;
    return field;
}

} // namespace

std::string Packed(const Entry& e) {
    std::string bytes;
    for (const std::string* field : {&e.file, &e.path, &e.name, &e.label, &e.picture, &e.failure})
        PutField(bytes, *field);
    return bytes;
}

Entry Unpacked(const std::string& bytes) {
    Entry e;
    std::size_t at = 0;
    for (std::string* field : {&e.file, &e.path, &e.name, &e.label, &e.picture, &e.failure})
        *field = TakeField(bytes, at);
    return e;
}

// A folder being gone through: first its names (a file's entry, or a subfolder kept
// for later), then, its names let go, its subfolders one by one.
struct Walk::Frame {
    std::string path, rel;
    FolderId id{};
    int fd = -1; // while its names are gone through
    std::vector<std::string> names, dosNames;
    std::size_t at = 0;
    std::vector<std::string> subfolders;
    std::size_t sub = 0;
};

Walk::Walk(const Options& o, std::vector<std::string> operands, std::unique_ptr<NameReader> more)
    : o_(o), operands_(std::move(operands)), more_(std::move(more)) {
    // One folder alone cannot name a picture twice: its names differ, and its
    // subfolders' pictures are each in a folder of their own.
    struct stat st{};
    const bool oneFolder = !more_ && operands_.size() == 1 &&
                           ::stat(operands_[0].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    keepPictures_ = !o_.info && !o_.sheet && !o_.size && !oneFolder;
}

Walk::~Walk() {
    for (const Frame& f : frames_)
        if (f.fd >= 0) ::close(f.fd);
}

bool Walk::Next(Item& item) {
    while (ready_.empty()) {
        if (!frames_.empty()) {
            Step();
        } else if (nextOperand_ < operands_.size()) {
            Operand(operands_[nextOperand_++]);
        } else if (more_) {
            std::string name;
            try {
                if (more_->Next(name)) {
                    Operand(name);
                    continue;
                }
            } catch (const std::runtime_error& e) {
                Problem(std::string("--files-from ") + e.what());
            }
            more_.reset();
        } else {
            return false;
        }
    }
    item = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

void Walk::Operand(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Folder(path, "");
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

// A name-list stands for the drawings it names, looked for beside it.
void Walk::List(const std::string& path) {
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

// A folder's names, read and sorted by their Linux names' bytes, to be gone through.
void Walk::Folder(const std::string& path, const std::string& rel) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        Problem(path + ": cannot read the folder: " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return;
    }
    const FolderId id{st.st_dev, st.st_ino};
    for (const Frame& above : frames_)
        if (above.id == id) {
            ::close(fd);
            Problem(path + ": a link back to a folder above it: left out");
            return;
        }
    const int listed = ::dup(fd);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(listed < 0 ? nullptr : ::fdopendir(listed), ::closedir);
    if (!dir) {
        Problem(path + ": cannot read the folder: " + std::strerror(errno));
        if (listed >= 0) ::close(listed);
        ::close(fd);
        return;
    }
    Frame f;
    errno = 0;
    while (const dirent* d = ::readdir(dir.get()))
        if (dos::IsSeenName(d->d_name)) f.names.emplace_back(d->d_name);
    if (errno != 0) {
        Problem(path + ": cannot read the folder: " + std::strerror(errno));
        ::close(fd);
        return;
    }
    std::sort(f.names.begin(), f.names.end());
    f.dosNames = dos::DosNamesOf(f.names);
    f.path = path;
    f.rel = rel;
    f.id = id;
    f.fd = fd;
    frames_.push_back(std::move(f));
}

// One name of the folder gone through, or one subfolder gone into, or the folder left.
void Walk::Step() {
    Frame& f = frames_.back();
    if (f.fd >= 0 && f.at < f.names.size()) {
        const std::size_t i = f.at++;
        struct stat kind{};
        const bool known = ::fstatat(f.fd, f.names[i].c_str(), &kind, 0) == 0;
        if (known && S_ISDIR(kind.st_mode)) {
            if (o_.recursive) f.subfolders.push_back(f.names[i]);
            return;
        }
        if (f.dosNames[i].empty() || !NamesADrawing(f.dosNames[i])) return;
        if (!known && errno == ELOOP) {
            Problem(Joined(f.path, f.names[i]) + ": a link that leads round in a loop");
            return;
        }
        Entry e;
        e.file = e.path = Joined(f.path, f.names[i]);
        e.name = f.dosNames[i];
        e.label = Cp437Label(f.names[i]);
        e.picture = Joined(f.rel, f.names[i]) + ".png";
        Add(std::move(e));
        return;
    }
    if (f.fd >= 0) {
        // Its names are done with: only its subfolders' are kept, for going into.
        ::close(f.fd);
        f.fd = -1;
        std::vector<std::string>().swap(f.names);
        std::vector<std::string>().swap(f.dosNames);
    }
    if (f.sub < f.subfolders.size()) {
        const std::string sub = f.subfolders[f.sub++];
        const std::string path = Joined(f.path, sub), rel = Joined(f.rel, sub);
        Folder(path, rel); // may add a frame: `f` is not used after it
        return;
    }
    frames_.pop_back();
}

void Walk::Problem(std::string line) {
    Item item;
    item.problem = std::move(line);
    ready_.push_back(std::move(item));
}

// No two inputs write one picture: the second is left out with a line.
void Walk::Add(Entry e) {
    if (keepPictures_ && !e.picture.empty()) {
        const auto [at, fresh] = pictures_.emplace(e.picture, e.file);
        if (!fresh) {
            Problem(e.file + ": its picture " + e.picture + " is that of " + at->second +
                    ": left out");
            return;
        }
    }
    Item item;
    item.entry = std::move(e);
    ready_.push_back(std::move(item));
}

Queue WholeQueue(Walk& walk) {
    Queue q;
    Item item;
    while (walk.Next(item)) {
        if (item.problem.empty())
            q.entries.push_back(std::move(item.entry));
        else
            q.problems.push_back(std::move(item.problem));
    }
    return q;
}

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

NameReader::NameReader(const std::string& file, bool nulSeparated)
    // A pipe is what it is most often ("-", or <(find ...)): it is read as given.
    : file_(file),
      fd_(file == "-" ? ::dup(STDIN_FILENO) : ::open(file.c_str(), O_RDONLY | O_CLOEXEC)),
      end_(nulSeparated ? '\0' : '\n'), buffer_(65536) {
    if (!fd_.IsOpen()) throw std::runtime_error(file + ": " + std::strerror(errno));
}

bool NameReader::Next(std::string& name) {
    // Read as it comes, name by name: no name is longer than a path may be, so endless
    // input (/dev/zero, a link to a device) ends in one line, not in all the memory.
    constexpr std::size_t kLongestName = 4096; // PATH_MAX, with its NUL
    name.clear();
    for (;;) {
        while (at_ < size_) {
            const char c = buffer_[at_++];
            if (c == end_) {
                if (!name.empty()) return true;
                continue;
            }
            name += c;
            if (name.size() >= kLongestName)
                throw std::runtime_error(file_ + ": a name of " + std::to_string(kLongestName) +
                                         " bytes or more, longer than any path");
        }
        if (ended_) return !name.empty();
        const ssize_t n = ::read(fd_.Get(), buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(file_ + ": " + std::strerror(errno));
        at_ = 0;
        size_ = static_cast<std::size_t>(n);
        ended_ = n == 0;
    }
}

} // namespace png_tool
