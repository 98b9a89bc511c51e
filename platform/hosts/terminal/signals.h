#pragma once
// The signals while the terminal host holds the terminal. The handlers do nothing but
// write the signal's number to a pipe (async-signal-safe), which wakes the key wait:
// the terminal is then given back, and the program ended, on the ordinary path. A
// fault cannot go on, so its handler gives the terminal back itself, from bytes made
// in advance, before the signal's old action.
#include <string_view>
#include <vector>

namespace hosts {

class SignalWatch {
  public:
    // Catches every signal whose default ends the process, the stops, SIGINT,
    // SIGWINCH, SIGCONT and the faults; a signal ignored by whoever started us stays
    // ignored. Throws std::runtime_error when no pipe can be made.
    void Install();
    // The old actions back, the pipe closed, nothing left for a fault to restore.
    void Remove();

    // The pipe's end that a signal makes readable.
    int WakeFd() const;
    // The signals caught since the last call, in order.
    std::vector<int> Take();

    // What a fault gives the terminal back: these bytes (kept only if they fit), and
    // the terminal's modes as they were when SaveShellModes ran.
    void SetFaultBytes(std::string_view bytes);
    void SaveShellModes();
    void ForgetShellModes();

    static bool IsStop(int sig);
};

// The signal's default action (a stop: stopped until continued), with the handler
// that was there back afterwards.
void RaiseWithDefaultAction(int sig);

// In the background the terminal is not ours: any mode change or output would stop us
// anyway (or, caught, fail at once), so wait stopped until `fg`. Returns at once in the
// foreground, or where the terminal lets a background job go on (SIGTTOU ignored).
void WaitForForeground();

} // namespace hosts
