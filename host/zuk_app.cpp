#include "host/zuk_app.h"

#include <cmath>
#include <source_location>
#include <utility>

#include <imgui.h>

#include "host/game_data_check.h"
#include "host/host_log.h"
#include "host/title_flags.h"
#include "runtime/function_table.h"
#include "standins/crt/startup.h"
#include "zuk/cvar.h"
#include "zuk/filesystem.h"
#include "zuk/frame_stats.h"
#include "zuk/log_capture_sink.h"
#include "zuk/logging.h"
#include "zuk/logging_setup.h"
#include "zuk/process.h"
#include "zuk/runtime.h"
#include "zuk/runtime_flags.h"
#include "zuk/ui/key_binds.h"
#include "zuk/ui/message_box.h"
#include "zuk/ui/windowed_app_context.h"

namespace zuk {
namespace {

std::filesystem::path PathFromFlag(const std::string& text) { return std::filesystem::u8path(text); }

// Logs a start-up failure a player can fix, at the caller's source location, and shows it in
// a message box that also says what to do and where the log is.
void ReportFailure(const std::string& what, const std::string& what_to_do,
                   std::source_location where = std::source_location::current()) {
    if (auto* logger = host::CoreLogger(); logger && logger->should_log(spdlog::level::err)) {
        logger->log(spdlog::source_loc{where.file_name(), int(where.line()), where.function_name()}, spdlog::level::err,
                    "{}", what);
    }
    ShowSimpleMessageBox(SimpleMessageBoxType::kError, StartupFailureText(what, what_to_do, CurrentLogFile()));
}

}  // namespace

std::string StartupFailureText(const std::string& what, const std::string& what_to_do,
                               const std::filesystem::path& log_file) {
    std::string text = what;
    if (!what_to_do.empty()) text += "\n\n" + what_to_do;
    text += log_file.empty() ? std::string("\n\nNo log file could be opened.")
                             : "\n\nThe log is " + path_to_utf8(log_file) + ".";
    return text;
}

ZuKApp::ZuKApp(ui::WindowedAppContext& app_context, std::string name, const PPCImageInfo& image_info,
               std::string second_name)
    : ui::WindowedApp(app_context, std::move(name), std::move(second_name)),
      image_info_(image_info),
      frame_stats_provider_(&ReadFrameStats) {}

ZuKApp::~ZuKApp() {
    if (fullscreen_callback_) cvar::UnregisterChangeCallback(fullscreen_callback_);
    if (module_monitor_.joinable()) module_monitor_.join();
}

// ---- initialise and teardown ------------------------------------------------------

void ZuKApp::OnStartupFailure(const std::string& message) {
    // The log is opened for the purpose when the failure came before it.
    if (!log_capture_sink_) SetupEnvironment();
    HOST_LOG_ERROR("{}", message);
    FlushLogging();
}

bool ZuKApp::OnInitialize() {
    if (!SetupEnvironment()) return false;
    std::optional<PathConfig> config;
    {
        ResumeCallback resume = MakeResumeCallback();
        config = OnResolvePaths(path_config_, resume);
    }
    // The game data folder is checked before the window opens: a start that cannot go on says
    // why without a window flashing up and going again.
    if (config && !CheckGameDataFolder(*config)) return false;
    if (config) PrepareUserDataFolder(config->user_data_root);
    if (!SetupPresentation()) return false;
    presentation_ready_ = true;
    // A title that answered through the callback while the paths were resolved goes on now.
    if (!config) config = std::exchange(early_resume_, std::nullopt);
    if (!config) return true;  // the title resumes later through its copy of the callback
    if (!ConstructRuntime(*config)) return false;
    LaunchModule();
    return true;
}

ZuKApp::ResumeCallback ZuKApp::MakeResumeCallback() {
    return [this](const PathConfig& config) {
        if (closing_.load()) return;
        if (!presentation_ready_) {
            early_resume_ = config;
            return;
        }
        // A title that resumes again keeps the runtime it has: replacing it would destroy the
        // graphics system whose presenter the window and the overlays draw with.
        if (runtime_) return;
        if (!ConstructRuntime(config)) {
            app_context().QuitFromUIThread();
            return;
        }
        LaunchModule();
    };
}

void ZuKApp::OnDestroy() {
    OnShutdown();
    ui::UnregisterBind(overlay_binds::kDebugOverlay.name);
    ui::UnregisterBind(overlay_binds::kConsole.name);
    ui::UnregisterBind(overlay_binds::kSettings.name);
    ui::UnregisterBind(overlay_binds::kAchievements.name);
    ui::UnregisterBind(overlay_binds::kFullscreen.name);
    if (achievement_registration_) {
        if (runtime_ && runtime_->kernel_state()) {
            runtime_->kernel_state()->achievement_manager()->UnregisterCallback(achievement_registration_);
        }
        achievement_registration_ = 0;
    }
    achievement_toast_.reset();
    achievements_overlay_.reset();
    settings_dialog_.reset();
    console_dialog_.reset();
    debug_overlay_.reset();
    if (imgui_drawer_) {
        imgui_drawer_->SetPresenter(nullptr);
        imgui_drawer_->SetImmediateDrawer(nullptr);
        imgui_drawer_.reset();
    }
    if (immediate_drawer_) {
        immediate_drawer_->SetPresenter(nullptr);
        immediate_drawer_.reset();
    }
    if (runtime_) {
        runtime_->display_window() = nullptr;
        runtime_->imgui_drawer() = nullptr;
    }
    if (window_) window_->SetPresenter(nullptr);
    if (module_monitor_.joinable()) module_monitor_.join();
    if (window_) {
        window_->RemoveInputListener(this);
        window_->RemoveListener(this);
        window_.reset();
    }
    runtime_.reset();
}

// ---- environment --------------------------------------------------------------------

bool ZuKApp::SetupEnvironment() {
    const std::filesystem::path executable_folder = filesystem::GetExecutableFolder();
    PathConfig config;
    config.game_data_root = PathFromFlag(flags::game_data_root);
    config.user_data_root = PathFromFlag(flags::user_data_root);
    if (config.user_data_root.empty()) config.user_data_root = filesystem::GetUserFolder() / GetName();
    config.update_data_root = PathFromFlag(flags::update_data_root);
    config.cache_root = PathFromFlag(flags::cache_root);
    if (config.cache_root.empty()) config.cache_root = config.user_data_root / "cache";
    config.metadata_root = PathFromFlag(flags::metadata_root);
    config.config_file = executable_folder / (GetName() + ".toml");

    OnConfigurePaths(config);
    game_data_root_ = config.game_data_root;
    user_data_root_ = config.user_data_root;
    update_data_root_ = config.update_data_root;
    cache_root_ = config.cache_root;
    metadata_root_ = config.metadata_root;
    config_file_path_ = config.config_file;
    path_config_ = config;

    std::error_code ec;
    const bool config_exists = std::filesystem::exists(config_file_path_, ec);
    cvar::ConfigResult config_result;
    if (config_exists) config_result = cvar::LoadConfig(config_file_path_);

    std::string level = flags::log_level;
    if (flags::log_verbose && level == "info") level = "trace";
    std::vector<std::string> level_problems;
    auto category_levels = ParseCategoryLevelsFromConfig(config_file_path_, &level_problems);
    std::optional<std::string> log_file;
    if (!flags::log_file.empty()) log_file = flags::log_file;
    LogConfig log_config = BuildLogConfig(log_file, level, std::move(category_levels));
    if (flags::log_file.empty()) {
        log_config.app_name = GetName();
        log_config.log_folder = path_to_utf8(executable_folder / "logs");
    }
    std::string log_problem;
    InitLogging(log_config, &log_problem);
    RegisterLogLevelCallback();

    log_capture_sink_ = std::make_shared<LogCaptureSink>();
    AddSink(log_capture_sink_);
    OnLoggingReady();

    // Faults in the command line, the environment and the file are the player's to fix: they go
    // to the log and the console overlay, which opens by itself to show them.
    std::vector<std::string> warnings = cvar::TakeStartupMessages();
    // A log that cannot be written is said once, on standard error and in the console.
    if (!log_problem.empty()) warnings.push_back(log_problem);
    warnings.insert(warnings.end(), config_result.errors.begin(), config_result.errors.end());
    warnings.insert(warnings.end(), level_problems.begin(), level_problems.end());
    for (const auto& [folder, what] : {std::pair{&user_data_root_, "User data"}, std::pair{&cache_root_, "Cache"}}) {
        if (std::filesystem::exists(*folder, ec) && !std::filesystem::is_directory(*folder, ec)) {
            warnings.push_back(fmt::format("{} folder {} is a file, not a folder: nothing can be kept there", what,
                                           path_to_utf8(*folder)));
        }
    }
    for (const auto& warning : warnings) HOST_LOG_WARN("{}", warning);
    if (!warnings.empty()) startup_warned_ = true;
    if (config_exists && config_result.ok) HOST_LOG_DEBUG("Loaded config: {}", path_to_utf8(config_file_path_));
    HOST_LOG_DEBUG("{} starting", GetName());
    if (!game_data_root_.empty()) HOST_LOG_DEBUG("  Game directory: {}", path_to_utf8(game_data_root_));
    if (!user_data_root_.empty()) HOST_LOG_DEBUG("  User data:      {}", path_to_utf8(user_data_root_));
    if (!update_data_root_.empty()) HOST_LOG_DEBUG("  Update data:    {}", path_to_utf8(update_data_root_));
    HOST_LOG_DEBUG("  Cache root:     {}", path_to_utf8(cache_root_));
    if (!metadata_root_.empty()) HOST_LOG_DEBUG("  Metadata root:  {}", path_to_utf8(metadata_root_));
    return true;
}

void ZuKApp::PrepareUserDataFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(folder, ec)) return;  // a file there was warned about
    if (std::filesystem::create_directories(folder, ec)) {
        HOST_LOG_INFO("User data folder {} made", path_to_utf8(folder));
        return;
    }
    HOST_LOG_WARN(
        "User data folder {} cannot be made ({}): saves, achievements and the online service's files are "
        "not kept",
        path_to_utf8(folder), ec ? ec.message() : std::string("it is not there"));
    startup_warned_ = true;
}

// ---- presentation -------------------------------------------------------------------

bool ZuKApp::SetupPresentation() {
    gpu_plugin_name_ = title_flags::gpu_plugin;
    audio_system_factory_ = [](cpu::FunctionDispatcher* dispatcher) {
        return audio::sdl::SDLAudioSystem::Create(dispatcher);
    };
    input_system_factory_ = [](bool keyboard) { return input::CreateDefaultInputSystem(keyboard); };
    kernel_initializer_ = &kernel::InitializeKernel;

    OnCreateGraphicsSystem(graphics_system_);
    if (!graphics_system_ && !gpu_plugin_name_.empty()) {
        graphics_system_ = system::LoadGpuPlugin(gpu_plugin_name_, "any");
        if (!graphics_system_) {
            ReportFailure(fmt::format("There is no GPU plug-in named '{}'.", gpu_plugin_name_),
                          fmt::format("Start the program with --gpu_plugin {} (the one built in, which opens the "
                                      "window with its overlays), or without --gpu_plugin for a window without "
                                      "overlays.",
                                      system::kPresentOnlyGpuPlugin));
            return false;
        }
    }
    if (graphics_system_) {
        const uint32_t status = graphics_system_->Setup(&app_context());
        if (system::StatusFailed(status)) {
            HOST_LOG_ERROR("Graphics presentation setup failed: {:08X}", status);
            return false;
        }
    }

    window_ = ui::Window::Create(app_context(), GetName(), 1280, 720);
    if (!window_) {
        HOST_LOG_ERROR("Failed to create window");
        return false;
    }
    std::string title = title_flags::window_title.empty() ? GetName() : title_flags::window_title;
    if (title_flags::window_title_build_stamp) {
        title += ' ';
        title += title_flags::kBuildStamp;
    }
    window_->SetTitle(title);
    window_->AddListener(this);
    window_->AddInputListener(this, 0);
    if (flags::fullscreen) window_->SetFullscreen(true);
    if (!fullscreen_callback_) {
        fullscreen_callback_ =
            cvar::RegisterChangeCallback("fullscreen", [this](const std::string&, const std::string& value) {
                if (window_) window_->SetFullscreen(cvar::ParseBoolText(value).value_or(false));
            });
    }
    window_->Open();

    if (!graphics_system_) {
        immediate_drawer_ = CreateFallbackDrawer();
        if (immediate_drawer_) SetupOverlays(nullptr, immediate_drawer_.get());
    } else {
        ui::Presenter* presenter = graphics_system_->presenter();
        if (!presenter) return true;
        if (auto* provider = graphics_system_->drawing_provider()) {
            immediate_drawer_ = provider->Create();
            if (immediate_drawer_) {
                immediate_drawer_->SetPresenter(presenter);
                SetupOverlays(presenter, immediate_drawer_.get());
            }
        }
        window_->SetPresenter(presenter);
    }
    return true;
}

void ZuKApp::SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer) {
    imgui_drawer_.reset();
    imgui_drawer_ = std::make_unique<ui::ImGuiDrawer>(
        window_.get(), 64, [this](ImFontAtlas& atlas) { OnSetupFonts(atlas); },
        [this](ImGuiStyle& style, ui::DrawerStyle& drawer_style) { OnSetupStyle(style, drawer_style); });
    imgui_drawer_->SetPresenter(presenter);
    imgui_drawer_->SetImmediateDrawer(immediate_drawer);
    if (flags::show_debug_overlay) {
        debug_overlay_ = std::make_unique<ui::DebugOverlayDialog>(imgui_drawer_.get(), frame_stats_provider_);
        debug_overlay_->SetStatusProvider(game_status_provider_);
    }
    // A toggle clears the member before the dialog goes, so nothing sees a half-destroyed one.
    auto toggle = [](auto& member, auto make) {
        if (member) {
            auto old = std::move(member);
            member = nullptr;
            old.reset();
        } else {
            member = make();
        }
    };
    ui::RegisterBind(overlay_binds::kDebugOverlay.name, overlay_binds::kDebugOverlay.default_key,
                     overlay_binds::kDebugOverlay.description, [this, toggle] {
                         toggle(debug_overlay_, [this] {
                             auto overlay =
                                 std::make_unique<ui::DebugOverlayDialog>(imgui_drawer_.get(), frame_stats_provider_);
                             overlay->SetStatusProvider(game_status_provider_);
                             return overlay;
                         });
                     });
    ui::RegisterBind(overlay_binds::kConsole.name, overlay_binds::kConsole.default_key,
                     overlay_binds::kConsole.description, [this, toggle] {
                         toggle(console_dialog_, [this] {
                             return std::make_unique<ui::ConsoleDialog>(imgui_drawer_.get(), log_capture_sink_);
                         });
                     });
    ui::RegisterBind(overlay_binds::kSettings.name, overlay_binds::kSettings.default_key,
                     overlay_binds::kSettings.description, [this, toggle] {
                         toggle(settings_dialog_, [this] {
                             return std::make_unique<ui::SettingsDialog>(imgui_drawer_.get(), config_file_path_,
                                                                         FlagsInEffect());
                         });
                     });
    ui::RegisterBind(overlay_binds::kAchievements.name, overlay_binds::kAchievements.default_key,
                     overlay_binds::kAchievements.description,
                     [this, toggle] { toggle(achievements_overlay_, [this] { return CreateAchievementsOverlay(); }); });
    ui::RegisterBind(overlay_binds::kFullscreen.name, overlay_binds::kFullscreen.default_key,
                     overlay_binds::kFullscreen.description, [this] { ToggleFullscreen(); });
    // Start-up warnings show without the player having to know the console's key: it opens
    // once by itself (its key closes it as usual).
    if (startup_warned_ && !startup_console_shown_ && !console_dialog_) {
        console_dialog_ = std::make_unique<ui::ConsoleDialog>(imgui_drawer_.get(), log_capture_sink_);
        startup_console_shown_ = true;
    }
    OnOverlaysReady(imgui_drawer_.get());
}

std::map<std::string, std::string> ZuKApp::FlagsInEffect() const {
    std::map<std::string, std::string> in_effect = {
        {"user_data_root", path_to_utf8(user_data_root_)},
        {"cache_root", path_to_utf8(cache_root_)},
        {"window_title", GetName()},
    };
    if (const auto log_file = CurrentLogFile(); !log_file.empty()) in_effect["log_file"] = path_to_utf8(log_file);
    return in_effect;
}

void ZuKApp::SetFrameStatsProvider(ui::FrameStatsProvider provider) {
    frame_stats_provider_ = std::move(provider);
    if (debug_overlay_) debug_overlay_->SetProvider(frame_stats_provider_);
}

void ZuKApp::SetGameStatusProvider(ui::GameStatusProvider provider) {
    game_status_provider_ = std::move(provider);
    if (debug_overlay_) debug_overlay_->SetStatusProvider(game_status_provider_);
}

void ZuKApp::ShowAchievementsOverlay() {
    app_context().CallInUIThreadDeferred([this] {
        if (!achievements_overlay_ && !closing()) achievements_overlay_ = CreateAchievementsOverlay();
    });
}

std::unique_ptr<ui::ImGuiDialog> ZuKApp::CreateAchievementsOverlay() {
    if (!runtime_ || !runtime_->kernel_state() || !imgui_drawer_ || !immediate_drawer_) return nullptr;
    return std::make_unique<ui::AchievementsOverlayDialog>(imgui_drawer_.get(), immediate_drawer_.get(), runtime_.get(),
                                                           runtime_->kernel_state()->achievement_manager());
}

std::unique_ptr<ui::AchievementNotificationDialog> ZuKApp::CreateAchievementToast() {
    if (!imgui_drawer_ || !immediate_drawer_ || !runtime_) return nullptr;
    return std::make_unique<ui::AchievementToastDialog>(imgui_drawer_.get(), immediate_drawer_.get(), runtime_.get());
}

bool ZuKApp::IsGameInputActive() {
    if (!debug_overlay_ && !console_dialog_ && !settings_dialog_ && !achievements_overlay_) return true;
    // An overlay is open: the game keeps input only while ImGui does not want the keyboard.
    return imgui_drawer_ && !imgui_drawer_->GetIO().WantCaptureKeyboard;
}

// ---- runtime ------------------------------------------------------------------------

bool ZuKApp::CheckGameDataRoot(const PathConfig& config) {
    if (config.game_data_root.empty()) {
        ReportFailure("--game_data_root was not provided.",
                      "Start the program with --game_data_root set to the folder of your copy of the game, the "
                      "folder that holds default.xex: --game_data_root /path/to/game");
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(config.game_data_root, ec)) {
        // A file where the folder should be is told apart from a path that is not there.
        const std::string root = path_to_utf8(config.game_data_root);
        if (std::filesystem::exists(config.game_data_root, ec)) {
            ReportFailure(fmt::format("--game_data_root is not a folder: {}", root),
                          "Give --game_data_root the folder that holds the game's files and default.xex, not a "
                          "file in it.");
        } else {
            ReportFailure(fmt::format("--game_data_root does not exist: {}", root),
                          "Check the path given to --game_data_root: it names the folder of your copy of the "
                          "game, the folder that holds default.xex.");
        }
        return false;
    }
    return true;
}

std::string ZuKApp::EntryPath() {
    std::string entry_path = "game:\\default.xex";
    OnResolveEntryPath(entry_path);
    return entry_path;
}

bool ZuKApp::CheckGameDataFolder(const PathConfig& config) {
    if (!CheckGameDataRoot(config)) return false;
    // A title that resumes with the folder checked before the window opened is not checked again.
    if (checked_game_data_root_ && *checked_game_data_root_ == config.game_data_root) return true;
    std::string relative = EntryPath();
    if (relative.size() >= 6 && string::utf8_equal_case(relative.substr(0, 6), "game:\\")) {
        relative.erase(0, 6);
    } else if (relative.size() >= 3 && string::utf8_equal_case(relative.substr(0, 3), "d:\\")) {
        relative.erase(0, 3);
    }
    const GameDataCheck check = zuk::CheckGameDataFolder(config.game_data_root, relative, image_info_);
    for (const auto& note : check.notes) HOST_LOG_DEBUG("Game data check: {}", note);
    if (check.fault) {
        ReportFailure(check.fault->what, check.fault->what_to_do);
        return false;
    }
    checked_game_data_root_ = config.game_data_root;
    return true;
}

bool ZuKApp::ConstructRuntime(const PathConfig& config) {
    if (!CheckGameDataFolder(config)) return false;
    game_data_root_ = config.game_data_root;
    user_data_root_ = config.user_data_root;
    update_data_root_ = config.update_data_root;
    cache_root_ = config.cache_root;
    metadata_root_ = config.metadata_root;

    runtime_.reset();
    runtime_ =
        std::make_unique<Runtime>(game_data_root_, user_data_root_, update_data_root_, cache_root_, metadata_root_);
    runtime_->app_context() = &app_context();
    if (window_) runtime_->display_window() = window_.get();
    if (imgui_drawer_) runtime_->imgui_drawer() = imgui_drawer_.get();

    RuntimeConfig runtime_config;
    runtime_config.graphics_system = std::move(graphics_system_);
    runtime_config.gpu_plugin_name = std::move(gpu_plugin_name_);
    runtime_config.audio_system_factory = std::move(audio_system_factory_);
    runtime_config.input_system_factory = std::move(input_system_factory_);
    runtime_config.kernel_initializer = std::move(kernel_initializer_);
    runtime_config.flag = runtime_config_flag_;
    graphics_system_.reset();
    gpu_plugin_name_.clear();
    audio_system_factory_ = nullptr;
    input_system_factory_ = nullptr;
    kernel_initializer_ = nullptr;
    const uint32_t status = runtime_->Setup(image_info_, std::move(runtime_config));
    if (system::StatusFailed(status)) {
        HOST_LOG_ERROR("Runtime setup failed: {:08X}", status);
        return false;
    }
    if (window_ && runtime_->input_system()) runtime_->input_system()->AttachWindow(window_.get());
    if (image_info_.post_setup) image_info_.post_setup(runtime_->kernel_state());
    if (imgui_drawer_ && runtime_->input_system()) {
        runtime_->input_system()->SetActiveCallback([this] { return IsGameInputActive(); });
    }

    const std::string entry_path = EntryPath();
    std::string reason;
    const uint32_t load_status = runtime_->LoadXexImage(entry_path, &reason);
    if (system::StatusFailed(load_status)) {
        // The folder was checked before: the image changed since, or the runtime refused it.
        const std::string image =
            path_to_utf8(runtime_->ResolveGuestPath(entry_path).value_or(std::filesystem::u8path(entry_path)));
        const std::string what_to_do = ImageFaultAdvice(load_status);
        ReportFailure(fmt::format("The game image {} cannot be loaded: {} (status {:08X})", image, reason, load_status),
                      what_to_do);
        return false;
    }
    OnImageLoaded();
    if (image_info_.create_guest_heap == 1) {
        if (!kernel::crt::InitHeap(flags::zukcrt_heap_size_mb, runtime_->memory())) {
            HOST_LOG_ERROR("Failed to initialize zukcrt heap");
            return false;
        }
    }
    OnRuntimeReady();
    return true;
}

// ---- launch, monitor, closing ---------------------------------------------------------

void ZuKApp::LaunchModule() {
    app_context().CallInUIThreadDeferred([this] { RunLaunch(); });
}

void ZuKApp::RunLaunch() {
    // One launch per application: a title that resumes twice must not start a second
    // main thread (nor replace a running monitor thread).
    if (launched_) return;
    launched_ = true;
    if (!achievement_toast_) achievement_toast_ = CreateAchievementToast();
    if (achievement_toast_ && !achievement_registration_ && runtime_ && runtime_->kernel_state()) {
        std::weak_ptr<ui::AchievementNotificationDialog> weak = achievement_toast_;
        achievement_registration_ = runtime_->kernel_state()->achievement_manager()->RegisterNotificationCallback(
            [weak](const system::AchievementEvent& event) {
                if (auto toast = weak.lock()) toast->Show(event);
            });
    }
    OnBeforeLaunch();
    // The debug statistics count this launch's frames.
    ResetFrameStats();
    auto main_thread =
        runtime_ ? runtime_->PrepareModuleLaunch(crt::ConsoleStartupRoutine()) : system::object_ref<system::XThread>();
    if (!main_thread) {
        HOST_LOG_ERROR("Failed to launch module");
        app_context().QuitFromUIThread();
        return;
    }
    if (auto* graphics = runtime_->graphics_system(); graphics && !runtime_->cache_root().empty()) {
        const uint32_t title_id = runtime_->kernel_state()->title_id();
        if (title_id != 0) {
            HOST_LOG_INFO("Initializing shader storage for title {:08X}...", title_id);
            graphics->InitializeShaderStorage(runtime_->cache_root(), title_id, true);
        }
    }
    OnMainThreadCreated(main_thread.get());
    main_thread->Resume();
    module_monitor_ =
        std::thread([this, thread = std::move(main_thread)]() mutable { MonitorModule(std::move(thread)); });
}

void ZuKApp::MonitorModule(system::object_ref<system::XThread> main_thread) {
    main_thread->Wait(0, 0, 0, nullptr);
    OnModuleExited(main_thread.get());
    main_thread = {};
    HOST_LOG_INFO("Execution complete");
    ReportRunEnd();
    if (closing_.load()) return;
    app_context().CallInUIThread([this] { app_context().QuitFromUIThread(); });
}

void ZuKApp::OnClosing() {
    HOST_LOG_INFO("Window closing, shutting down...");
    closing_.store(true);
    if (runtime_ && runtime_->kernel_state()) runtime_->kernel_state()->TerminateTitle();
    if (launched_) ReportRunEnd();
    HOST_LOG_INFO("Title terminated; hard-exiting process.");
    FlushLogging();
    ExitProcessImmediately(0);
}

void ZuKApp::ReportRunEnd() {
    if (run_end_reported_.exchange(true)) return;
    zuk::runtime::ReportPendingRoutinesReached();
}

// ---- window listener ------------------------------------------------------------------

void ZuKApp::OnResize(ui::Window& window) {
    uint32_t width = 0;
    uint32_t height = 0;
    const auto state = static_cast<uint32_t>(window.state());
    if (state >= 1 && state <= 4) {
        width = window.GetActualPhysicalWidth();
        height = window.GetActualPhysicalHeight();
    }
    OnWindowResizedPhysical(width, height);
    const uint64_t dpi = window.GetDpi() ? window.GetDpi() : ui::Window::kBaseDpi;
    const auto logical = [&](uint32_t physical) {
        return static_cast<uint32_t>((uint64_t(physical) * ui::Window::kBaseDpi + dpi - 1) / dpi);
    };
    OnWindowResized(logical(width), logical(height));
}

void ZuKApp::OnDpiChanged(ui::Window& window) {
    const uint32_t dpi = window.GetDpi() ? window.GetDpi() : ui::Window::kBaseDpi;
    OnWindowScaleChanged(float(dpi) / float(ui::Window::kBaseDpi));
}

namespace {
const int32_t kReturnKey = ui::KeyCodeFromName("Enter").value_or(0);
}  // namespace

void ZuKApp::OnKeyDown(ui::KeyEvent& event) {
    // Alt+Return: full screen, as in other PC games (the keyboard pads take no key while Alt is
    // held, so it presses no start).
    if (event.pressed && event.repeat_count == 0 && event.alt && !event.ctrl && event.key_code == kReturnKey) {
        event.handled = true;
        ToggleFullscreen();
        return;
    }
    ui::ProcessKeyEvent(event);
}

void ZuKApp::ToggleFullscreen() {
    if (!window_) return;
    // Through the flag, so the settings overlay shows it and its Save keeps it.
    std::string message;
    if (cvar::SetFlag("fullscreen", cvar::FormatBool(!window_->IsFullscreen()), cvar::Source::kRuntime, &message) !=
        cvar::SetResult::kOk) {
        HOST_LOG_WARN("Full screen not toggled: {}", message);
        return;
    }
    HOST_LOG_INFO("Full screen {}", window_->IsFullscreen() ? "on" : "off");
}

}  // namespace zuk
