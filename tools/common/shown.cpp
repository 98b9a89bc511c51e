#include "tools/common/shown.h"

#include "platform/base/escaped.h"

namespace tools {

std::string Shown(std::string_view text) {
    return pc::Escaped(text, pc::EscapeAs::Hex);
}

} // namespace tools
