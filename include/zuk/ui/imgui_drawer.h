// Dear ImGui over the presenter's SDL renderer, and the overlay dialogs it draws.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "zuk/ui/window.h"

struct ImGuiContext;
struct ImGuiIO;
struct ImGuiStyle;
struct ImFontAtlas;

namespace zuk::ui {

class ImGuiDialog;

// Style values the drawer applies beyond ImGui's own.
struct DrawerStyle {
    float font_size = 15.0f;
    float scale = 1.0f;
};

class ImGuiDrawer final : public UIDrawer, public RawEventObserver {
public:
    using FontCallback = std::function<void(ImFontAtlas&)>;
    using StyleCallback = std::function<void(ImGuiStyle&, DrawerStyle&)>;

    ImGuiDrawer(Window* window, int z_order, FontCallback fonts = {}, StyleCallback style = {});
    ~ImGuiDrawer() override;

    void SetPresenter(Presenter* presenter);
    void SetImmediateDrawer(ImmediateDrawer* drawer) { immediate_drawer_ = drawer; }
    ImmediateDrawer* immediate_drawer() const { return immediate_drawer_; }
    ImGuiIO& GetIO();
    Window* window() const { return window_; }

    void AddDialog(ImGuiDialog* dialog);
    void RemoveDialog(ImGuiDialog* dialog);
    size_t dialog_count() const { return dialogs_.size(); }

    void Draw(SDL_Renderer* renderer) override;
    // True when a dialog came or went, input reached the overlays, a dialog's content stamp
    // moved since the last frame, or the frames after such a change (ImGui lays a new window
    // out over two) are not drawn yet. Without dialogs nothing is shown, and nothing changes.
    bool NeedsPaint() override;
    void OnRawEvent(const void* sdl_event) override;

private:
    void EnsureBackends(SDL_Renderer* renderer);
    void ShutdownBackends();

    Window* window_;
    int z_order_;
    FontCallback font_callback_;
    StyleCallback style_callback_;
    Presenter* presenter_ = nullptr;
    ImmediateDrawer* immediate_drawer_ = nullptr;
    ImGuiContext* context_ = nullptr;
    ImGuiIO* io_ = nullptr;
    SDL_Renderer* backend_renderer_ = nullptr;
    // The dialogs' content stamps, combined.
    uint64_t ContentStamp();

    std::vector<ImGuiDialog*> dialogs_;
    bool drawing_ = false;
    bool dialogs_changed_ = true;
    bool input_seen_ = false;
    uint64_t drawn_stamp_ = 0;
    int settle_frames_ = 0;
};

// A place on the screen, in the drawer's display units.
struct DialogRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool Overlaps(const DialogRect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
};

class ImGuiDialog {
public:
    explicit ImGuiDialog(ImGuiDrawer* drawer);
    virtual ~ImGuiDialog();
    ImGuiDialog(const ImGuiDialog&) = delete;
    ImGuiDialog& operator=(const ImGuiDialog&) = delete;

    ImGuiDrawer* drawer() const { return drawer_; }
    // Draws the dialog's windows inside the current ImGui frame.
    virtual void OnDraw(ImGuiIO& io) = 0;
    // A number that moves whenever what the dialog shows changes by itself (not through the
    // player's input, which the drawer sees): the drawer paints again when it moves.
    virtual uint64_t ContentStamp() { return 0; }
    // Where the dialog's window stood in the last frame it was drawn (all zero before).
    const DialogRect& last_rect() const { return last_rect_; }

protected:
    // Notes the place of the ImGui window being drawn (call between its Begin and End).
    void RecordRect();
    // Whether the dialog is to be placed anew this frame: its first, and any after the
    // display's size changed (full screen on or off, the window resized), so that it lies
    // inside the new size; otherwise it stays where the player put it.
    bool PlaceAnew(float display_width, float display_height);

private:
    ImGuiDrawer* drawer_;
    DialogRect last_rect_;
    float placed_width_ = -1.0f;
    float placed_height_ = -1.0f;
};

}  // namespace zuk::ui
