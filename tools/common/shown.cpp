#include "tools/common/shown.h"

#include "platform/machine/escaped.h"

namespace tools {

std::string Shown(std::string_view text) {
    return pc::Escaped(text, pc::EscapeAs::Hex);
}

} // namespace tools
