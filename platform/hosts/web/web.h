#pragma once
// The web host: the program in a canvas of a web page (em++ builds only). The page
// (web/page/) draws the pictures, turns the browser's keys into PC key bytes through
// MapWebKey and puts the user's folders on the emulated drive; this side presents the
// screen model at each key wait and sleeps there with Asyncify, so that the browser
// stays live while the program waits.
#include "platform/hosts/shared/presented.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hosts {

class WebHost : public pc::Host {
  public:
    WebHost();
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void WaitForKey(pc::Machine& m) override;
    void Poll(pc::Machine& m) override;
    void Finish(pc::Machine& m, int exitCode, const char* report) override;

    // Between two runs: sleeps until the page asks for a new one (its "start again",
    // or a folder put in) and returns the folder the run starts in.
    std::string WaitForNewRun();
    // The folder the first run starts in: the sample drawings.
    std::string FirstFolder();

    // From the page, while the program sleeps or between runs.
    bool TakeKey(const char* key, const char* code, unsigned modifiers);
    void RequestStop() { stopRequested_ = true; }
    // The screen as 25 lines of UTF-8, for the page's tests.
    const std::string& ScreenText();
    // The screen as the page gives it to assistive technology (ScreenReading).
    const std::string& Reading();
    // What says, in words, the drawing on a graphics screen: the entry knows it.
    void DescribeDrawingWith(std::function<std::string()> describe) {
        describeDrawing_ = std::move(describe);
    }

  private:
    void Present(const pc::Screen& s);
    void Deliver(pc::Machine& m);

    std::vector<std::uint8_t> typed_; // key bytes taken from the page, not yet queued
    bool ctrlBreak_ = false;
    bool stopRequested_ = false;
    const pc::Machine* shown_ = nullptr; // the machine of the run on screen (kept after its end)
    Presented presented_;
    double lastYield_ = 0;
    std::string text_;
    std::string reading_;
    std::function<std::string()> describeDrawing_;
};

} // namespace hosts
