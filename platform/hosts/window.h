#pragma once
// The window host: the emulated screen in an SDL2 window shaped like the PC's monitor
// (every mode shown at 4:3, sharp pixels, letterboxed in black), the keys pressed there
// as PC key bytes. Alt+Enter switches between the window and the whole desktop.
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace hosts {

class WindowHost : public pc::Host {
  public:
    // Opens the window (hidden until the first present). Throws std::runtime_error with
    // SDL's reason when the video system, the window or its renderer cannot be had.
    WindowHost();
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
    // What the shown picture was made from; a present is due when it differs.
    struct PictureKey {
        std::uint64_t version = 0;
        bool cursorOn = false;
        int cursorCol = 0, cursorRow = 0;
        std::uint16_t cursorShape = 0;
        bool graphics = false;
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };

    // The picture of one cursor phase, kept so that a blink only shows the other one.
    struct Phase {
        SDL_Texture* picture = nullptr; // the native picture, sampled nearest
        SDL_Texture* sharp = nullptr;   // enlarged by whole factors, sampled linear
        int width = 0, height = 0;      // of the picture
        int sharpW = 0, sharpH = 0;
        PictureKey key;
        bool valid = false;      // `picture` shows `key`
        bool sharpFresh = false; // `sharp` was drawn from `picture` as it is
    };

    void Present(const pc::Screen& s);
    void Compose(Phase& phase);
    void DropTextures();
    void Handle(pc::Machine& m, const SDL_Event& e);
    void ToggleFullscreen();
    void Close();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Phase phases_[2];      // cursor off, cursor on
    bool targets_ = false; // the renderer can draw into textures
    int maxTexture_ = 0;
    double pixelAspect_ = 1.0;

    bool shownOnce_ = false;
    bool windowDirty_ = true; // exposed, resized, or textures lost
    PictureKey shownKey_;
    bool fullscreen_ = false;
    bool logTimes_ = false; // CURVEVIEW_WINDOW_TIMES=1: key and present times on stderr
};

} // namespace hosts
