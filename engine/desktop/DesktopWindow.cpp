/*
 * Opens the window and its OpenGL context in the constructor and releases them in reverse order in
 * the destructor. Hints and GL attributes are set before SDL_CreateWindow, because SDL reads them
 * while creating the window and context. A step that fails undoes the earlier ones and throws, so
 * a constructed object holds both a window and a context.
 */
#include "engine/desktop/DesktopWindow.h"

#include <SDL.h>

#include <stdexcept>

namespace engine {

DesktopWindow::DesktopWindow(const std::string& title, int width, int height, bool vsync) {
    // The game takes touches itself; SDL must not turn them into mouse events or back.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("no display: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The driver draws off-screen; the window only shows the result.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        // The error text is copied first, since the clean-up calls may replace it. A throwing
        // constructor never reaches the destructor, so each failure path releases by hand.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open a window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("no OpenGL 3.3 core context: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // SDL_GL_SetSwapInterval needs a current context and returns 0 on success; if the driver
    // refuses, vsync_ stays false although it was asked for.
    vsync_ = vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    SDL_StartTextInput();
}

DesktopWindow::~DesktopWindow() {
    SDL_StopTextInput();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

unsigned DesktopWindow::id() const {
    return SDL_GetWindowID(window_);
}

void DesktopWindow::WindowSize(int& w, int& h) const {
    SDL_GetWindowSize(window_, &w, &h);
}

void DesktopWindow::DrawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
}

void DesktopWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
