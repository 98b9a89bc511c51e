// The viewer's entry: it takes no arguments and reads no settings.
#include "app/viewer.h"
#include "platform/hosts/choose.h"
#include "platform/machine/machine.h"

#include <exception>
#include <iostream>
#include <string>

int main(int, char**) {
    std::string failure;
    {
        std::string why;
        const auto host = hosts::ChooseHost(why);
        if (!host) {
            std::cerr << "curveview: " << why << '\n';
            return 1;
        }
        pc::Machine machine;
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
