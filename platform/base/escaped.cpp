#include "platform/base/escaped.h"

#include <cstdio>

namespace pc {

std::string Escaped(std::string_view text, EscapeAs as) {
    std::string out;
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += ch;
        } else {
            char code[5];
            if (as == EscapeAs::Octal) {
                std::snprintf(code, sizeof code, "\\%03o", b);
            } else {
                std::snprintf(code, sizeof code, "\\x%02X", b);
            }
            out += code;
        }
    }
    return out;
}

} // namespace pc
