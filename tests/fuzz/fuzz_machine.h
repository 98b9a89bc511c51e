#pragma once
// One emulated PC on the headless host for the whole fuzzing process, brought back to the
// program's start state before every input, as the viewer's entry does at each run.
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless.h"
#include "platform/machine/machine.h"

namespace fuzz {

inline pc::Machine& FreshMachine() {
    static pc::Machine machine;
    static hosts::HeadlessHost host;
    static const bool attached = (pc::Attach(machine, host), true);
    (void)attached;
    machine.keyboard = {};
    machine.adapter = 9;
    dos::StartConsole();
    dos::ResetFiles();
    gfx::ResetGraph();
    return machine;
}

} // namespace fuzz
