/*
 * Describes drawings without rendering them, as a text line, a CSV record or a JSON line. Inspect
 * collects facts into a Record until something stops it, and the reason it leaves there marks how
 * far it got. InfoOne then picks the form: the two catalogue forms also apply Unshown's stricter
 * tests, while the text form reports only Inspect's reason. InfoHeader supplies the CSV column
 * line that has to come before the records.
 */
#include "tools/png/info.h"

#include "drawing/image.h"
#include "graphics/compat.h"
#include "platform/gfx/adapters.h"
#include "platform/machine/cp437.h"
#include "tools/common/escaped.h"
#include "tools/png/load.h"

#include <unistd.h>

#include <cstdio>
#include <new>

namespace png_tool {

namespace {

// One file's facts, as far as they could be had.
struct Record {
    // Empty text or an unset optional means the fact was not reached; it becomes an empty CSV
    // field or a JSON null.
    std::string path, dosName, family, adapter;
    std::optional<int> driver, mode, width, height, screenWidth, screenHeight;
    std::optional<std::size_t> bytes;
    std::size_t needed = 0;
    std::string reason; // "" for a good drawing
};

// The order is shared with the arrays in CsvRecord and JsonRecord, which are matched to these
// names by position: a field added or moved here must be added or moved in both.
const char* const kFields[] = {"path",  "dos_name", "family", "driver",       "adapter",
                               "mode",  "width",    "height", "screen_width", "screen_height",
                               "bytes", "status",   "reason"};

// What can be known of the drawing, and why it cannot be shown (reason), if it cannot.
Record Inspect(const Options& o, const Entry& e) {
    // When this returns with an empty reason, the sizes, bytes and family are all set; Unshown and
    // InfoOne dereference them on that ground.
    Record r;
    r.path = e.file;
    r.dosName = e.name;
    Drawing d;
    try {
        Load(o, e, d);
    } catch (const Failure& f) {
        // Not the end yet: the driver and mode in d are still recorded below, so a drawing that
        // failed to load can keep them in its record.
        r.reason = f.reason;
    }
    // An entry that came with a failure of its own gets no driver or mode, just its path, name and
    // reason.
    if (!e.failure.empty()) return r;
    r.driver = d.driver;
    r.mode = d.mode;
    if (gfx::Detectable(d.driver))
        r.adapter = graphics::AdapterName(static_cast<std::int16_t>(d.driver));
    if (!r.reason.empty()) return r;
    r.bytes = d.bytes.size();
    // The mode must be known before the header is read, because ReadHeader needs the screen's
    // family.
    const gfx::ModeInfo* screen = gfx::ModeOf(d.driver, d.mode);
    if (!screen) {
        r.reason = "no such mode on this adapter (driver " + std::to_string(d.driver) + ", mode " +
                   std::to_string(d.mode) + ")";
        return r;
    }
    r.family = drawing::FamilyName(screen->family);
    r.screenWidth = screen->width;
    r.screenHeight = screen->height;
    const auto header = drawing::ReadHeader(d.bytes, screen->family);
    if (!header) {
        r.reason = "shorter than its 4-byte header";
        return r;
    }
    r.width = header->width;
    r.height = header->height;
    r.needed = header->bytesNeeded;
    return r;
}

// Why a catalogue calls a drawing bad beyond what the text form says: it cannot be shown.
std::string Unshown(const Record& r) {
    // Inspect's reason comes first. After that, a file of 1000 bytes whose header needs 1204 is
    // bad, and so is a picture 700 wide on a 640-wide screen.
    if (!r.reason.empty() || !r.width) return r.reason;
    if (*r.bytes < r.needed)
        return "shorter than its header needs (" + std::to_string(*r.bytes) + " of " +
               std::to_string(r.needed) + " bytes)";
    if (*r.width > *r.screenWidth)
        return std::to_string(*r.width) + " pixels wide, wider than its mode's screen (" +
               std::to_string(*r.screenWidth) + ")";
    return "";
}

template <typename T> std::string Number(const std::optional<T>& n) {
    return n ? std::to_string(*n) : "";
}

// A name as written: raw for a program that reads the output, escaped on a terminal.
std::string AsWritten(const std::string& text) {
    // Asked once and kept, as standard output stays the same for the whole run.
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    return terminal ? tools::Escaped(text) : text;
}

std::string CsvRecord(const Record& r, const std::string& reason) {
    const std::string fields[] = {AsWritten(r.path),
                                  AsWritten(r.dosName),
                                  r.family,
                                  Number(r.driver),
                                  r.adapter,
                                  Number(r.mode),
                                  Number(r.width),
                                  Number(r.height),
                                  Number(r.screenWidth),
                                  Number(r.screenHeight),
                                  Number(r.bytes),
                                  reason.empty() ? "ok" : "bad",
                                  AsWritten(reason)};
    std::string line;
    for (const std::string& f : fields) {
        if (!line.empty()) line += ',';
        line += CsvField(f);
    }
    return line + "\r\n";
}

std::string JsonRecord(const Record& r, const std::string& reason) {
    // Unlike Number, an unset value is written as null, so a reader can tell it from an empty
    // string.
    const auto number = [](const auto& n) { return n ? std::to_string(*n) : std::string("null"); };
    const std::string values[] = {JsonString(AsWritten(r.path)),
                                  JsonString(AsWritten(r.dosName)),
                                  r.family.empty() ? "null" : JsonString(r.family),
                                  number(r.driver),
                                  r.adapter.empty() ? "null" : JsonString(r.adapter),
                                  number(r.mode),
                                  number(r.width),
                                  number(r.height),
                                  number(r.screenWidth),
                                  number(r.screenHeight),
                                  number(r.bytes),
                                  JsonString(reason.empty() ? "ok" : "bad"),
                                  reason.empty() ? "null" : JsonString(AsWritten(reason))};
    std::string line = "{";
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        line += (i ? ",\"" : "\"") + std::string(kFields[i]) + "\":" + values[i];
    return line + "}\n";
}

} // namespace

std::string InfoHeader(Format format) {
    // Only CSV has a header line; a JSON record carries the field names itself.
    if (format != Format::Csv) return "";
    std::string line;
    for (const char* f : kFields) {
        if (!line.empty()) line += ',';
        line += f;
    }
    return line + "\r\n";
}

JobResult InfoOne(const Options& o, const Entry& e) {
    const Record r = Inspect(o, e);
    // A bad drawing still gets its record in the second string, so the catalogue keeps a row for
    // it, and the result counts as failed.
    if (o.format == Format::Csv || o.format == Format::Jsonl) {
        const std::string reason = Unshown(r);
        return {!reason.empty(),
                o.format == Format::Csv ? CsvRecord(r, reason) : JsonRecord(r, reason), ""};
    }
    // Here a bad drawing gives a report line in the third string instead. A file shorter than its
    // header needs is no failure in this form: the line below shows both numbers.
    if (!r.reason.empty()) return {true, "", ReportLine(e.file, r.reason)};
    return {false,
            tools::Escaped(e.file) + ": " + std::to_string(*r.width) + " x " +
                std::to_string(*r.height) + ", " + r.family + ", needs " +
                std::to_string(r.needed) + " bytes, has " + std::to_string(*r.bytes) + "\n",
            ""};
}

std::string CsvField(const std::string& text) {
    // Quotes are added only where a comma, quote or line break calls for them, and inner quotes
    // are doubled: a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    std::string_view rest = text;
    while (!rest.empty()) {
        const pc::Utf8Step step = pc::DecodeUtf8(rest);
        // At least one byte is consumed even if the decoder reports a length of 0, or the loop
        // would not end. A step that yields no character becomes one U+FFFD escape, so the output
        // stays valid JSON.
        const std::size_t used = std::max<std::size_t>(step.length, 1);
        if (!step.ch) {
            out += "\\ufffd";
        } else if (*step.ch == '"' || *step.ch == '\\') {
            out += '\\';
            out += static_cast<char>(*step.ch);
        } else if (*step.ch < 0x20 || *step.ch == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(*step.ch));
            out += escaped;
        } else {
            // Other characters, those of several bytes included, are copied as the UTF-8 they came
            // in.
            out.append(rest.substr(0, used));
        }
        rest.remove_prefix(std::min(used, rest.size()));
    }
    return out + "\"";
}

} // namespace png_tool
