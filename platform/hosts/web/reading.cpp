#include "platform/hosts/web/reading.h"

#include "platform/hosts/shared/screen_text.h"
#include "platform/machine/cp437.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace hosts {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

std::vector<std::string> Rows(const pc::Screen& s) {
    std::vector<std::string> rows;
    const std::string text = ScreenText(s);
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        rows.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return rows;
}

std::string CellsText(const pc::Screen& s, int col, int row, int length) {
    std::string out;
    for (int c = std::max(col, 0); c < std::min(col + length, pc::Screen::kTextCols); ++c) {
        const std::uint8_t ch = s.Cell(c, row).ch;
        pc::AppendUtf8(out, ch == 0 ? U' ' : pc::Cp437ToUnicode(ch));
    }
    return out;
}

std::string Focus(const pc::Screen& s) {
    if (!s.focus || s.graphics) return "null";
    const pc::TextFocus& f = *s.focus;
    if (f.row < 0 || f.row >= pc::Screen::kTextRows) return "null";
    return "{\"col\":" + std::to_string(f.col) + ",\"row\":" + std::to_string(f.row) +
           ",\"length\":" + std::to_string(f.length) +
           ",\"text\":" + JsonString(CellsText(s, f.col, f.row, f.length)) + "}";
}

// In reading order: top to bottom, then left to right.
std::string Words(const pc::Screen& s) {
    if (!s.graphics) return "[]";
    std::vector<const pc::GraphicsText*> texts;
    for (const pc::GraphicsText& t : s.graphicsText)
        texts.push_back(&t);
    // Ties keep the order they were written in: the pointers are into one vector. (Not
    // stable_sort: libstdc++ 12's uses get_temporary_buffer, which clang 19 rejects.)
    std::sort(texts.begin(), texts.end(), [](const auto* a, const auto* b) {
        if (a->y != b->y) return a->y < b->y;
        if (a->x != b->x) return a->x < b->x;
        return std::less<>{}(a, b);
    });
    std::string out = "[";
    for (const pc::GraphicsText* t : texts) {
        const std::string_view bytes(reinterpret_cast<const char*>(t->bytes.data()),
                                     t->bytes.size());
        if (out.size() > 1) out += ',';
        out += JsonString(pc::Cp437ToUtf8(bytes));
    }
    return out + "]";
}

} // namespace

std::string ScreenReading(const pc::Screen& s, const std::string& drawing) {
    std::string out = "{\"graphics\":";
    out += s.graphics ? "true" : "false";
    out += ",\"rows\":[";
    const std::vector<std::string> rows = Rows(s);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        out += JsonString(rows[i]);
    }
    out += "],\"cursor\":";
    if (!s.graphics && s.CursorVisible()) {
        out += '[';
        out += std::to_string(s.cursorCol);
        out += ',';
        out += std::to_string(s.cursorRow);
        out += ']';
    } else {
        out += "null";
    }
    out += ",\"focus\":" + Focus(s);
    out += ",\"size\":[" + std::to_string(s.graphics ? s.width : pc::Screen::kTextCols) + "," +
           std::to_string(s.graphics ? s.height : pc::Screen::kTextRows) + "]";
    out += ",\"words\":" + Words(s);
    out += ",\"drawing\":" + JsonString(s.graphics ? drawing : std::string()) + "}";
    return out;
}

} // namespace hosts
