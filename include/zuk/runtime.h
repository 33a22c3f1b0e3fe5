// The runtime: guest memory, the kernel state, the devices and the loaded game image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "guest/routine.h"
#include "zuk/devices.h"
#include "zuk/image_info.h"
#include "zuk/kernel.h"

namespace zuk::ui {
class ImGuiDrawer;
}

namespace zuk {

class GuestMemory;

// The game image's bytes at a guest path ("game:\default.xex"), the one
// look-up of the image every program makes: found as every guest path is
// (its names in any letter case, never outside its device's folder), a
// regular file only (a pipe or a device there is refused at once, never
// waited on), at most Runtime::kMaxImageFileSize bytes. On a failure the
// status says what kind it was and `reason` why, in words ("it is a named
// pipe, not a file", "there is no default.xex (in any letter case) in /x").
uint32_t ReadImageFile(std::string_view guest_path, std::vector<uint8_t>* data, std::string* reason);
// The same read of an image found already by the guest paths' rule (the
// host path vfs::Resolve or vfs::ResolveInFolder gave): the start-up's check
// of the game data folder reads the image through it before any device is
// mapped.
uint32_t ReadImageFileAt(const std::filesystem::path& path, std::vector<uint8_t>* data, std::string* reason);

struct RuntimeConfig {
    std::unique_ptr<system::GraphicsSystem> graphics_system;
    std::string gpu_plugin_name;
    std::function<std::unique_ptr<audio::AudioSystem>(cpu::FunctionDispatcher*)> audio_system_factory;
    std::function<std::unique_ptr<input::InputSystem>(bool)> input_system_factory;
    std::function<void(Runtime*, system::KernelState*)> kernel_initializer;
    uint8_t flag = 0;
};

class Runtime {
public:
    // Largest image file the loader reads.
    static constexpr uint64_t kMaxImageFileSize = 64ull << 20;

    Runtime(std::filesystem::path game_data_root, std::filesystem::path user_data_root,
            std::filesystem::path update_data_root, std::filesystem::path cache_root,
            std::filesystem::path metadata_root);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    uint32_t Setup(const PPCImageInfo& image_info, RuntimeConfig config);
    // Loads the image at a guest path ("game:\default.xex"). On a failure the status says what
    // kind it was and `reason`, when given, why, in words ("image is truncated: ...").
    uint32_t LoadXexImage(std::string_view guest_path, std::string* reason = nullptr);
    // The main guest thread, created suspended at the image's entry point; none when no
    // image is loaded. Where no routine is registered at the entry point, `startup` is bound
    // there (the console runtime library's start-up, crt::ConsoleStartupRoutine(), which the
    // program hands in); with none, there is no thread either.
    system::object_ref<system::XThread> PrepareModuleLaunch(guest::GuestRoutine startup);

    // Host path of a guest path on a mounted device ("game:\..."): letter case ignored,
    // never outside the device's folder. None when it does not resolve to an existing entry.
    std::optional<std::filesystem::path> ResolveGuestPath(std::string_view guest_path) const;

    ui::WindowedAppContext*& app_context() { return app_context_; }
    ui::Window*& display_window() { return display_window_; }
    ui::ImGuiDrawer*& imgui_drawer() { return imgui_drawer_; }

    GuestMemory* memory() const { return memory_.get(); }
    system::KernelState* kernel_state() const { return kernel_state_.get(); }
    system::GraphicsSystem* graphics_system() const { return graphics_system_.get(); }
    input::InputSystem* input_system() const { return input_system_.get(); }
    audio::AudioSystem* audio_system() const { return audio_system_.get(); }
    const std::filesystem::path& game_data_root() const { return game_data_root_; }
    const std::filesystem::path& user_data_root() const { return user_data_root_; }
    const std::filesystem::path& update_data_root() const { return update_data_root_; }
    const std::filesystem::path& cache_root() const { return cache_root_; }
    const std::filesystem::path& metadata_root() const { return metadata_root_; }
    guest::GuestAddress entry_point() const { return entry_point_; }
    bool image_loaded() const { return image_loaded_; }

private:
    std::filesystem::path game_data_root_, user_data_root_, update_data_root_, cache_root_, metadata_root_;
    ui::WindowedAppContext* app_context_ = nullptr;
    ui::Window* display_window_ = nullptr;
    ui::ImGuiDrawer* imgui_drawer_ = nullptr;
    PPCImageInfo image_info_{};
    std::unique_ptr<GuestMemory> memory_;
    std::unique_ptr<cpu::FunctionDispatcher> dispatcher_;
    std::unique_ptr<system::KernelState> kernel_state_;
    std::unique_ptr<system::GraphicsSystem> graphics_system_;
    std::unique_ptr<audio::AudioSystem> audio_system_;
    std::unique_ptr<input::InputSystem> input_system_;
    bool setup_done_ = false;
    bool image_loaded_ = false;
    guest::GuestAddress entry_point_ = 0;
};

}  // namespace zuk
