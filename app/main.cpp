// The viewer's entry: its command line, then the host, then the program. It reads no
// settings.
#include "app/command_line.h"
#include "app/operands.h"
#include "app/viewer.h"
#include "platform/gfx/adapters.h"
#include "platform/hosts/choose/choose.h"
#include "platform/hosts/shared/std_streams.h"
#include "platform/machine/machine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// sysexits' EX_USAGE: apart from the DOS error numbers the program ends with.
constexpr int kUsageError = 64;
// The PC's heap overflow, as a run that runs out of memory ends.
constexpr int kOutOfMemory = 203;

// A report on standard error, in one write. No iostream here: its set-up of the eight
// standard streams and their locale would run at every start.
void Report(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int UsageError(const std::string& error) {
    Report("curveview: " + error + "\n" + cli::TryHelp("curveview"));
    return kUsageError;
}

} // namespace

int main(int argc, char** argv) {
    if (!hosts::KeepStandardStreams()) return 1;
    app::CommandLine line;
    const char* const* first = argv + 1;
    const std::span<const char* const> args(first, argc > 0 ? argc - 1 : 0);
    if (std::string error = app::ParseCommandLine(args, line); !error.empty())
        return UsageError(error);
    if (line.help || line.version) {
        const std::string text =
            line.help ? app::HelpText() : cli::VersionText("curveview", CURVEVIEW_VERSION);
        if (std::string error = hosts::WriteStandardOutput(text); !error.empty()) {
            Report("curveview: " + error + "\n");
            return 1;
        }
        return 0;
    }
    std::vector<std::string> shown; // the DOS names of the FILEs, shown at once
    if (app::NamesFiles(line.operands)) {
        // A file at fault is one line naming it: the line itself is right.
        if (std::string error = app::StartWithFiles(line.operands, shown); !error.empty()) {
            Report("curveview: " + error + "\n");
            return kUsageError;
        }
    } else if (!line.operands.empty()) {
        if (std::string error = app::StartIn(line.operands[0]); !error.empty())
            return UsageError(error);
    } else if (const std::string home =
                   app::LauncherFolder(app::CurrentFolder(), std::getenv("HOME"), isatty(0));
               !home.empty()) {
        app::StartIn(home); // where it cannot be entered, "/" it stays
    }

    std::string failure;
    int status = 1;
    {
        std::string why;
        const auto chosen = hosts::ChooseHost(line.host, app::CurrentFolder(), why);
        if (!chosen.host) {
            Report("curveview: " + why + "\n");
            return 1;
        }
        pc::Machine machine;
        gfx::InstallAdapter(machine, line.adapter);
        try {
            return app::RunProgram(machine, *chosen.host, shown);
        } catch (const std::bad_alloc&) {
            // Out of memory in a host, outside the program's own run: the status of a
            // run that runs out, said once the terminal is back.
            failure = "out of memory";
            status = kOutOfMemory;
        } catch (const std::exception& e) {
            // A fault of a host, not a way the program ends: said once the host has
            // given the terminal back.
            failure = e.what();
        }
    }
    Report("curveview: " + failure + "\n");
    return status;
}
