// Input, audio and graphics systems the runtime is configured with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zuk::ui {
class Window;
class Presenter;
class ImmediateDrawer;
class WindowedAppContext;
}  // namespace zuk::ui

namespace zuk::cpu {
// Runs guest routines on behalf of host services (audio callbacks).
class FunctionDispatcher {
public:
    virtual ~FunctionDispatcher() = default;
    // Calls guest routine `target` with up to eight integer arguments on the calling thread,
    // which must own a guest context; returns r3.
    virtual uint64_t Call(uint32_t target, const uint64_t* args, size_t count) = 0;
};
}  // namespace zuk::cpu

namespace zuk::input {
class InputSource;

// The game's controllers while a window shows the game: SDL game controllers and, for
// player 1, the keyboard. Readings are neutral while the active callback says the game
// does not have input (an overlay took it).
class InputSystem {
public:
    explicit InputSystem(bool keyboard_enabled) : keyboard_enabled_(keyboard_enabled) {}
    virtual ~InputSystem();
    // Attaching the first window plugs the controllers in.
    void AttachWindow(ui::Window* window);
    ui::Window* window() const;
    // Game input is taken only while the callback answers true (overlays may take it away).
    void SetActiveCallback(std::function<bool()> callback);
    bool IsActive() const;
    bool keyboard_enabled() const { return keyboard_enabled_; }

private:
    bool keyboard_enabled_;
    mutable std::mutex mutex_;
    ui::Window* window_ = nullptr;
    std::function<bool()> active_callback_;
    std::shared_ptr<InputSource> source_;
};
std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard_enabled);
}  // namespace zuk::input

namespace zuk::audio {
class AudioSystem {
public:
    explicit AudioSystem(cpu::FunctionDispatcher* dispatcher) : dispatcher_(dispatcher) {}
    virtual ~AudioSystem() = default;
    cpu::FunctionDispatcher* dispatcher() const { return dispatcher_; }

private:
    cpu::FunctionDispatcher* dispatcher_;
};
namespace sdl {
// Sound output through SDL. The device opens when the first render client registers.
class SDLAudioSystem final : public AudioSystem {
public:
    static std::unique_ptr<AudioSystem> Create(cpu::FunctionDispatcher* dispatcher);
    using AudioSystem::AudioSystem;
};
}  // namespace sdl
}  // namespace zuk::audio

namespace zuk::system {

// Makes immediate drawers for the overlays.
class DrawingProvider {
public:
    virtual ~DrawingProvider() = default;
    virtual std::unique_ptr<ui::ImmediateDrawer> Create() = 0;
};

// What a GPU plug-in provides to the shell.
class GraphicsSystem {
public:
    virtual ~GraphicsSystem() = default;
    virtual uint32_t Setup(ui::WindowedAppContext* app_context) = 0;
    virtual ui::Presenter* presenter() = 0;
    virtual DrawingProvider* drawing_provider() = 0;
    virtual void InitializeShaderStorage(const std::filesystem::path& cache_root, uint32_t title_id, bool blocking) = 0;
    virtual std::string_view name() const = 0;
};

// Names of the built-in plug-ins. Plug-ins are never loaded from files: a name only
// selects one of these.
inline constexpr std::string_view kPresentOnlyGpuPlugin = "sdl";

// Creates the built-in plug-in `name` (in any letter case); none (with the reason logged) for an
// unknown name.
std::unique_ptr<GraphicsSystem> LoadGpuPlugin(std::string_view name, std::string_view backend);

}  // namespace zuk::system
