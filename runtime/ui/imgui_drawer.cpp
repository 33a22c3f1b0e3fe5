#include "zuk/ui/imgui_drawer.h"

#include <algorithm>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

namespace zuk::ui {

namespace {
// Frames drawn after a change: ImGui sizes a new or changed window in the frame after it first
// lays it out, and shows hover and press states a frame after the input. A change of a dialog's
// content alone needs the one frame its window's size follows it in.
constexpr int kSettleFrames = 2;
constexpr int kContentSettleFrames = 1;
}  // namespace

ImGuiDrawer::ImGuiDrawer(Window* window, int z_order, FontCallback fonts, StyleCallback style)
    : window_(window), z_order_(z_order), font_callback_(std::move(fonts)), style_callback_(std::move(style)) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io_ = &io;
    io.IniFilename = nullptr;  // overlay placement is not kept between runs
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    DrawerStyle drawer_style;
    if (style_callback_) style_callback_(ImGui::GetStyle(), drawer_style);
    ImFontConfig config;
    config.SizePixels = drawer_style.font_size;
    io.Fonts->AddFontDefault(&config);
    if (font_callback_) font_callback_(*io.Fonts);
    io.FontGlobalScale = drawer_style.scale;
    if (window_) window_->AddRawEventObserver(this);
    if (previous) ImGui::SetCurrentContext(previous);
}

ImGuiDrawer::~ImGuiDrawer() {
    if (presenter_) presenter_->RemoveUIDrawer(this);
    if (window_) window_->RemoveRawEventObserver(this);
    ImGui::SetCurrentContext(context_);
    ShutdownBackends();
    ImGui::DestroyContext(context_);
}

void ImGuiDrawer::SetPresenter(Presenter* presenter) {
    if (presenter_) presenter_->RemoveUIDrawer(this);
    presenter_ = presenter;
    if (presenter_) presenter_->AddUIDrawer(this, z_order_);
}

// Other threads ask too (the input system's active rule), so this touches no ImGui global.
ImGuiIO& ImGuiDrawer::GetIO() { return *io_; }

void ImGuiDrawer::AddDialog(ImGuiDialog* dialog) {
    dialogs_changed_ = true;
    if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end()) dialogs_.push_back(dialog);
}

void ImGuiDrawer::RemoveDialog(ImGuiDialog* dialog) {
    dialogs_changed_ = true;
    std::erase(dialogs_, dialog);
}

uint64_t ImGuiDrawer::ContentStamp() {
    uint64_t stamp = dialogs_.size();
    for (ImGuiDialog* dialog : dialogs_) stamp = stamp * 0x100000001B3ull ^ dialog->ContentStamp();
    return stamp;
}

bool ImGuiDrawer::NeedsPaint() {
    if (dialogs_changed_ || settle_frames_ > 0) return true;
    if (dialogs_.empty()) return false;
    return input_seen_ || ContentStamp() != drawn_stamp_;
}

void ImGuiDrawer::ShutdownBackends() {
    if (!backend_renderer_) return;
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    backend_renderer_ = nullptr;
}

void ImGuiDrawer::EnsureBackends(SDL_Renderer* renderer) {
    if (backend_renderer_ == renderer) return;
    ShutdownBackends();
    if (!renderer || !window_ || !window_->sdl_window()) return;
    ImGui_ImplSDL2_InitForSDLRenderer(window_->sdl_window());
    ImGui_ImplSDLRenderer_Init(renderer);
    backend_renderer_ = renderer;
}

void ImGuiDrawer::Draw(SDL_Renderer* renderer) {
    ImGui::SetCurrentContext(context_);
    EnsureBackends(renderer);
    // What this frame shows; a change gets the frames ImGui takes to settle after it.
    const uint64_t stamp = ContentStamp();
    const bool laid_out_anew = dialogs_changed_ || input_seen_;
    const bool content_changed = stamp != drawn_stamp_;
    dialogs_changed_ = false;
    input_seen_ = false;
    drawn_stamp_ = stamp;
    if (laid_out_anew) {
        settle_frames_ = kSettleFrames;
    } else if (content_changed) {
        settle_frames_ = std::max(settle_frames_ - 1, kContentSettleFrames);
    } else if (settle_frames_ > 0) {
        --settle_frames_;
    }
    if (!backend_renderer_ || dialogs_.empty()) return;
    drawing_ = true;
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    for (size_t i = 0; i < dialogs_.size(); ++i) dialogs_[i]->OnDraw(io);
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    drawing_ = false;
}

void ImGuiDrawer::OnRawEvent(const void* sdl_event) {
    input_seen_ = true;
    if (!backend_renderer_) return;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdl_event));
}

ImGuiDialog::ImGuiDialog(ImGuiDrawer* drawer) : drawer_(drawer) {
    if (drawer_) drawer_->AddDialog(this);
}

ImGuiDialog::~ImGuiDialog() {
    if (drawer_) drawer_->RemoveDialog(this);
}

bool ImGuiDialog::PlaceAnew(float display_width, float display_height) {
    if (display_width == placed_width_ && display_height == placed_height_) return false;
    placed_width_ = display_width;
    placed_height_ = display_height;
    return true;
}

void ImGuiDialog::RecordRect() {
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    last_rect_ = DialogRect{pos.x, pos.y, size.x, size.y};
}

}  // namespace zuk::ui
