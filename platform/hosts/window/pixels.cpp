// The window's pixels: taken from SDL, drawn into (all of the picture, or the boxes that
// changed), and sent to the screen.
#include "platform/hosts/window/window.h"

#include "platform/hosts/window/layout.h"
#include "platform/render/render.h"

#include <SDL.h>

#include <stdexcept>
#include <vector>

namespace hosts {
namespace {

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

// Shown before it is drawn: pixels put into a window not yet on the screen are lost.
void WindowHost::ShowFirstTime() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    redrawAll_ = true;
}

// Brings the picture of `key` into `phase` (made anew only when it is stale) and returns
// the boxes of the picture that differ from what the window shows: none when all of it
// is drawn anyway.
std::vector<Rect> WindowHost::UpdatePhase(const pc::Screen& s, const PictureKey& key,
                                          Phase& phase) {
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
        return boxes;
    }
    if (shown_ < 0 || &phases_[shown_] == &phase || redrawAll_) return boxes;
    PictureKey other = phases_[shown_].key;
    other.cursorOn = key.cursorOn;
    if (other == key && !key.screen.graphics) {
        // A blink of an unchanged text screen: only the cursor's cell differs.
        const int cellW = phase.width / pc::Screen::kTextCols;
        const int cellH = phase.height / pc::Screen::kTextRows;
        boxes.push_back(
            Rect{key.screen.cursorCol * cellW, key.screen.cursorRow * cellH, cellW, cellH});
    } else {
        boxes = ChangedBoxes(phases_[shown_].pixels, phase.pixels, phase.width, phase.height);
    }
    return boxes;
}

// Draws the phase's picture into the window's pixels (or ours): all of it, fitted and
// with the bars around it, when everything is to be drawn, else the boxes that changed.
// Returns the window's areas drawn, none for all.
std::vector<Rect> WindowHost::Draw(const Phase& phase, double aspect,
                                   const std::vector<Rect>& boxes) {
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
    return areas;
}

} // namespace hosts
