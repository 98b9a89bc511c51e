#include "platform/hosts/window/window.h"

#include "platform/hosts/shared/display.h"
#include "platform/hosts/shared/utf8_locale.h"
#include "platform/hosts/window/sdl_keys.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/module.h"
#include "platform/machine/program_end.h"
#include "platform/render/render.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace hosts {
namespace {

// For bench/window.sh: "EVENT NANOSECONDS" on standard error, on the wall clock so a
// script can set its own times beside them.
void LogTime(const char* event) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(
        stderr, "%s %lld\n", event,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// SIGTERM and SIGHUP end the program as they do in the terminal, with 128 plus the
// signal's number: noted here, then handed on to SDL's own handler, which turns it
// into the quit event that wakes the wait.
volatile std::sig_atomic_t g_endSignal = 0;
struct sigaction g_sdlActions[2];
constexpr int kEndSignals[2] = {SIGTERM, SIGHUP};

void NoteEndSignal(int sig) {
    g_endSignal = sig;
    for (int i = 0; i < 2; ++i) {
        if (kEndSignals[i] != sig) continue;
        const auto handler = g_sdlActions[i].sa_handler;
        if (handler != SIG_DFL && handler != SIG_IGN && handler != nullptr) handler(sig);
    }
}

void WatchEndSignals() {
    g_endSignal = 0;
    for (int i = 0; i < 2; ++i) {
        struct sigaction sa {};
        sa.sa_handler = NoteEndSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(kEndSignals[i], &sa, &g_sdlActions[i]);
    }
}

void RestoreEndSignals() {
    for (int i = 0; i < 2; ++i)
        sigaction(kEndSignals[i], &g_sdlActions[i], nullptr);
}

// Black around the picture: the parts of the surface outside `dest`.
void FillBars(SDL_Surface* target, const Rect& dest, std::uint32_t black) {
    const SDL_Rect bars[4] = {
        {0, 0, target->w, dest.y},
        {0, dest.y + dest.h, target->w, target->h - dest.y - dest.h},
        {0, dest.y, dest.x, dest.h},
        {dest.x + dest.w, dest.y, target->w - dest.x - dest.w, dest.h},
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
}

} // namespace

WindowHost::WindowHost(const std::string& folder) {
    const char* times = std::getenv("CURVEVIEW_WINDOW_TIMES");
    logTimes_ = times && *times == '1';
    StartVideo();
    int w = 0, h = 0;
    StartSize(w, h);
    const char* home = std::getenv("HOME");
    {
        // Xlib converts the title by the C library's locale, and gives the window no
        // UTF-8 title at all under the "C" one.
        const Utf8Locale utf8;
        window_ = SDL_CreateWindow(WindowTitle(folder, home ? home : "").c_str(),
                                   SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    }
    if (!window_) {
        const std::string why = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        throw std::runtime_error(why);
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    WatchEndSignals();
    try {
        // The pixels reached now, not at the first picture: where there are none to be
        // had (no OpenGL ES under Wayland), the chooser still goes on to the terminal.
        if (!TakeSurface()) Fail("cannot reach the window's pixels");
        SetIcon();
    } catch (...) {
        Close();
        throw;
    }
    SDL_StartTextInput();
}

void WindowHost::Fail(const std::string& what) {
    throw std::runtime_error("window: " + what + ": " + SDL_GetError());
}

WindowHost::~WindowHost() {
    Close();
}

void WindowHost::Close() {
    if (!window_) return;
    SDL_StopTextInput();
    if (shadow_) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    surface_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    RestoreEndSignals();
    SDL_Quit();
}

// The window's pixels after a resize (SDL makes them anew). Where they are not 32-bit
// with whole-byte channels, the picture is drawn into a surface of ours and blitted.
bool WindowHost::TakeSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    const SDL_PixelFormat* f = surface_->format;
    const bool direct = f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 &&
                        f->Rshift % 8 == 0 && f->Gshift % 8 == 0 && f->Bshift % 8 == 0;
    PixelLayout layout{16, 8, 0, 0};
    if (direct) layout = PixelLayout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    if (shadow_ && (direct || shadow_->w != surface_->w || shadow_->h != surface_->h)) {
        SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
    }
    if (!direct && !shadow_) {
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                 SDL_PIXELFORMAT_XRGB8888);
        if (!shadow_) Fail("cannot make the window's picture");
    }
    if (!(layout == pixelLayout_)) {
        // The kept pictures are in the old layout.
        for (Phase& phase : phases_)
            phase.valid = false;
        shown_ = -1;
        pixelLayout_ = layout;
    }
    return true;
}

// Sends the drawn areas (all of the window for none) to the screen. When the window's
// pixels went stale meanwhile (a resize SDL has not told of yet), marks everything to be
// drawn again on the new ones.
void WindowHost::Put(const Rect* areas, int count) {
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < count; ++i)
        if (areas[i].w > 0 && areas[i].h > 0)
            rects.push_back(SDL_Rect{areas[i].x, areas[i].y, areas[i].w, areas[i].h});
    if (count > 0 && rects.empty()) return;
    if (shadow_) {
        if (rects.empty()) {
            SDL_BlitSurface(shadow_, nullptr, surface_, nullptr);
        } else {
            for (SDL_Rect r : rects)
                SDL_BlitSurface(shadow_, &r, surface_, &r);
        }
    }
    const int failed = rects.empty() ? SDL_UpdateWindowSurface(window_)
                                     : SDL_UpdateWindowSurfaceRects(window_, rects.data(),
                                                                    static_cast<int>(rects.size()));
    if (failed != 0) {
        // Stale after a resize: everything is drawn again on the new pixels.
        surface_ = nullptr;
        redrawAll_ = true;
    }
}

void WindowHost::Present(const pc::Screen& s) {
    // The cursor blinks on a free-running clock, like the adapter's own.
    const bool blinking = !s.graphics && s.CursorVisible();
    const bool phaseOn = (SDL_GetTicks64() / kBlinkMs) % 2 == 0;
    const PictureKey key{Presented::Of(s), blinking && phaseOn};
    const int k = key.cursorOn ? 1 : 0;
    Phase& phase = phases_[k];
    const bool current = phase.valid && phase.key == key;
    if (current && shown_ == k && !redrawAll_ && !exposed_ && surface_) return;

    const bool firstShow = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
    if (firstShow) {
        // Shown before it is drawn: pixels put into a window not yet on the screen are lost.
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        redrawAll_ = true;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!surface_ || redrawAll_) {
            if (!TakeSurface()) Fail("cannot reach the window's pixels");
            redrawAll_ = true;
        }
        std::vector<Rect> boxes;
        if (!phase.valid || !(phase.key == key)) {
            const render::Picture pic = render::RenderScreen(s, key.cursorOn);
            // The renderer's picture is at most 720 x 480; anything else is a fault upstream.
            if (pic.width < 1 || pic.height < 1 ||
                pic.rgba.size() != static_cast<std::size_t>(pic.width) * pic.height * 4)
                throw std::runtime_error("window: the screen picture is malformed");
            PackPicture(pic.rgba, pixelLayout_, spare_);
            if (shown_ >= 0 && !redrawAll_)
                boxes = ChangedBoxes(phases_[shown_].pixels, spare_, pic.width, pic.height);
            phase.pixels.swap(spare_); // the old picture's memory serves the next
            phase.width = pic.width;
            phase.height = pic.height;
            phase.key = key;
            phase.valid = true;
        } else if (shown_ != k && shown_ >= 0 && !redrawAll_) {
            PictureKey other = phases_[shown_].key;
            other.cursorOn = key.cursorOn;
            if (other == key && !key.screen.graphics) {
                // A blink of an unchanged text screen: only the cursor's cell differs.
                const int cellW = phase.width / pc::Screen::kTextCols;
                const int cellH = phase.height / pc::Screen::kTextRows;
                boxes.push_back(
                    Rect{key.screen.cursorCol * cellW, key.screen.cursorRow * cellH, cellW, cellH});
            } else {
                boxes =
                    ChangedBoxes(phases_[shown_].pixels, phase.pixels, phase.width, phase.height);
            }
        }
        const double aspect = render::ScreenShape(s).pixelAspect;
        if (shown_ < 0 || aspect != pixelAspect_ || fitter_.pictureWidth() != phase.width ||
            fitter_.pictureHeight() != phase.height)
            redrawAll_ = true;
        pixelAspect_ = aspect;

        SDL_Surface* target = shadow_ ? shadow_ : surface_;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) Fail("cannot draw the window");
        auto* out = static_cast<std::uint32_t*>(target->pixels);
        const auto pitch = static_cast<std::size_t>(target->pitch) / 4;
        std::vector<Rect> areas;
        if (redrawAll_) {
            fitter_.Setup(phase.width, phase.height,
                          FitPicture(target->w, target->h, phase.width, phase.height, aspect));
            FillBars(target, fitter_.layout().dest, pixelLayout_.opaque);
            fitter_.Draw(phase.pixels, fitter_.layout().dest, out, pitch);
        } else {
            for (const Rect& box : boxes) {
                areas.push_back(fitter_.Touched(box));
                fitter_.Draw(phase.pixels, areas.back(), out, pitch);
            }
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        const bool all = redrawAll_ || exposed_;
        redrawAll_ = false;
        shown_ = k;
        if (all) {
            Put(nullptr, 0);
        } else if (!areas.empty()) {
            Put(areas.data(), static_cast<int>(areas.size()));
        }
        if (!redrawAll_) break; // else the pixels went stale: once more on the new ones
    }
    exposed_ = false;
    if (logTimes_) LogTime("present");
}

void WindowHost::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    redrawAll_ = true;
}

void WindowHost::Handle(pc::Machine& m, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window asks the program to stop, as Ctrl-Break does.
        m.keyboard.ctrlBreak = true;
        closed_ = true;
        break;
    case SDL_KEYDOWN: {
        if (logTimes_) LogTime("key");
        const WindowKey key = MapKeyDown(e.key.keysym.sym, e.key.keysym.mod);
        for (std::uint8_t b : key.bytes)
            m.keyboard.PushChar(b);
        if (key.ctrlBreak) m.keyboard.ctrlBreak = true;
        if (key.toggleFullscreen && !e.key.repeat) ToggleFullscreen();
        break;
    }
    case SDL_TEXTINPUT:
        for (std::uint8_t b :
             MapTextInput(e.text.text, static_cast<std::uint16_t>(SDL_GetModState())))
            m.keyboard.PushChar(b);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // SDL makes the window's pixels anew at the next look.
            redrawAll_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            exposed_ = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // The close button, taken here and not only as SDL's quit: that one does not
            // come when SDL_QUIT_ON_LAST_WINDOW_CLOSE=0 is in the environment.
            m.keyboard.ctrlBreak = true;
            closed_ = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void WindowHost::WaitForKey(pc::Machine& m) {
    if (!window_) throw std::logic_error("window: waiting for a key after the window was closed");
    for (;;) {
        Present(m.screen);
        if (!m.keyboard.Empty() || m.keyboard.ctrlBreak) return;
        // Sleep until an event comes; while the cursor blinks, until its next turn too.
        const bool blinking = !m.screen.graphics && m.screen.CursorVisible();
        SDL_Event e;
        int got = 0;
        if (blinking) {
            const auto untilTurn = kBlinkMs - static_cast<int>(SDL_GetTicks64() % kBlinkMs);
            got = SDL_WaitEventTimeout(&e, untilTurn);
        } else {
            got = SDL_WaitEvent(&e);
            if (!got) Fail("waiting for events failed");
        }
        if (!got) continue; // the blink's turn
        Handle(m, e);
        while (SDL_PollEvent(&e))
            Handle(m, e);
        if (g_endSignal != 0) throw pc::ProgramEnd{128 + g_endSignal, ""};
    }
}

void WindowHost::Finish(pc::Machine&, int exitCode, const char* report) {
    Close();
    // The "^C" of a Ctrl-Break is the echo of a key typed; closing the window typed none.
    const bool closedHere = closed_ && exitCode == 255;
    if (report && *report && !closedHere) {
        std::fputs(report, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

} // namespace hosts

// The module's entry, the one name it shows to the program that loads it.
extern "C" __attribute__((visibility("default"))) pc::Host*
curveview_open_window(const hosts::WindowRequest& request, std::string& why) {
    try {
        return new hosts::WindowHost(request.folder);
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
}
