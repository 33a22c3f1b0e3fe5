// The input and audio systems and the built-in GPU plug-in.
#include "zuk/devices.h"

#include <system_error>

#include "runtime/input/input.h"
#include "zuk/filesystem.h"
#include "zuk/log.h"
#include "zuk/ui/window.h"

namespace zuk::input {

namespace {

// Passes a source's controllers on, with neutral readings while game input is inactive.
class GatedSource final : public InputSource {
public:
    GatedSource(std::shared_ptr<InputSource> inner, const InputSystem* system)
        : inner_(std::move(inner)), system_(system) {}
    bool GetState(uint32_t user_index, Gamepad* out) override {
        if (!inner_->GetState(user_index, out)) return false;
        if (!system_->IsActive()) *out = Gamepad{};
        return true;
    }
    bool SetVibration(uint32_t user_index, const Vibration& vibration) override {
        return inner_->SetVibration(user_index, vibration);
    }

private:
    std::shared_ptr<InputSource> inner_;
    const InputSystem* system_;
};

}  // namespace

InputSystem::~InputSystem() {
    if (source_) RemoveSource(source_.get());
}

void InputSystem::AttachWindow(ui::Window* window) {
    std::shared_ptr<InputSource> added;
    {
        std::lock_guard lock(mutex_);
        window_ = window;
        if (!window || source_) return;
        if (auto sdl = CreateSdlSource(keyboard_enabled_, nullptr, KeyboardForPlayer2())) {
            source_ = std::make_shared<GatedSource>(std::move(sdl), this);
            added = source_;
        }
    }
    if (added) AddSource(std::move(added));
}

ui::Window* InputSystem::window() const {
    std::lock_guard lock(mutex_);
    return window_;
}

void InputSystem::SetActiveCallback(std::function<bool()> callback) {
    std::lock_guard lock(mutex_);
    active_callback_ = std::move(callback);
}

bool InputSystem::IsActive() const {
    std::function<bool()> callback;
    {
        std::lock_guard lock(mutex_);
        callback = active_callback_;
    }
    return !callback || callback();
}

std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard_enabled) {
    return std::make_unique<InputSystem>(keyboard_enabled);
}

}  // namespace zuk::input

namespace zuk::audio::sdl {
std::unique_ptr<AudioSystem> SDLAudioSystem::Create(cpu::FunctionDispatcher* dispatcher) {
    return std::make_unique<SDLAudioSystem>(dispatcher);
}
}  // namespace zuk::audio::sdl

namespace zuk::system {
namespace {

class SdlDrawingProvider final : public DrawingProvider {
public:
    std::unique_ptr<ui::ImmediateDrawer> Create() override { return std::make_unique<ui::ImmediateDrawer>(); }
};

// Presents through SDL and carries the overlays; it runs no console graphics commands.
class PresentOnlyGraphicsSystem final : public GraphicsSystem {
public:
    uint32_t Setup(ui::WindowedAppContext*) override { return 0; }
    ui::Presenter* presenter() override { return &presenter_; }
    DrawingProvider* drawing_provider() override { return &provider_; }
    void InitializeShaderStorage(const std::filesystem::path& cache_root, uint32_t title_id, bool) override {
        // Nothing is translated, so there is nothing to store; the folder is made so the
        // layout matches what a translating plug-in would leave.
        std::error_code ec;
        const auto folder = cache_root / "shaders" / fmt::format("{:08X}", title_id);
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            ZUK_LOG_WARN("gpu",
                         "Could not create the shader storage folder {}: {} (the cache folder, --cache_root, must be "
                         "one this user can write to; nothing is stored there yet, so the game runs the same)",
                         path_to_utf8(folder), ec.message());
        }
    }
    std::string_view name() const override { return kPresentOnlyGpuPlugin; }

private:
    ui::Presenter presenter_;
    SdlDrawingProvider provider_;
};

}  // namespace

std::unique_ptr<GraphicsSystem> LoadGpuPlugin(std::string_view name, std::string_view backend) {
    if (string::utf8_equal_case(name, kPresentOnlyGpuPlugin)) return std::make_unique<PresentOnlyGraphicsSystem>();
    ZUK_LOG_ERROR("gpu", "Unknown GPU plugin '{}' (backend '{}'): the built-in plugins are: {}", name, backend,
                  kPresentOnlyGpuPlugin);
    return nullptr;
}

}  // namespace zuk::system
