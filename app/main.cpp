// The viewer's entry. Its options act outside the emulated PC; it reads no settings.
#include "app/viewer.h"
#include "platform/gfx/adapters.h"
#include "platform/hosts/choose.h"
#include "platform/machine/machine.h"

#include <exception>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr int kUsageError = 64; // apart from the DOS error numbers the program ends with

int Usage(const std::string& why) {
    std::cerr << "curveview: " << why << "\nTry 'curveview --help'\n";
    return kUsageError;
}

} // namespace

int main(int argc, char** argv) {
    const gfx::AdapterInfo* adapter = gfx::AdapterNamed("vga");
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::cout << "Usage: curveview [OPTION]...\n"
                         "Shows old DOS drawings of conics, cubics and quartics.\n\n"
                         "  --adapter NAME  the emulated PC's graphics adapter (default vga):\n"
                         "                  "
                      << gfx::AdapterNames()
                      << "\n"
                         "  --help          show this help and exit\n";
            return 0;
        }
        std::string_view name;
        if (arg == "--adapter" && i + 1 < argc)
            name = argv[++i];
        else if (arg.starts_with("--adapter="))
            name = arg.substr(arg.find('=') + 1);
        else
            return Usage(arg == "--adapter" ? "--adapter needs a name"
                                            : "unknown option or argument");
        adapter = gfx::AdapterNamed(name);
        if (!adapter) return Usage("--adapter takes one of " + gfx::AdapterNames());
    }

    std::string failure;
    {
        std::string why;
        const auto host = hosts::ChooseHost(why);
        if (!host) {
            std::cerr << "curveview: " << why << '\n';
            return 1;
        }
        pc::Machine machine;
        gfx::InstallAdapter(machine, adapter->driver);
        try {
            return app::RunProgram(machine, *host);
        } catch (const std::exception& e) {
            // A fault of a host, not a way the program ends: said once the host has
            // given the terminal back.
            failure = e.what();
        }
    }
    std::cerr << "curveview: " << failure << '\n';
    return 1;
}
