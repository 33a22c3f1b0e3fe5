// A top-level window over SDL, its listeners and the presenter that draws it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace zuk::ui {

class WindowedAppContext;
class SDLWindowedAppContext;
class Window;

struct KeyEvent {
    int32_t key_code = 0;  // SDL key code
    int32_t repeat_count = 0;
    bool pressed = true;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool handled = false;
};

struct MouseEvent {
    int32_t x = 0, y = 0;
    int32_t button = 0;
    int32_t scroll_x = 0, scroll_y = 0;
};

class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void OnOpened(Window&) {}                                                // 1
    virtual void OnClosing(Window&) {}                                               // 2
    virtual bool OnFileDrop(Window&, const std::filesystem::path&) { return true; }  // 3
    virtual void OnMinimized(Window&) {}                                             // 4
    virtual void OnRestored(Window&) {}                                              // 5
    virtual void OnDpiChanged(Window&) {}                                            // 6
    virtual void OnResize(Window&) {}                                                // 7
    virtual void OnFocusGained(Window&) {}                                           // 8
    virtual void OnFocusLost(Window&) {}                                             // 9
    virtual void OnClosed(Window&) {}                                                // 10
};

class WindowInputListener {
public:
    virtual ~WindowInputListener() = default;
    virtual void OnKeyDown(KeyEvent&) {}
    virtual void OnKeyUp(KeyEvent&) {}
    virtual void OnKeyChar(KeyEvent&) {}
    virtual void OnMouseDown(MouseEvent&) {}
    virtual void OnMouseMove(MouseEvent&) {}
    virtual void OnMouseUp(MouseEvent&) {}
    virtual void OnMouseWheel(MouseEvent&) {}
    virtual void OnTouchEvent(MouseEvent&) {}
};

// Something drawn over the window's picture each frame (the overlays).
class UIDrawer {
public:
    virtual ~UIDrawer() = default;
    virtual void Draw(SDL_Renderer* renderer) = 0;
    // Whether what the drawer shows changed since it last drew (a drawer that cannot tell says
    // yes, and is drawn at the display's rate).
    virtual bool NeedsPaint() { return true; }
};

// Sees every raw SDL event of the window before the listeners (the overlay drawer).
class RawEventObserver {
public:
    virtual ~RawEventObserver() = default;
    virtual void OnRawEvent(const void* sdl_event) = 0;
};

// Puts frames on a window: clears it, lets the UI drawers draw in order and presents.
class Presenter {
public:
    Presenter() = default;
    virtual ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Binds the presenter to a window (none detaches); makes its renderer.
    virtual bool AttachWindow(Window* window);
    virtual void Paint();
    // Whether a paint would show something new: the window's picture was lost or resized, or a
    // drawer's content changed.
    bool NeedsPaint();
    // The window system lost the picture (exposed, resized, shown again): the next paint redraws.
    void MarkDamaged() { damaged_ = true; }
    void AddUIDrawer(UIDrawer* drawer, int z_order);
    void RemoveUIDrawer(UIDrawer* drawer);
    SDL_Renderer* renderer() const { return renderer_; }
    Window* window() const { return window_; }
    uint64_t frame_count() const { return frame_count_; }

private:
    Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<std::pair<int, UIDrawer*>> drawers_;
    uint64_t frame_count_ = 0;
    bool damaged_ = true;
};

// Draws simple shapes for the overlays with the presenter's renderer.
class ImmediateDrawer {
public:
    virtual ~ImmediateDrawer() = default;
    void SetPresenter(Presenter* presenter) { presenter_ = presenter; }
    Presenter* presenter() const { return presenter_; }

private:
    Presenter* presenter_ = nullptr;
};

class Window {
public:
    static constexpr uint32_t kBaseDpi = 96;

    enum class State : uint32_t {
        kNotOpened = 0,
        kOpen = 1,
        kMinimized = 2,
        kMaximized = 3,
        kFullscreen = 4,
        kClosing = 5,
        kClosed = 6,
    };

    static std::unique_ptr<Window> Create(WindowedAppContext& context, const std::string& title, uint32_t width,
                                          uint32_t height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Open();
    // Asks the window to close, as the close button does.
    void RequestClose();

    const std::string& title() const { return title_; }
    void SetTitle(std::string title);
    bool IsFullscreen() const { return fullscreen_; }
    // Full screen on the display the window is on (borderless, the display's size, also without
    // a window manager); back to the window's place and size before it.
    void SetFullscreen(bool fullscreen);

    void AddListener(WindowListener* listener);
    void RemoveListener(WindowListener* listener);
    void AddInputListener(WindowInputListener* listener, int z_order);
    void RemoveInputListener(WindowInputListener* listener);
    void AddRawEventObserver(RawEventObserver* observer);
    void RemoveRawEventObserver(RawEventObserver* observer);

    void SetPresenter(Presenter* presenter);
    Presenter* presenter() const { return presenter_; }

    State state() const { return state_; }
    uint32_t GetActualPhysicalWidth() const;
    uint32_t GetActualPhysicalHeight() const;
    // Dots per inch the window's display reports; 0 when it reports none.
    uint32_t GetDpi() const { return dpi_; }
    SDL_Window* sdl_window() const { return sdl_window_; }
    uint32_t sdl_window_id() const { return window_id_; }
    WindowedAppContext& app_context() const { return context_; }

    // Called by the message loop.
    void HandleSdlEvent(const void* sdl_event);
    // Whether the window is shown and a paint would change its picture.
    bool NeedsPaint() const;
    void Paint();

    // Test hooks: feed the listeners as the matching SDL events would.
    void DeliverKeyDown(KeyEvent& event);
    void DeliverResize(uint32_t width, uint32_t height, uint32_t dpi);

private:
    Window(WindowedAppContext& context, std::string title, uint32_t width, uint32_t height);
    void HandleClose();
    void UpdateDpi();

    WindowedAppContext& context_;
    SDLWindowedAppContext* sdl_context_ = nullptr;
    std::string title_;
    uint32_t width_;
    uint32_t height_;
    uint32_t dpi_ = 0;
    bool size_override_ = false;  // set by DeliverResize
    bool fullscreen_ = false;
    // The window's place and size before it went full screen.
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_;
    State state_ = State::kNotOpened;
    SDL_Window* sdl_window_ = nullptr;
    uint32_t window_id_ = 0;
    Presenter* presenter_ = nullptr;
    std::vector<WindowListener*> listeners_;
    std::vector<std::pair<int, WindowInputListener*>> input_listeners_;
    std::vector<RawEventObserver*> raw_observers_;
};

}  // namespace zuk::ui
