#pragma once
// One emulated PC on the headless host for the whole fuzzing process, brought back to the
// program's start state before every input by the viewer's own start of a run.
#include "app/viewer.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

namespace fuzz {

inline pc::Machine& FreshMachine() {
    static pc::Machine machine;
    static hosts::HeadlessHost host;
    machine.keyboard = {};
    gfx::InstallAdapter(machine, 9);
    app::BeginRun(machine, host);
    dos::StartConsole();
    return machine;
}

} // namespace fuzz
