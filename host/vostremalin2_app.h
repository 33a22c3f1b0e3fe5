// The title: its name and the layout of its game image.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/game_steps.h"
#include "host/zuk_app.h"
#include "zuk/ui/dialogs.h"

namespace xapi {
struct MessageBoxShown;
}  // namespace xapi

namespace zuk {

// The title's short name: it names the window, the user data folder, the log and the
// configuration file.
inline constexpr const char* kVostremalin2ShortName = "vostremalin2";

// Fills the named places of the game's values that the image gives no address of their own,
// once the image is loaded; false, with the reason, when the image holds none of them.
using ImageValuesFiller = bool (*)(std::string* problem);

class Vostremalin2App final : public ZuKApp {
public:
    explicit Vostremalin2App(ui::WindowedAppContext& app_context);
    ~Vostremalin2App() override;

    // The program's filler (none in the tests' programs, which start images of their own).
    static void SetImageValuesFiller(ImageValuesFiller filler);

    // Whether a thread watches the game for the frame limit (none without --frame_limit).
    bool WatchesFrameLimit() const { return game_watch_.joinable(); }

protected:
    // The image's host-side values are read back into their places before the game starts.
    void OnImageLoaded() override;
    // The display's 60 Hz clock starts with the title: it delivers the display
    // events and paces the game's presents.
    void OnBeforeLaunch() override;
    // Logs how many frames were presented over how many display ticks.
    void OnClosing() override;
    // Stops the display clock before the runtime goes: its thread runs the
    // game's display event in guest memory.
    void OnShutdown() override;

private:
    // Watches the running game from beside it (only with --frame_limit, the thread started
    // for it alone): closes the window once the game has ended that many frames. (Each scene state the game's flow enters is logged at the
    // game's swaps, "Scene state N starts", as the mode manager logs its modes, and so are the
    // steps GameSteps tells.)
    void WatchGame(std::stop_token stop, uint64_t swaps_at_launch, uint64_t limit);
    // The game state's scene state word (guest memory).
    static int32_t SceneStateWord();

    // The game's system message boxes (a failed save, no storage device).
    std::unique_ptr<ui::SystemMessageBoxDialog> system_message_box_;
    std::jthread game_watch_;
    // The graphics device's counts of the swaps it presented and refused when the game was
    // launched: the statistics count from there.
    void NoteSwapsAtLaunch();
    std::atomic<uint64_t> presented_at_launch_{0};
    std::atomic<uint64_t> refused_at_launch_{0};
    // Where the game is, as the swaps' last look found it; read by the statistics' rows. Shared
    // with the swap observer, which outlives nothing of the app it uses.
    struct StatusBox {
        std::mutex mutex;
        GameStatus status;
    };
    std::shared_ptr<StatusBox> status_box_ = std::make_shared<StatusBox>();
};

// Shows one of the game's message boxes in the overlay dialog (its texts converted from UTF-16);
// the player's answer goes back to the system services.
void ShowGameMessageBox(ui::SystemMessageBoxDialog& dialog, const xapi::MessageBoxShown& box);

// The line the log gets when the window closes: the frames the graphics device presented (the
// count the debug statistics show), over the display ticks since the game's first swap, and the
// swaps it refused, which presented nothing; `ticks` counts from the clock's start, for a game
// that made no swap.
std::string DisplayClockReport(uint64_t presented, uint64_t swaps, uint64_t ticks_since_first_swap, uint64_t ticks);

// The image layout of this title.
PPCImageInfo Vostremalin2ImageInfo();

std::unique_ptr<ui::WindowedApp> CreateVostremalin2App(ui::WindowedAppContext& app_context);
ui::AppFactory GetAppFactory();

}  // namespace zuk
