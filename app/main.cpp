// The viewer's entry: its command line, then the host, then the program. It reads no
// settings.
#include "app/command_line.h"
#include "app/viewer.h"
#include "platform/gfx/adapters.h"
#include "platform/hosts/choose/choose.h"
#include "platform/machine/machine.h"

#include <exception>
#include <iostream>
#include <span>
#include <string>

namespace {

// sysexits' EX_USAGE: apart from the DOS error numbers the program ends with.
constexpr int kUsageError = 64;

int UsageError(const std::string& error) {
    std::cerr << "curveview: " << error << "\nTry 'curveview --help' for more information.\n";
    return kUsageError;
}

} // namespace

int main(int argc, char** argv) {
    app::CommandLine line;
    const char* const* first = argv + 1;
    const std::span<const char* const> args(first, argc > 0 ? argc - 1 : 0);
    if (std::string error = app::ParseCommandLine(args, line); !error.empty())
        return UsageError(error);
    if (line.help) {
        std::cout << app::HelpText();
        return 0;
    }
    if (line.version) {
        std::cout << "curveview " CURVEVIEW_VERSION "\n";
        return 0;
    }
    if (!line.folder.empty()) {
        if (std::string error = app::StartIn(line.folder); !error.empty()) return UsageError(error);
    }

    std::string failure;
    {
        std::string why;
        const auto chosen = hosts::ChooseHost(line.host, app::CurrentFolder(), why);
        if (!chosen.host) {
            std::cerr << "curveview: " << why << '\n';
            return 1;
        }
        pc::Machine machine;
        gfx::InstallAdapter(machine, line.adapter);
        try {
            return app::RunProgram(machine, *chosen.host);
        } catch (const std::exception& e) {
            // A fault of a host, not a way the program ends: said once the host has
            // given the terminal back.
            failure = e.what();
        }
    }
    std::cerr << "curveview: " << failure << '\n';
    return 1;
}
