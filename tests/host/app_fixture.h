// A title application with recording hooks, over a real SDL window.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/vostremalin2_app.h"
#include "host/zuk_app.h"
#include "support/wait_until.h"
#include "zuk/cvar.h"
#include "zuk/process.h"
#include "zuk/runtime.h"
#include "zuk/ui/message_box.h"
#include "zuk/ui/windowed_app_context.h"

namespace zuk::testing {

// A routine the launch tests' entry routine calls and nobody builds: its pending line
// (app_test.cpp) stands for a routine of the game not built yet.
uint32_t AppTestNotBuiltYet(uint32_t value);

struct ExitCalled {
    int code;
};

class RecordingApp : public ZuKApp {
public:
    explicit RecordingApp(ui::WindowedAppContext& context, const PPCImageInfo& image_info = Vostremalin2ImageInfo())
        : ZuKApp(context, "apptest", image_info) {}

    std::optional<PathConfig> OnResolvePaths(const PathConfig& defaults, const ResumeCallback& resume) override {
        if (defer) {
            kept_resume = resume;
            return std::nullopt;
        }
        return defaults;
    }
    void OnResolveEntryPath(std::string& path) override {
        if (entry_path_override) path = *entry_path_override;
    }
    void OnConfigurePaths(PathConfig& config) override {
        if (config_file_override) config.config_file = *config_file_override;
    }
    void OnImageLoaded() override { image_loaded = true; }
    void OnModuleExited(system::XThread*) override { module_exited = true; }
    void OnWindowResized(uint32_t w, uint32_t h) override { logical = {w, h}; }
    void OnWindowResizedPhysical(uint32_t w, uint32_t h) override { physical = {w, h}; }
    void OnWindowScaleChanged(float s) override { scale = s; }
    void OnShutdown() override { shutdown_called = true; }

    bool defer = false;
    ResumeCallback kept_resume;
    std::optional<std::string> entry_path_override;
    std::optional<std::filesystem::path> config_file_override;
    bool image_loaded = false;
    bool module_exited = false;
    bool shutdown_called = false;
    std::pair<uint32_t, uint32_t> logical{}, physical{};
    float scale = 0.0f;
};

// Environment variables set for one test, and put back as they were afterwards.
class SavedEnvironment {
public:
    void Set(const std::string& name, const std::string& value) {
        const char* previous = std::getenv(name.c_str());
        saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Restore() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
        saved_.clear();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In-process windows live off screen: a parallel run puts many test
        // programs on one X server, and the program tests cover the real window.
        // The variables are put back when the test ends: programs that later tests
        // start must not inherit them.
        saved_environment_.Set("SDL_VIDEODRIVER", "offscreen");
        saved_environment_.Set("SDL_AUDIODRIVER", "dummy");
        cvar::ResetAllToDefaults();
        root_ =
            std::filesystem::temp_directory_path() / ("zuk_app_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "game");
        SetFlag("user_data_root", (root_ / "user").string());
        SetMessageBoxRecorder([this](SimpleMessageBoxType type, std::string_view text) {
            boxes_.emplace_back(int(type), std::string(text));
        });
        SetImmediateExitHandler([](int code) { throw ExitCalled{code}; });
        ASSERT_TRUE(context_.Initialize());
    }
    void TearDown() override {
        if (app_) {
            context_.ExecutePendingFunctionsFromUIThread(false);
            app_->OnDestroy();
            app_.reset();
        }
        SetMessageBoxRecorder({});
        SetImmediateExitHandler({});
        cvar::ResetAllToDefaults();
        std::filesystem::remove_all(root_);
        saved_environment_.Restore();
    }

    static void SetFlag(const std::string& name, const std::string& value) {
        ASSERT_EQ(cvar::SetFlag(name, value), cvar::SetResult::kOk) << name;
    }
    RecordingApp& MakeApp() {
        app_ = std::make_unique<RecordingApp>(context_);
        return *app_;
    }
    // Starts an app on `game_data_root` and runs the loop until it is asked to quit.
    RecordingApp& RunUntilQuit(const std::filesystem::path& game_data_root) {
        SetFlag("game_data_root", game_data_root.string());
        auto& app = MakeApp();
        EXPECT_TRUE(app.OnInitialize());
        EXPECT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
        return app;
    }
    // Pumps the loop until `done`, or gives up at the hang limit (a busy machine may take a
    // while to start and end a guest thread; a passing run returns as soon as it is done).
    template <class Pred>
    bool PumpUntil(Pred done, std::chrono::milliseconds limit = zuk::testing::kHangLimit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            context_.PumpOnce(5);
        }
        return true;
    }

    ui::SDLWindowedAppContext context_;
    std::unique_ptr<RecordingApp> app_;
    std::filesystem::path root_;
    std::vector<std::pair<int, std::string>> boxes_;
    SavedEnvironment saved_environment_;
};

}  // namespace zuk::testing
