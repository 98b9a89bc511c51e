#include "platform/hosts/headless/headless.h"

#include "platform/render/png.h"
#include "platform/render/render.h"

#include <sstream>

namespace hosts {

HeadlessHost& HeadlessHost::Type(std::string_view cp437) {
    KeyStep step;
    for (char c : cp437)
        step.bytes.push_back(static_cast<std::uint8_t>(c));
    script_.push_back(std::move(step));
    return *this;
}

HeadlessHost& HeadlessHost::Key(std::uint8_t ch) {
    script_.push_back(KeyStep{{ch}, false});
    return *this;
}

HeadlessHost& HeadlessHost::Extended(std::uint8_t scan) {
    script_.push_back(KeyStep{{0, scan}, false});
    return *this;
}

HeadlessHost& HeadlessHost::CtrlBreak() {
    script_.push_back(KeyStep{{}, true});
    return *this;
}

void HeadlessHost::WaitForKey(pc::Machine& m) {
    if (onWait) onWait(m, waits);
    ++waits;
    if (next_ >= script_.size()) {
        // The screen says where the program waits.
        std::ostringstream msg;
        msg << "the key script ran out at wait " << waits << "; the screen:\n"
            << ScreenText(m.screen);
        throw OutOfKeys(msg.str());
    }
    const KeyStep& step = script_[next_++];
    for (auto b : step.bytes)
        m.keyboard.PushChar(b);
    if (step.ctrlBreak) m.keyboard.ctrlBreak = true;
}

void HeadlessHost::Finish(pc::Machine&, int code, const char* line) {
    finished = true;
    exitCode = code;
    report = line ? line : "";
}

void WriteScreenPng(const pc::Screen& s, const std::string& path) {
    render::WriteFile(path, render::EncodePng(render::ScreenAtItsShape(s)));
}

} // namespace hosts
