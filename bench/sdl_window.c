/* The anchor of the window's start in bench/window.sh: the least an SDL2 program does
 * to put a frame in a window of the viewer's size, at the viewer's own settings (the
 * window's own pixels, no OpenGL). It writes "present NANOSECONDS" (the wall clock) on
 * standard error once the frame is sent, as the viewer does with
 * CURVEVIEW_WINDOW_TIMES=1, then waits for its end. */
#include <SDL.h>

#include <stdio.h>
#include <time.h>

int main(void) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "sdl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("sdl_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        fprintf(stderr, "sdl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowWindow(window);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        fprintf(stderr, "sdl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 170));
    SDL_UpdateWindowSurface(window);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(stderr, "present %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_QUIT) break;
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
