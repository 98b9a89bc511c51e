#include "platform/hosts/choose.h"

#include "platform/hosts/terminal.h"

#include <stdexcept>

namespace hosts {

std::unique_ptr<pc::Host> ChooseHost(std::string& why) {
    try {
        return std::make_unique<TerminalHost>();
    } catch (const std::exception& e) {
        why = std::string("no terminal to run in: ") + e.what();
        return nullptr;
    }
}

} // namespace hosts
