// The application shell: owns the runtime, the window, the overlays and the log
// sinks, and drives start-up and shutdown through a fixed sequence of steps with
// extension hooks a title may override.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host/windowed_app.h"
#include "zuk/devices.h"
#include "zuk/image_info.h"
#include "zuk/kernel.h"
#include "zuk/ui/dialogs.h"
#include "zuk/ui/window.h"

struct ImFontAtlas;
struct ImGuiStyle;

namespace zuk {

class Runtime;
class LogCaptureSink;

struct PathConfig {
    std::filesystem::path game_data_root;
    std::filesystem::path user_data_root;
    std::filesystem::path update_data_root;
    std::filesystem::path cache_root;
    std::filesystem::path metadata_root;
    std::filesystem::path config_file;
};

// The text of a start-up failure's message box: what is wrong, what to do about it, and where
// the log is (or that no log could be opened).
std::string StartupFailureText(const std::string& what, const std::string& what_to_do,
                               const std::filesystem::path& log_file);

class ZuKApp : public ui::WindowedApp, public ui::WindowListener, public ui::WindowInputListener {
public:
    using ResumeCallback = std::function<void(const PathConfig&)>;

    ZuKApp(ui::WindowedAppContext& app_context, std::string name, const PPCImageInfo& image_info,
           std::string second_name = {});
    ~ZuKApp() override;

    bool OnInitialize() override;
    void OnDestroy() override;
    void OnStartupFailure(const std::string& message) override;

    // ---- extension hooks ----
    virtual void OnCreateGraphicsSystem(std::unique_ptr<system::GraphicsSystem>& graphics_system) {}
    virtual void OnResolveEntryPath(std::string& entry_path) {}
    virtual void OnRuntimeReady() {}
    virtual void OnOverlaysReady(ui::ImGuiDrawer* drawer) {}
    virtual void OnShutdown() {}
    virtual void OnConfigurePaths(PathConfig& config) {}
    // Returns the configuration to start with, or none to defer: the title then calls its
    // copy of `resume` on the UI thread once it has one. Runs before the window opens (a
    // configuration returned here has its game data folder checked first); a resume called from
    // inside the hook goes on once the window is up.
    virtual std::optional<PathConfig> OnResolvePaths(const PathConfig& defaults, const ResumeCallback& resume) {
        return defaults;
    }
    virtual void OnSetupFonts(ImFontAtlas& atlas) {}
    virtual void OnSetupStyle(ImGuiStyle& style, ui::DrawerStyle& drawer_style) {}
    virtual void OnLoggingReady() {}
    virtual void OnImageLoaded() {}
    virtual void OnBeforeLaunch() {}
    virtual void OnMainThreadCreated(system::XThread* main_thread) {}
    virtual void OnModuleExited(system::XThread* main_thread) {}
    virtual std::unique_ptr<ui::ImmediateDrawer> CreateFallbackDrawer() { return nullptr; }
    virtual void OnWindowResized(uint32_t width, uint32_t height) {}
    virtual void OnWindowResizedPhysical(uint32_t width, uint32_t height) {}
    virtual bool OnWindowFileDrop(const std::filesystem::path& path) { return true; }
    virtual void OnWindowStateChanged(bool focused) {}
    virtual void OnWindowScaleChanged(float scale) {}
    virtual void OnWindowMinimized() {}
    virtual void OnWindowRestored() {}
    virtual std::unique_ptr<ui::ImGuiDialog> CreateAchievementsOverlay();
    virtual std::unique_ptr<ui::AchievementNotificationDialog> CreateAchievementToast();

    // ---- steps ----
    virtual bool SetupEnvironment();
    virtual bool ConstructRuntime(const PathConfig& config);
    virtual bool SetupPresentation();
    virtual void LaunchModule();
    virtual void OnClosing();

    // ---- window listener ----
    void OnClosing(ui::Window& window) override { OnClosing(); }
    bool OnFileDrop(ui::Window& window, const std::filesystem::path& path) override { return OnWindowFileDrop(path); }
    void OnMinimized(ui::Window& window) override { OnWindowMinimized(); }
    void OnRestored(ui::Window& window) override { OnWindowRestored(); }
    void OnDpiChanged(ui::Window& window) override;
    void OnResize(ui::Window& window) override;
    void OnFocusGained(ui::Window& window) override { OnWindowStateChanged(true); }
    void OnFocusLost(ui::Window& window) override { OnWindowStateChanged(false); }
    // ---- input listener ----
    void OnKeyDown(ui::KeyEvent& event) override;
    // Full screen on or off (its bind, F11, and Alt+Return).
    void ToggleFullscreen();

    ResumeCallback MakeResumeCallback();
    // What the debug statistics show of the game's frames: by default the frames the graphics
    // device presented since the launch (zuk::ReadFrameStats).
    void SetFrameStatsProvider(ui::FrameStatsProvider provider);
    // The rows the debug statistics show of where the game is (none by default).
    void SetGameStatusProvider(ui::GameStatusProvider provider);
    void SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer);
    // What the program uses for flags left empty (the folders it made up, the window's title,
    // the log file), for the settings overlay to show.
    std::map<std::string, std::string> FlagsInEffect() const;
    // Whether game input is taken (no overlay, or an overlay that leaves input to the game).
    bool IsGameInputActive();
    // Opens the achievements overlay (on the UI thread) unless it is already open;
    // any thread may ask.
    void ShowAchievementsOverlay();

    // ---- state, for titles and tests ----
    const PPCImageInfo& image_info() const { return image_info_; }
    const PathConfig& path_config() const { return path_config_; }
    Runtime* runtime() const { return runtime_.get(); }
    ui::Window* window() const { return window_.get(); }
    ui::ImGuiDrawer* imgui_drawer() const { return imgui_drawer_.get(); }
    ui::ImmediateDrawer* immediate_drawer() const { return immediate_drawer_.get(); }
    const std::shared_ptr<LogCaptureSink>& log_capture_sink() const { return log_capture_sink_; }
    ui::DebugOverlayDialog* debug_overlay() const { return debug_overlay_.get(); }
    ui::ConsoleDialog* console_dialog() const { return console_dialog_.get(); }
    ui::SettingsDialog* settings_dialog() const { return settings_dialog_.get(); }
    ui::ImGuiDialog* achievements_overlay() const { return achievements_overlay_.get(); }
    const std::shared_ptr<ui::AchievementNotificationDialog>& achievement_toast() const { return achievement_toast_; }
    uint64_t achievement_registration() const { return achievement_registration_; }
    bool closing() const { return closing_.load(); }
    const std::filesystem::path& game_data_root() const { return game_data_root_; }
    const std::filesystem::path& user_data_root() const { return user_data_root_; }
    const std::filesystem::path& cache_root() const { return cache_root_; }
    const std::filesystem::path& config_file_path() const { return config_file_path_; }
    const std::string& gpu_plugin_name() const { return gpu_plugin_name_; }
    bool module_monitor_running() const { return module_monitor_.joinable(); }

protected:
    uint8_t& runtime_config_flag() { return runtime_config_flag_; }

private:
    // Whether the configuration's game data folder is there (a failure is reported as one a
    // player can fix).
    bool CheckGameDataRoot(const PathConfig& config);
    // The same, then the game image and the archives its mount table names (CheckGameDataFolder,
    // host/game_data_check.h): a fault is reported as one a player can fix. Once per folder.
    bool CheckGameDataFolder(const PathConfig& config);
    // Makes the user data folder when it is not there; one that cannot be made is warned about
    // (the console opens to show it).
    void PrepareUserDataFolder(const std::filesystem::path& folder);
    // The guest path of the game image ("game:\\default.xex" unless the title moves it).
    std::string EntryPath();
    void RunLaunch();
    void MonitorModule(system::object_ref<system::XThread> main_thread);
    // The end of the launched title's run (its main routine returned, or the window closed):
    // the count of routines not built yet that it reached. Once.
    void ReportRunEnd();

    PPCImageInfo image_info_;
    PathConfig path_config_;
    std::unique_ptr<system::GraphicsSystem> graphics_system_;
    std::string gpu_plugin_name_;
    std::function<std::unique_ptr<audio::AudioSystem>(cpu::FunctionDispatcher*)> audio_system_factory_;
    std::function<std::unique_ptr<input::InputSystem>(bool)> input_system_factory_;
    std::function<void(Runtime*, system::KernelState*)> kernel_initializer_;
    uint8_t runtime_config_flag_ = 0;
    std::filesystem::path game_data_root_;
    std::filesystem::path user_data_root_;
    std::filesystem::path update_data_root_;
    std::filesystem::path cache_root_;
    std::filesystem::path metadata_root_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<ui::Window> window_;
    std::thread module_monitor_;
    std::atomic<bool> closing_{false};
    std::atomic<bool> run_end_reported_{false};
    std::unique_ptr<ui::ImmediateDrawer> immediate_drawer_;
    std::unique_ptr<ui::ImGuiDrawer> imgui_drawer_;
    std::shared_ptr<LogCaptureSink> log_capture_sink_;
    std::unique_ptr<ui::DebugOverlayDialog> debug_overlay_;
    std::unique_ptr<ui::ConsoleDialog> console_dialog_;
    std::unique_ptr<ui::SettingsDialog> settings_dialog_;
    std::unique_ptr<ui::ImGuiDialog> achievements_overlay_;
    std::shared_ptr<ui::AchievementNotificationDialog> achievement_toast_;
    uint64_t achievement_registration_ = 0;
    ui::FrameStatsProvider frame_stats_provider_;
    ui::GameStatusProvider game_status_provider_;
    std::filesystem::path config_file_path_;
    uint64_t fullscreen_callback_ = 0;
    bool launched_ = false;
    // The window and overlays are up; before that a resume is kept for OnInitialize.
    bool presentation_ready_ = false;
    std::optional<PathConfig> early_resume_;
    // The game data folder whose image and archives were checked.
    std::optional<std::filesystem::path> checked_game_data_root_;
    // Start-up warned (flags, configuration file, folders): the console opens once to show it.
    bool startup_warned_ = false;
    bool startup_console_shown_ = false;
};

}  // namespace zuk
