/*
 * Passes the text to the platform's escaper, asking for hex escapes.
 */
#include "tools/common/escaped.h"

#include "platform/base/escaped.h"

namespace tools {

std::string Escaped(std::string_view text) {
    return pc::Escaped(text, pc::EscapeAs::Hex);
}

} // namespace tools
