#pragma once
// The drawings a run does, in order, found as the run goes: the FILEs given, the
// drawings of each FOLDER (and, with -r, of its subfolders), the names of --files-from,
// and on a sheet or in an export the names of a name-list file; each with the picture
// it makes.
#include "platform/base/descriptors.h"
#include "tools/png/options.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace png_tool {

// One drawing to do.
struct Entry {
    std::string file;    // as messages name it
    std::string path;    // where it is read from
    std::string name;    // the DOS name, whose last two characters give the driver and mode
    std::string label;   // code page 437, beneath its tile on a sheet
    std::string picture; // below the output folder: a folder's tree is kept
    std::string failure; // set when it cannot be had at all (a list that cannot be read)
};

// An entry as bytes, for a worker process, and back.
std::string Packed(const Entry& e);
Entry Unpacked(const std::string& bytes);

// The names of --files-from, read as they come (a pipe is read as it is written):
// lines, or NUL-separated names; empty ones are skipped.
class NameReader {
  public:
    // Throws std::runtime_error when the file cannot be opened.
    NameReader(const std::string& file, bool nulSeparated);
    // The next name: false at the end. Throws std::runtime_error when the rest cannot
    // be read, or a name is longer than any path.
    bool Next(std::string& name);

  private:
    std::string file_;
    pc::Fd fd_;
    char end_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, size_ = 0;
    bool ended_ = false;
};

// The next drawing, or the line for what was left out on the way (a folder that cannot
// be read, a symlink loop, a second input for one picture: each a failure).
struct Item {
    Entry entry;
    std::string problem; // "PATH: why", raw: escaped where written; set for a line
};

// Walks the operands, then the names of `more`, a drawing or a line at a time. What it
// holds is the names of the folder it is in (sorted) and the subfolders still to go
// into above it; and, in an export that more than one operand (or a list) feeds, the
// name of every picture made so far, so that no two inputs ever write one.
class Walk {
  public:
    Walk(const Options& o, std::vector<std::string> operands, std::unique_ptr<NameReader> more);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    // False at the end.
    bool Next(Item& item);

  private:
    struct Frame;
    void Operand(const std::string& path);
    void List(const std::string& path);
    void Folder(const std::string& path, const std::string& rel);
    void Step();
    void Add(Entry e);
    void Problem(std::string line);

    const Options& o_;
    std::vector<std::string> operands_;
    std::size_t nextOperand_ = 0;
    std::unique_ptr<NameReader> more_;
    std::vector<Frame> frames_;
    std::deque<Item> ready_;
    bool keepPictures_;
    std::map<std::string, std::string> pictures_; // picture -> the input that makes it
};

// Everything a run does at once, for a sheet, which must know its size before its
// first row: the entries, and the lines for what was left out.
struct Queue {
    std::vector<Entry> entries;
    std::vector<std::string> problems;
};
Queue WholeQueue(Walk& walk);

// A name from the command line in the PC's font: a character it lacks shows as "?".
std::string Cp437Label(std::string_view utf8);

} // namespace png_tool
