// The SDL functions the window uses, taken from libSDL2 only when a window is opened.
// Linked, SDL and the 47 libraries under it (X11, Wayland, sound, D-Bus ...) would be
// mapped and bound at every start, the terminal's too: a third of its start-up time
// and of its memory. Each function here forwards to the library's own; until the
// library is loaded, by SDL_InitSubSystem, each gives its failure value.
#include <SDL.h>

#include <dlfcn.h>
#include <string>

namespace {

struct Sdl {
#define CURVEVIEW_SDL_FUNCTIONS(X)                                                           \
    X(CreateRenderer) X(CreateTexture) X(CreateWindow) X(DestroyRenderer) X(DestroyTexture)  \
    X(DestroyWindow) X(GetDisplayUsableBounds) X(GetError) X(GetModState) X(GetRendererInfo) \
    X(GetRendererOutputSize) X(GetTicks64) X(GetWindowFlags) X(InitSubSystem) X(PollEvent)   \
    X(Quit) X(RaiseWindow) X(RenderClear) X(RenderCopy) X(RenderPresent)                     \
    X(SetRenderDrawColor) X(SetRenderTarget) X(SetTextureScaleMode) X(SetWindowFullscreen)   \
    X(SetWindowMinimumSize) X(ShowWindow) X(StartTextInput) X(StopTextInput)                 \
    X(UpdateTexture) X(WaitEvent) X(WaitEventTimeout)
#define CURVEVIEW_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    CURVEVIEW_SDL_FUNCTIONS(CURVEVIEW_SDL_POINTER)
#undef CURVEVIEW_SDL_POINTER
};

Sdl g_sdl;
bool g_loaded = false;
std::string g_loadError = "SDL is not loaded";

// Loads the library once; kept for the rest of the run (SDL_Quit leaves it usable).
bool Load() {
    if (g_loaded) return true;
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char* why = dlerror();
        g_loadError = std::string("cannot load libSDL2-2.0.so.0: ") + (why ? why : "");
        return false;
    }
    Sdl s;
    bool all = true;
#define CURVEVIEW_SDL_FIND(name)                                                   \
    s.name = reinterpret_cast<decltype(s.name)>(dlsym(lib, "SDL_" #name));         \
    if (s.name == nullptr) {                                                       \
        all = false;                                                               \
        g_loadError = "libSDL2-2.0.so.0 has no SDL_" #name " (SDL 2.0.18 or newer)"; \
    }
    CURVEVIEW_SDL_FUNCTIONS(CURVEVIEW_SDL_FIND)
#undef CURVEVIEW_SDL_FIND
    if (!all) {
        dlclose(lib);
        return false;
    }
    g_sdl = s;
    g_loaded = true;
    return true;
}

} // namespace

extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    return Load() ? g_sdl.InitSubSystem(flags) : -1;
}
const char* SDL_GetError(void) {
    return g_loaded ? g_sdl.GetError() : g_loadError.c_str();
}
void SDL_Quit(void) {
    if (g_loaded) g_sdl.Quit();
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return g_loaded ? g_sdl.CreateWindow(title, x, y, w, h, flags) : nullptr;
}
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    return g_loaded ? g_sdl.CreateRenderer(window, index, flags) : nullptr;
}
SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    return g_loaded ? g_sdl.CreateTexture(renderer, format, access, w, h) : nullptr;
}
void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    if (g_loaded) g_sdl.DestroyRenderer(renderer);
}
void SDL_DestroyTexture(SDL_Texture* texture) {
    if (g_loaded) g_sdl.DestroyTexture(texture);
}
void SDL_DestroyWindow(SDL_Window* window) {
    if (g_loaded) g_sdl.DestroyWindow(window);
}
int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    return g_loaded ? g_sdl.GetDisplayUsableBounds(displayIndex, rect) : -1;
}
SDL_Keymod SDL_GetModState(void) {
    return g_loaded ? g_sdl.GetModState() : KMOD_NONE;
}
int SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info) {
    return g_loaded ? g_sdl.GetRendererInfo(renderer, info) : -1;
}
int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    return g_loaded ? g_sdl.GetRendererOutputSize(renderer, w, h) : -1;
}
Uint64 SDL_GetTicks64(void) {
    return g_loaded ? g_sdl.GetTicks64() : 0;
}
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    return g_loaded ? g_sdl.GetWindowFlags(window) : 0;
}
int SDL_PollEvent(SDL_Event* event) {
    return g_loaded ? g_sdl.PollEvent(event) : 0;
}
void SDL_RaiseWindow(SDL_Window* window) {
    if (g_loaded) g_sdl.RaiseWindow(window);
}
int SDL_RenderClear(SDL_Renderer* renderer) {
    return g_loaded ? g_sdl.RenderClear(renderer) : -1;
}
int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect) {
    return g_loaded ? g_sdl.RenderCopy(renderer, texture, srcrect, dstrect) : -1;
}
void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (g_loaded) g_sdl.RenderPresent(renderer);
}
int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return g_loaded ? g_sdl.SetRenderDrawColor(renderer, r, g, b, a) : -1;
}
int SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    return g_loaded ? g_sdl.SetRenderTarget(renderer, texture) : -1;
}
int SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode) {
    return g_loaded ? g_sdl.SetTextureScaleMode(texture, scaleMode) : -1;
}
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return g_loaded ? g_sdl.SetWindowFullscreen(window, flags) : -1;
}
void SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h) {
    if (g_loaded) g_sdl.SetWindowMinimumSize(window, min_w, min_h);
}
void SDL_ShowWindow(SDL_Window* window) {
    if (g_loaded) g_sdl.ShowWindow(window);
}
void SDL_StartTextInput(void) {
    if (g_loaded) g_sdl.StartTextInput();
}
void SDL_StopTextInput(void) {
    if (g_loaded) g_sdl.StopTextInput();
}
int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    return g_loaded ? g_sdl.UpdateTexture(texture, rect, pixels, pitch) : -1;
}
int SDL_WaitEvent(SDL_Event* event) {
    return g_loaded ? g_sdl.WaitEvent(event) : 0;
}
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    return g_loaded ? g_sdl.WaitEventTimeout(event, timeout) : 0;
}

} // extern "C"
