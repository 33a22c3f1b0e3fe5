// The overlay dialogs: console, settings, debug statistics, achievements and the
// achievement toast.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zuk/cvar.h"
#include "zuk/frame_stats.h"
#include "zuk/kernel.h"
#include "zuk/ui/imgui_drawer.h"

namespace zuk {
class LogCaptureSink;
class Runtime;
}  // namespace zuk

namespace zuk::ui {

// What the debug statistics show of the game's frames (by default the frames the graphics
// device presented, zuk::ReadFrameStats).
using FrameStats = zuk::FrameStats;
using FrameStatsProvider = std::function<FrameStats()>;
// The rows that say where the game is (its mode and screen), for the debug statistics.
using GameStatusProvider = std::function<std::vector<std::string>()>;

class ConsoleDialog final : public ImGuiDialog {
public:
    ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<LogCaptureSink> sink);
    void OnDraw(ImGuiIO& io) override;
    // Moves with every line captured.
    uint64_t ContentStamp() override;
    // Lines the console held in the last frame, and the newest of them (tests).
    size_t last_drawn_line_count() const { return last_drawn_lines_; }
    const std::string& last_drawn_line() const { return last_line_; }
    // How far the lines could scroll sideways (0: every line fits, wrapped), and how many rows
    // the newest line took, in the last frame (tests).
    float last_scroll_max_x() const { return last_scroll_max_x_; }
    int last_line_rows() const { return last_line_rows_; }

private:
    std::shared_ptr<LogCaptureSink> sink_;
    size_t last_drawn_lines_ = 0;
    std::string last_line_;
    uint64_t last_total_ = 0;
    // Wrapped height of each captured line, by its number modulo the ring's size, for the width
    // it was measured at.
    std::vector<float> heights_;
    std::vector<uint64_t> height_sequence_;
    float wrap_width_ = -1.0f;
    float last_scroll_max_x_ = 0.0f;
    int last_line_rows_ = 0;
};

class SettingsDialog final : public ImGuiDialog {
public:
    // `in_effect` names, for a flag whose value is empty, what the program uses instead (the
    // user data folder it made up, the title shown): the field shows that, greyed, until the
    // player types a value.
    SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path config_path,
                   std::map<std::string, std::string> in_effect = {});
    void OnDraw(ImGuiIO& io) override;
    // What the Save button does: writes the flags to the configuration file (the folders
    // excepted). False when the file could not be written; status() then says why.
    bool Save();
    // Sets a flag as an edit in the overlay does.
    void Change(const std::string& name, const std::string& value);
    const std::string& status() const { return status_; }
    // What the field of flag `name` shows: its value, or what is in effect when it is empty
    // (tests).
    std::string ShownText(const std::string& name) const;
    // Where the status line was drawn in the last frame, and how many rows it took (tests).
    const DialogRect& last_status_rect() const { return last_status_rect_; }
    int last_status_rows() const { return last_status_rows_; }

private:
    std::filesystem::path config_path_;
    std::map<std::string, std::string> in_effect_;
    std::string status_;
    DialogRect last_status_rect_;
    int last_status_rows_ = 0;
    std::map<std::string, std::vector<cvar::FlagInfo>> by_category_;
    int frames_until_refresh_ = 0;
};

// The debug statistics: where the game is (its mode and screen, from the status provider), the
// game's frames (the frames it stepped and their rate, the newest frame time, a graph of the
// recent frame times, the frames it presented) from the provider, and apart from them how often
// the overlay itself was painted (only when what it shows changes).
class DebugOverlayDialog final : public ImGuiDialog {
public:
    // How often the game's numbers are read again while it presents: the statistics change with
    // every frame, and are read by a person.
    static constexpr std::chrono::milliseconds kSampleInterval{250};

    DebugOverlayDialog(ImGuiDrawer* drawer, FrameStatsProvider provider);
    void SetProvider(FrameStatsProvider provider) {
        provider_ = std::move(provider);
        ++provider_serial_;
    }
    const FrameStatsProvider& provider() const { return provider_; }
    void SetStatusProvider(GameStatusProvider provider) {
        status_provider_ = std::move(provider);
        ++provider_serial_;
    }
    void OnDraw(ImGuiIO& io) override;
    // Moves when another provider is set, and when the game stepped or presented frames (or its
    // status rows changed) since the numbers were last read, at most once a sample interval (on
    // the steady clock, or the one given).
    uint64_t ContentStamp() override;
    uint64_t ContentStampAt(std::chrono::steady_clock::time_point now);
    // The "Game:" row of the frames and the number of frame times graphed in the last frame, the
    // status rows, the row of the frames presented and the overlay's own row (tests).
    const std::string& last_game_row() const { return last_game_row_; }
    const std::vector<std::string>& last_status_rows() const { return last_status_rows_; }
    const std::string& last_presented_row() const { return last_presented_row_; }
    const std::string& last_overlay_row() const { return last_overlay_row_; }
    uint32_t last_graphed_frames() const { return last_graphed_frames_; }
    // The row of the swaps that presented nothing, empty when every swap presented (tests).
    const std::string& last_swaps_row() const { return last_swaps_row_; }

private:
    FrameStatsProvider provider_;
    GameStatusProvider status_provider_;
    std::vector<std::string> sampled_status_;
    uint64_t status_serial_ = 0;
    std::vector<std::string> last_status_rows_;
    std::string last_presented_row_;
    std::string last_overlay_row_;
    std::string last_game_row_;
    uint32_t last_graphed_frames_ = 0;
    std::string last_swaps_row_;
    uint64_t provider_serial_ = 0;
    uint64_t sampled_frames_ = 0;
    uint64_t sampled_status_serial_ = 0;
    std::chrono::steady_clock::time_point sampled_at_{};
};

class AchievementsOverlayDialog final : public ImGuiDialog {
public:
    AchievementsOverlayDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer, Runtime* runtime,
                              system::AchievementManager* manager);
    void OnDraw(ImGuiIO& io) override;

private:
    system::AchievementManager* manager_;
};

// Shows achievement unlocks for a few seconds each.
class AchievementNotificationDialog : public ImGuiDialog {
public:
    using ImGuiDialog::ImGuiDialog;
    // May be called from any thread.
    virtual void Show(const system::AchievementEvent& event) = 0;
};

class AchievementToastDialog final : public AchievementNotificationDialog {
public:
    static constexpr std::chrono::milliseconds kShowTime{4000};
    AchievementToastDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer, Runtime* runtime);
    void Show(const system::AchievementEvent& event) override;
    void OnDraw(ImGuiIO& io) override;
    // Moves every frame while a toast is up or waiting (its time runs out on a frame).
    uint64_t ContentStamp() override;
    size_t queued() const;

private:
    mutable std::mutex mutex_;
    std::deque<system::AchievementEvent> queue_;
    std::chrono::steady_clock::time_point shown_since_{};
    bool showing_ = false;
    uint64_t frames_shown_ = 0;
};

// The game's system message box: a title, a text and up to three buttons. The
// answer (the button pressed, or -1 when the box is closed) goes to the
// callback given with the box, from the UI thread.
class SystemMessageBoxDialog final : public ImGuiDialog {
public:
    using ImGuiDialog::ImGuiDialog;
    // May be called from any thread; a box shown while another is open replaces it
    // (the first is answered as closed).
    void Show(std::string title, std::string text, std::vector<std::string> buttons, std::function<void(int)> answer);
    void OnDraw(ImGuiIO& io) override;
    // Moves with every box shown or answered.
    uint64_t ContentStamp() override;
    bool showing() const;
    // The box shown (tests).
    std::string title() const;
    std::string text() const;
    std::vector<std::string> buttons() const;
    // What a click on button `index` (-1: closing) does (tests).
    void Press(int index);

private:
    mutable std::mutex mutex_;
    bool showing_ = false;
    uint64_t changes_ = 0;
    std::string title_, text_;
    std::vector<std::string> buttons_;
    std::function<void(int)> answer_;
};

}  // namespace zuk::ui
