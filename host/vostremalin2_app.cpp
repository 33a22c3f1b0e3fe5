#include "host/vostremalin2_app.h"

#include <atomic>
#include <chrono>

#include <fmt/format.h>

#include "host/game_steps.h"
#include "host/host_log.h"
#include "host/online_setup.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "host/title_flags.h"
#include "runtime/function_table.h"
#include "zuk/filesystem.h"
#include "zuk/frame_stats.h"
#include "zuk/kernel.h"
#include "zuk/log.h"
#include "zuk/runtime.h"
#include "zuk/runtime_flags.h"
#include "zuk/ui/windowed_app_context.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/display_clock.h"
#include "standins/xapi/content.h"
#include "zuk/cvar.h"

ZUK_DEFINE_string(console_user, "Player",
                  "The profile signed in on the console when the game starts: the game loads and saves its progress "
                  "(under the user data folder / this name); empty: nobody is signed in and the game saves nothing",
                  "Storage");

namespace zuk {

PPCImageInfo Vostremalin2ImageInfo() {
    PPCImageInfo info;
    info.code_base = 0x820E0000;
    info.code_size = 0x003F4C2C;
    info.image_base = 0x82000000;
    info.image_size = 0x00670000;
    info.function_table = kGuestFunctionTable;
    info.create_guest_heap = 0;
    info.post_setup = nullptr;
    info.runtime_bytes[7] = 1;
    return info;
}

void ShowGameMessageBox(ui::SystemMessageBoxDialog& dialog, const xapi::MessageBoxShown& box) {
    std::vector<std::string> buttons;
    for (const auto& button : box.buttons) buttons.push_back(string::utf16_to_utf8(button));
    // The log says what the box asks and which button the player took.
    std::string labels;
    for (const std::string& button : buttons) labels += (labels.empty() ? "" : " | ") + button;
    HOST_LOG_INFO("Message box: \"{}\": \"{}\" [{}]", string::utf16_to_utf8(box.title), string::utf16_to_utf8(box.text),
                  labels);
    dialog.Show(string::utf16_to_utf8(box.title), string::utf16_to_utf8(box.text), buttons, [buttons](int button) {
        if (button >= 0 && static_cast<size_t>(button) < buttons.size())
            HOST_LOG_INFO("Message box answered: \"{}\"", buttons[static_cast<size_t>(button)]);
        else HOST_LOG_INFO("Message box closed without an answer");
        xapi::AnswerMessageBox(button);
    });
}

std::string DisplayClockReport(uint64_t presented, uint64_t swaps, uint64_t ticks_since_first_swap, uint64_t ticks) {
    if (swaps == 0) return fmt::format("Display clock: no frame presented over {} ticks: the game made no swap", ticks);
    std::string report = fmt::format("Display clock: {} frames presented over {} ticks since the first swap", presented,
                                     ticks_since_first_swap);
    if (swaps > presented) {
        report += fmt::format(
            "; the graphics device refused {} of the {} swaps (no device or no front buffer), which presented "
            "nothing",
            swaps - presented, swaps);
    }
    return report;
}

Vostremalin2App::Vostremalin2App(ui::WindowedAppContext& app_context)
    : ZuKApp(app_context, kVostremalin2ShortName, Vostremalin2ImageInfo(), "") {
    // The debug statistics count the game's swaps beside the frames presented: a game whose swaps
    // the device refuses still shows that its frames run. A swap is the frames presented and the
    // swaps refused: a swap waiting for the display tick, counted as paced but not yet noted as
    // presented, is no refused one.
    NoteSwapsAtLaunch();
    SetFrameStatsProvider([this] {
        FrameStats stats = ReadFrameStats();
        stats.swap_count = stats.frame_count + (d3d::RefusedSwaps() - refused_at_launch_.load());
        return stats;
    });
    SetGameStatusProvider([box = status_box_] {
        GameStatus status;
        {
            std::lock_guard lock(box->mutex);
            status = box->status;
        }
        return GameStatusRows(status);
    });
}

Vostremalin2App::~Vostremalin2App() = default;

namespace {
ImageValuesFiller g_image_values_filler = nullptr;

// The fixture game's image holds no code and few virtual tables: a call the
// game makes through one of its empty tables reaches address 0, which answers
// 0 as any address nobody registered does. A gap of the fixture, not a fault
// of the player's set-up: said once, at debug level.
void FixtureCallThroughEmptyTable(guest::GuestContext& context, uint8_t*) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        ZUK_LOG_DEBUG("cpu",
                      "A call to address 0 (through a virtual table of the game image) answers 0 (the fixture "
                      "game's image holds no code and few virtual tables: this slot is empty)");
    context.r3 = 0;
    context.f[1] = 0.0;
}
}  // namespace

void Vostremalin2App::SetImageValuesFiller(ImageValuesFiller filler) { g_image_values_filler = filler; }

void Vostremalin2App::OnImageLoaded() {
    if (!g_image_values_filler) return;
    std::string problem;
    if (g_image_values_filler(&problem)) {
        HOST_LOG_INFO("The game image's host-side values are in place");
        // Where no routine is registered at 0.
        if (guest::GuestRoutine previous = runtime::ReplaceRoutine(0, &FixtureCallThroughEmptyTable))
            runtime::ReplaceRoutine(0, previous);
    } else {
        // Another title's image: its routines find their values' places empty.
        HOST_LOG_DEBUG("The game image's host-side values are not filled: {}", problem);
    }
}

void Vostremalin2App::NoteSwapsAtLaunch() {
    presented_at_launch_ = d3d::PresentedSwaps();
    refused_at_launch_ = d3d::RefusedSwaps();
}

void Vostremalin2App::OnBeforeLaunch() {
    NoteSwapsAtLaunch();
    d3d::StartDisplayClock(60);
    // The device's records of its calls and draws are for tests: the program reads none of them.
    d3d::KeepRecords(false);
    // The resolves of a one-colour frame into rows that nobody wrote since
    // ask the kernel's watch of written pages instead of reading the rows
    // again (the game resolves its cleared frame every frame).
    if (d3d::WriteWatch* watch = d3d::PageWriteWatch()) d3d::SetWriteWatch(watch);
    if (runtime()) {
        // The state before the game starts is read here: its first state is then seen whenever
        // the watch's first look comes.
        // Each scene state the game's flow enters is read at the game's swaps, on its own thread.
        // So are the modes switched in by a mode's own task, the menu hub's cursor and the
        // selection screen's states (GameSteps).
        d3d::SetSwapObserver([box = status_box_, seen = SceneStateWord(), steps = GameSteps()]() mutable {
            // The game's frame: stepped, whether its swap presents anything or not.
            NoteFrameStepped();
            TellOnlineConnectionOnceHeard();
            if (const int32_t state = SceneStateWord(); state != seen) {
                seen = state;
                HOST_LOG_INFO("Scene state {} starts", state);
            }
            for (const std::string& step : steps.Look()) HOST_LOG_INFO("{}", step);
            if (std::lock_guard lock(box->mutex); !(box->status == steps.status())) box->status = steps.status();
            // The device's records of the calls, draws and resolves are for tests and the
            // headless runs; the program reads none of them. Emptied at each swap (their
            // memory kept), they hold one frame's instead of growing to their limits.
            d3d::ClearRecords();
        });
        // Without a frame limit there is nothing to watch for: no thread wakes to look.
        if (title_flags::frame_limit > 0) {
            game_watch_ = std::jthread([this, swaps = d3d::PacedPresents(), limit = title_flags::frame_limit](
                                           std::stop_token stop) { WatchGame(stop, swaps, limit); });
        }
    }
    // Saves live in the user-data folder: <profile>/<device>/<content>/.
    xapi::SetContentRoot(user_data_root());
    // The console's own user, signed in before the game starts.
    xapi::SetProfiles(flags::console_user.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{flags::console_user});
    // With --online the consoles of this machine find each other through a shared folder.
    SetUpOnlineService(user_data_root());
    // The title's 29 achievements; an award the service accepts unlocks one
    // here, which the overlay lists and the toast shows.
    if (runtime() && runtime()->kernel_state()) {
        system::AchievementManager* manager = runtime()->kernel_state()->achievement_manager();
        for (uint32_t id = 1; id <= 29; ++id) manager->Define({id, fmt::format("Achievement {}", id), "", 0, false});
        xapi::SetAchievementUnlockHook([manager](uint32_t user, uint32_t id) { manager->Unlock(user, id); });
        // Launching another title (the start menu's LEAVE, refused parental controls) ends this
        // one: nothing else is run, so the window closes, as at its close button.
        system::KernelState* kernel = runtime()->kernel_state();
        xapi::SetTitleEndHook([this, kernel] {
            kernel->TerminateTitle();
            app_context().CallInUIThreadDeferred([this] {
                if (window()) window()->RequestClose();
            });
        });
        // The game's own request to list the achievements opens the same overlay.
        xapi::SetAchievementsUiHook([this](uint32_t) { ShowAchievementsOverlay(); });
    }
    // The game's message boxes show as an overlay dialog and wait for the
    // player; unattended runs (--show_message_boxes=false) answer them as cancelled.
    if (imgui_drawer() && flags::show_message_boxes) {
        system_message_box_ = std::make_unique<ui::SystemMessageBoxDialog>(imgui_drawer());
        ui::SystemMessageBoxDialog* dialog = system_message_box_.get();
        xapi::SetMessageBoxPresenter([dialog](const xapi::MessageBoxShown& box) { ShowGameMessageBox(*dialog, box); });
    }
}

int32_t Vostremalin2App::SceneStateWord() {
    return static_cast<int32_t>(
        guest::Load32(game::flow::kGameStateAddress + offsetof(game::flow::GameState, sceneState)));
}

void Vostremalin2App::WatchGame(std::stop_token stop, uint64_t swaps_at_launch, uint64_t limit) {
    // Within every frame's time, so that the window closes on the frame the limit names.
    constexpr auto kLook = std::chrono::milliseconds(12);
    while (!stop.stop_requested()) {
        if (d3d::PacedPresents() - swaps_at_launch >= limit) {
            HOST_LOG_INFO("Frame limit reached: the game ended {} frames; closing", limit);
            app_context().CallInUIThreadDeferred([this] {
                if (window()) window()->RequestClose();
            });
            return;
        }
        std::this_thread::sleep_for(kLook);
    }
}

void Vostremalin2App::OnClosing() {
    xapi::SetAchievementUnlockHook(nullptr);
    xapi::SetTitleEndHook(nullptr);
    xapi::SetAchievementsUiHook(nullptr);
    xapi::SetMessageBoxPresenter(nullptr);
    system_message_box_.reset();
    TearDownOnlineService();
    // The device's own counts: the last swap may still wait for its display tick.
    const uint64_t presented = d3d::PresentedSwaps() - presented_at_launch_.load();
    const uint64_t refused = d3d::RefusedSwaps() - refused_at_launch_.load();
    HOST_LOG_INFO(
        "{}", DisplayClockReport(presented, presented + refused, d3d::TicksSinceFirstPresent(), d3d::DisplayTicks()));
    ZuKApp::OnClosing();
}

void Vostremalin2App::OnShutdown() {
    if (game_watch_.joinable()) {
        game_watch_.request_stop();
        game_watch_.join();
    }
    d3d::StopDisplayClock();
    ZuKApp::OnShutdown();
}

std::unique_ptr<ui::WindowedApp> CreateVostremalin2App(ui::WindowedAppContext& app_context) {
    return std::make_unique<Vostremalin2App>(app_context);
}

ui::AppFactory GetAppFactory() { return &CreateVostremalin2App; }

}  // namespace zuk
