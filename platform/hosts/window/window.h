#pragma once
// The window host: the emulated screen in an SDL2 window shaped like the PC's monitor
// (every mode shown at 4:3, sharp pixels, letterboxed in black), the keys pressed there
// as PC key bytes. Alt+Enter switches between the window and the whole desktop. The
// picture is drawn in software into the window's own pixels: on X11 no OpenGL, so no
// graphics driver is loaded; under Wayland, which gives a window no pixels of its own,
// SDL shows them through OpenGL ES, with no shader cache written. A change redraws
// only the pixels it touches.
#include "platform/hosts/shared/display_environment.h"
#include "platform/hosts/shared/presented.h"
#include "platform/hosts/window/scale.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace hosts {

class WindowHost : public pc::Host {
  public:
    // Opens the window (hidden until the first present), its title naming `folder`.
    // Throws std::runtime_error with the reason when SDL finds no display (its
    // invisible drivers count as none) or the window cannot be had.
    explicit WindowHost(const std::string& folder);
    // Closes the window if Finish did not (an exception went past the entry).
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Presents the screen if it changed (or the window asks for it), then sleeps in
    // SDL's event wait until a key byte is queued or Ctrl-Break is flagged. Ctrl+C,
    // Ctrl+Pause and closing the window are Ctrl-Break. While the text cursor shows,
    // the wait wakes every kBlinkMs to blink it.
    void WaitForKey(pc::Machine& m) override;
    // Closes the window and writes the report line, if any, to standard error.
    void Finish(pc::Machine& m, int exitCode, const char* report) override;

    static constexpr int kBlinkMs = 270;

  private:
    // What a picture was made from.
    struct PictureKey {
        Presented screen;
        bool cursorOn = false;
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };

    // The picture of one cursor phase in the window's pixel layout, kept so that a blink
    // of an unchanged screen only draws the cells where the two phases differ.
    struct Phase {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        PictureKey key;
        bool valid = false;
    };

    [[noreturn]] static void Fail(const std::string& what);
    static void StartSize(int& w, int& h);
    void StartVideo();
    bool TakeDriver(const DisplayEnvironment& env, std::string& why);
    void SetIcon();
    void Present(const pc::Screen& s);
    void ShowFirstTime();
    std::vector<Rect> UpdatePhase(const pc::Screen& s, const PictureKey& key, Phase& phase);
    std::vector<Rect> Draw(const Phase& phase, double aspect, const std::vector<Rect>& boxes);
    bool TakeSurface();
    void Put(const Rect* areas, int count);
    void Handle(pc::Machine& m, const SDL_Event& e);
    void ToggleFullscreen();
    void Close();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // the window's pixels, SDL's until the next resize
    SDL_Surface* shadow_ = nullptr;  // ours, drawn into where the window's are not 32-bit
    PixelLayout pixelLayout_;
    Fitter fitter_;
    Phase phases_[2];                  // cursor off, cursor on
    std::vector<std::uint32_t> spare_; // where the next picture is made
    int shown_ = -1;                   // the phase whose picture the window's pixels hold, -1 none
    double pixelAspect_ = 1.0;

    bool redrawAll_ = true; // resized, first shown, or the pixels lost: draw everything
    bool exposed_ = false;  // the window's pixels are right but must reach the screen again
    bool fullscreen_ = false;
    bool forwardedX_ = false; // X11 through ssh's forwarding or the network: no shared memory
    bool closed_ = false;     // the window was closed: the Ctrl-Break was not typed
    bool logTimes_ = false;   // CURVEVIEW_WINDOW_TIMES=1: key and present times on stderr
};

} // namespace hosts
