// TEMPORARY: stands in for the host chooser until the terminal and window hosts
// land, only so that the viewer's entry links. Deleted then.
#include "platform/hosts/choose.h"

namespace hosts {

std::unique_ptr<pc::Host> ChooseHost(std::string& why) {
    why = "no terminal or window host is built into this program yet";
    return nullptr;
}

} // namespace hosts
