#pragma once
// The headless host: keys from a script, the screen model read by tests.
#include "platform/hosts/shared/screen_text.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hosts {

// Thrown when the program waits for a key and the script has none left.
struct OutOfKeys : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One step of a key script: key bytes, or Ctrl-Break.
struct KeyStep {
    std::vector<std::uint8_t> bytes;
    bool ctrlBreak = false;
};

class HeadlessHost : public pc::Host {
  public:
    // Script helpers.
    HeadlessHost& Type(std::string_view cp437); // characters as typed
    HeadlessHost& Key(std::uint8_t ch);         // one ordinary key
    HeadlessHost& Extended(std::uint8_t scan);  // 0, then the scan code
    HeadlessHost& Enter() { return Key(0x0D); }
    HeadlessHost& Esc() { return Key(0x1B); }
    HeadlessHost& CtrlBreak();
    // Called at each wait, before keys are handed over (tests look at the screen here).
    std::function<void(const pc::Machine&, int waitIndex)> onWait;

    void WaitForKey(pc::Machine& m) override;
    void Finish(pc::Machine& m, int exitCode, const char* report) override;

    int waits = 0;
    bool finished = false;
    int exitCode = -1;
    std::string report;

  private:
    std::vector<KeyStep> script_;
    std::size_t next_ = 0;
};

// The screen as the monitor showed it, at its shape, written to a PNG file
// (for tests and for looking at).
void WriteScreenPng(const pc::Screen& s, const std::string& path);

} // namespace hosts
