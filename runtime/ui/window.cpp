#include "zuk/ui/window.h"

#include <algorithm>

#include <SDL.h>

#include "zuk/ui/windowed_app_context.h"

namespace zuk::ui {

// ---- presenter ----------------------------------------------------------------

Presenter::~Presenter() { AttachWindow(nullptr); }

bool Presenter::AttachWindow(Window* window) {
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    window_ = window;
    if (!window || !window->sdl_window()) return window == nullptr;
    // SDL's software renderer: the overlays are all it draws, and it leaves the UI thread
    // independent of the machine's graphics driver. No vertical sync: the message loop paces
    // the frames.
    // The software renderer draws into the window's surface. Left to itself SDL backs that
    // surface with a GL texture: it loads the graphics driver and replaces the window with a
    // new one (the old one vanishes after it was shown). The window system's own frame buffer
    // keeps the window as it was opened. A player's environment setting still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window->sdl_window(), -1, SDL_RENDERER_SOFTWARE);
    return renderer_ != nullptr;
}

bool Presenter::NeedsPaint() {
    if (!renderer_) return false;
    bool needs = damaged_;
    // Every drawer is asked: each notes what it was asked about.
    for (size_t i = 0; i < drawers_.size(); ++i) needs = drawers_[i].second->NeedsPaint() || needs;
    return needs;
}

void Presenter::AddUIDrawer(UIDrawer* drawer, int z_order) {
    damaged_ = true;
    RemoveUIDrawer(drawer);
    drawers_.emplace_back(z_order, drawer);
    std::stable_sort(drawers_.begin(), drawers_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void Presenter::RemoveUIDrawer(UIDrawer* drawer) {
    damaged_ = true;
    std::erase_if(drawers_, [&](const auto& entry) { return entry.second == drawer; });
}

void Presenter::Paint() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // By index, without a copy: a drawer may be removed while the frame is drawn.
    for (size_t i = 0; i < drawers_.size(); ++i) drawers_[i].second->Draw(renderer_);
    SDL_RenderPresent(renderer_);
    damaged_ = false;
    ++frame_count_;
}

// ---- window -------------------------------------------------------------------

Window::Window(WindowedAppContext& context, std::string title, uint32_t width, uint32_t height)
    : context_(context), title_(std::move(title)), width_(width), height_(height) {}

std::unique_ptr<Window> Window::Create(WindowedAppContext& context, const std::string& title, uint32_t width,
                                       uint32_t height) {
    auto* sdl_context = dynamic_cast<SDLWindowedAppContext*>(&context);
    if (!sdl_context || SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    std::unique_ptr<Window> window(new Window(context, title, width, height));
    window->sdl_context_ = sdl_context;
    window->sdl_window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(width), int(height),
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->sdl_window_) return nullptr;
    window->window_id_ = SDL_GetWindowID(window->sdl_window_);
    sdl_context->AddWindow(window.get());
    return window;
}

Window::~Window() {
    if (presenter_) presenter_->AttachWindow(nullptr);
    if (sdl_context_) sdl_context_->RemoveWindow(this);
    if (sdl_window_) SDL_DestroyWindow(sdl_window_);
}

bool Window::Open() {
    if (!sdl_window_) return false;
    if (state_ != State::kNotOpened) return true;
    SDL_ShowWindow(sdl_window_);
    state_ = fullscreen_ ? State::kFullscreen : State::kOpen;
    UpdateDpi();
    auto listeners = listeners_;
    for (auto* l : listeners) l->OnOpened(*this);
    return true;
}

void Window::RequestClose() {
    if (state_ == State::kClosing || state_ == State::kClosed) return;
    HandleClose();
}

void Window::HandleClose() {
    state_ = State::kClosing;
    auto listeners = listeners_;
    for (auto* l : listeners) l->OnClosing(*this);
    // The presenter stays attached: the overlay drawer may still hold its renderer.
    if (sdl_window_) SDL_HideWindow(sdl_window_);
    state_ = State::kClosed;
    for (auto* l : listeners) l->OnClosed(*this);
}

void Window::SetTitle(std::string title) {
    title_ = std::move(title);
    if (sdl_window_) SDL_SetWindowTitle(sdl_window_, title_.c_str());
}

void Window::SetFullscreen(bool fullscreen) {
    const bool was = fullscreen_;
    fullscreen_ = fullscreen;
    if (!sdl_window_) return;
    if (fullscreen && !was) {
        // The window is made the screen's size first, without its frame: a window manager then
        // takes it full screen, and without one (a virtual display, a kiosk) nobody would, while
        // the toolkit takes the window for the screen's size all the same and lays the overlays
        // out past its edges.
        SDL_GetWindowPosition(sdl_window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(sdl_window_, &windowed_.w, &windowed_.h);
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(sdl_window_), 0), &bounds) == 0) {
            SDL_SetWindowBordered(sdl_window_, SDL_FALSE);
            SDL_SetWindowPosition(sdl_window_, bounds.x, bounds.y);
            SDL_SetWindowSize(sdl_window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(sdl_window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (!fullscreen && was) {
        SDL_SetWindowFullscreen(sdl_window_, 0);
        SDL_SetWindowBordered(sdl_window_, SDL_TRUE);
        if (windowed_.w > 0 && windowed_.h > 0) {
            SDL_SetWindowSize(sdl_window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(sdl_window_, windowed_.x, windowed_.y);
        }
    }
    if (state_ == State::kOpen || state_ == State::kFullscreen || state_ == State::kMaximized) {
        state_ = fullscreen ? State::kFullscreen : State::kOpen;
    }
}

void Window::AddListener(WindowListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}
void Window::RemoveListener(WindowListener* listener) { std::erase(listeners_, listener); }

void Window::AddInputListener(WindowInputListener* listener, int z_order) {
    RemoveInputListener(listener);
    input_listeners_.emplace_back(z_order, listener);
    // Higher ordering values see input first.
    std::stable_sort(input_listeners_.begin(), input_listeners_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
}
void Window::RemoveInputListener(WindowInputListener* listener) {
    std::erase_if(input_listeners_, [&](const auto& e) { return e.second == listener; });
}
void Window::AddRawEventObserver(RawEventObserver* observer) {
    if (std::find(raw_observers_.begin(), raw_observers_.end(), observer) == raw_observers_.end()) {
        raw_observers_.push_back(observer);
    }
}
void Window::RemoveRawEventObserver(RawEventObserver* observer) { std::erase(raw_observers_, observer); }

void Window::SetPresenter(Presenter* presenter) {
    if (presenter_ == presenter) return;
    if (presenter_) presenter_->AttachWindow(nullptr);
    presenter_ = presenter;
    if (presenter_) presenter_->AttachWindow(this);
}

uint32_t Window::GetActualPhysicalWidth() const {
    if (!sdl_window_ || size_override_) return width_;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl_window_, &w, &h);
    return uint32_t(std::max(w, 0));
}

uint32_t Window::GetActualPhysicalHeight() const {
    if (!sdl_window_ || size_override_) return height_;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl_window_, &w, &h);
    return uint32_t(std::max(h, 0));
}

void Window::UpdateDpi() {
    float ddpi = 0.0f;
    int display = sdl_window_ ? SDL_GetWindowDisplayIndex(sdl_window_) : -1;
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) {
        dpi_ = uint32_t(ddpi + 0.5f);
    } else {
        dpi_ = 0;
    }
}

void Window::DeliverKeyDown(KeyEvent& event) {
    auto listeners = input_listeners_;
    for (auto& [z, l] : listeners) {
        if (event.handled) break;
        l->OnKeyDown(event);
    }
}

void Window::DeliverResize(uint32_t width, uint32_t height, uint32_t dpi) {
    width_ = width;
    height_ = height;
    dpi_ = dpi;
    size_override_ = true;
    auto listeners = listeners_;
    for (auto* l : listeners) l->OnResize(*this);
}

void Window::HandleSdlEvent(const void* raw) {
    const auto& event = *static_cast<const SDL_Event*>(raw);
    auto observers = raw_observers_;
    for (auto* o : observers) o->OnRawEvent(raw);
    auto listeners = listeners_;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            // Any change of the window's state may have lost its picture.
            if (presenter_) presenter_->MarkDamaged();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    RequestClose();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    for (auto* l : listeners) l->OnResize(*this);
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    UpdateDpi();
                    for (auto* l : listeners) l->OnDpiChanged(*this);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    state_ = State::kMinimized;
                    for (auto* l : listeners) l->OnMinimized(*this);
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (!fullscreen_) state_ = State::kMaximized;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    state_ = fullscreen_ ? State::kFullscreen : State::kOpen;
                    for (auto* l : listeners) l->OnRestored(*this);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    for (auto* l : listeners) l->OnFocusGained(*this);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    for (auto* l : listeners) l->OnFocusLost(*this);
                    break;
                default:
                    break;
            }
            break;
        case SDL_DROPFILE:
            if (event.drop.file) {
                // The loop frees the text once every window has seen the event.
                std::filesystem::path path = std::filesystem::u8path(event.drop.file);
                for (auto* l : listeners) {
                    if (!l->OnFileDrop(*this, path)) break;
                }
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyEvent key;
            key.key_code = event.key.keysym.sym;
            key.repeat_count = event.key.repeat;
            key.pressed = event.type == SDL_KEYDOWN;
            key.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            key.ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
            key.alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (key.pressed) {
                DeliverKeyDown(key);
            } else {
                auto inputs = input_listeners_;
                for (auto& [z, l] : inputs) {
                    if (key.handled) break;
                    l->OnKeyUp(key);
                }
            }
            break;
        }
        default:
            break;
    }
}

bool Window::NeedsPaint() const {
    return presenter_ && (state_ == State::kOpen || state_ == State::kMaximized || state_ == State::kFullscreen) &&
           presenter_->NeedsPaint();
}

void Window::Paint() {
    if (presenter_ && (state_ == State::kOpen || state_ == State::kMaximized || state_ == State::kFullscreen)) {
        presenter_->Paint();
    }
}

}  // namespace zuk::ui
