#include "zuk/ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <imgui.h>

#include "zuk/cvar.h"
#include "zuk/log.h"
#include "zuk/log_capture_sink.h"
#include "zuk/runtime.h"

namespace zuk::ui {
namespace {

// Where the overlays open, so none covers another: the debug statistics stay in the top right
// corner, the console takes the lower part of the screen, the settings the upper left and the
// achievements the upper right, below the statistics.
constexpr float kMargin = 10.0f;
constexpr float kConsoleShare = 0.4f;        // of the height, at the bottom
constexpr float kStatisticsHeight = 200.0f;  // room kept for the statistics box
// The statistics' graph of the game's frame times.
constexpr float kGraphWidth = 200.0f;
constexpr float kGraphHeight = 36.0f;
constexpr float kGraphScaleMs = 2 * 16.7f;  // the graph's least top: two 60 Hz frames
constexpr float kStatusWidth = 420.0f;      // the status rows' widest, before they wrap

ImVec4 LevelColor(int32_t level) {
    switch (level) {
        case 0:
        case 1:
            return ImVec4(0.6f, 0.6f, 0.6f, 1.0f);  // trace, debug
        case 3:
            return ImVec4(1.0f, 0.85f, 0.3f, 1.0f);  // warn
        case 4:
        case 5:
            return ImVec4(1.0f, 0.4f, 0.4f, 1.0f);  // error, critical
        default:
            return ImVec4(0.9f, 0.9f, 0.9f, 1.0f);
    }
}

}  // namespace

// ---- console ------------------------------------------------------------------

ConsoleDialog::ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<LogCaptureSink> sink)
    : ImGuiDialog(drawer),
      sink_(std::move(sink)),
      heights_(LogCaptureSink::kCapacity, 0.0f),
      height_sequence_(LogCaptureSink::kCapacity, ~uint64_t(0)) {
    ZUK_LOG_DEBUG("ui", "Console overlay opened with {} captured lines", sink_ ? sink_->entry_count() : 0);
}

uint64_t ConsoleDialog::ContentStamp() { return sink_ ? sink_->total() : 0; }

void ConsoleDialog::OnDraw(ImGuiIO& io) {
    const ImGuiCond place = PlaceAnew(io.DisplaySize.x, io.DisplaySize.y) ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
    ImGui::SetNextWindowPos(ImVec2(kMargin, io.DisplaySize.y - kMargin), place, ImVec2(0, 1));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - 2 * kMargin, io.DisplaySize.y * kConsoleShare - kMargin), place);
    if (!ImGui::Begin("Console")) {
        ImGui::End();
        return;
    }
    RecordRect();
    const uint64_t count = sink_ ? sink_->entry_count() : 0;
    const uint64_t total = sink_ ? sink_->total() : 0;
    ImGui::BeginChild("lines", ImVec2(0, 0), false);
    // Long lines wrap at the window's width. Each line's wrapped height is measured once for a
    // width (the ring keeps it by the line's number); only the visible lines are drawn, and the
    // ring stays locked only while they are.
    const float width = ImGui::GetContentRegionAvail().x;
    if (width != wrap_width_) {
        std::fill(height_sequence_.begin(), height_sequence_.end(), ~uint64_t(0));
        wrap_width_ = width;
    }
    const float origin = ImGui::GetCursorPosY();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float line_height = ImGui::GetTextLineHeight();
    const float visible_top = ImGui::GetScrollY();
    const float visible_bottom = visible_top + ImGui::GetWindowHeight();
    float y = 0.0f;
    float newest_height = 0.0f;
    if (sink_) {
        const uint64_t first_number = total - count;
        sink_->ForRange(0, count, [&](uint64_t i, const LogCaptureSink::Entry& entry) {
            const uint64_t number = first_number + i;
            const size_t slot = size_t(number % LogCaptureSink::kCapacity);
            const char* begin = entry.message.data();
            const char* end = begin + entry.message.size();
            if (height_sequence_[slot] != number) {
                heights_[slot] = ImGui::CalcTextSize(begin, end, false, width).y;
                height_sequence_[slot] = number;
            }
            const float height = heights_[slot];
            if (origin + y + height >= visible_top && origin + y <= visible_bottom) {
                ImGui::SetCursorPosY(origin + y);
                ImGui::PushStyleColor(ImGuiCol_Text, LevelColor(entry.level));
                ImGui::PushTextWrapPos(0.0f);
                ImGui::TextUnformatted(begin, end);
                ImGui::PopTextWrapPos();
                ImGui::PopStyleColor();
            }
            y += height + spacing;
            newest_height = height;
        });
    }
    // The content ends after the last line, drawn or not.
    ImGui::SetCursorPosY(origin + y);
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    if (total != last_total_) {
        ImGui::SetScrollHereY(1.0f);  // follow new lines
        last_total_ = total;
        if (count) {
            sink_->ForRange(count - 1, count,
                            [&](uint64_t, const LogCaptureSink::Entry& entry) { last_line_ = entry.message; });
        }
    }
    last_scroll_max_x_ = ImGui::GetScrollMaxX();
    last_line_rows_ = line_height > 0.0f ? int(newest_height / line_height + 0.5f) : 0;
    ImGui::EndChild();
    ImGui::End();
    last_drawn_lines_ = size_t(count);
}

// ---- settings -----------------------------------------------------------------

SettingsDialog::SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path config_path,
                               std::map<std::string, std::string> in_effect)
    : ImGuiDialog(drawer), config_path_(std::move(config_path)), in_effect_(std::move(in_effect)) {}

std::string SettingsDialog::ShownText(const std::string& name) const {
    for (const auto& [category, flags] : by_category_) {
        for (const auto& info : flags) {
            if (info.name != name) continue;
            if (!info.value.empty()) return info.value;
            const auto it = in_effect_.find(name);
            return it == in_effect_.end() ? std::string() : it->second;
        }
    }
    return {};
}

void SettingsDialog::OnDraw(ImGuiIO& io) {
    const ImGuiCond place = PlaceAnew(io.DisplaySize.x, io.DisplaySize.y) ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
    ImGui::SetNextWindowPos(ImVec2(kMargin, kMargin), place);
    ImGui::SetNextWindowSize(
        ImVec2(io.DisplaySize.x * 0.5f - 1.5f * kMargin, io.DisplaySize.y * (1.0f - kConsoleShare) - 2 * kMargin),
        place);
    if (!ImGui::Begin("Settings")) {
        ImGui::End();
        return;
    }
    RecordRect();
    // The Save button and what it did stay in sight below the list, which scrolls on its own: the
    // footer keeps the room of the button and of the status, wrapped at the window's width.
    const ImGuiStyle& style = ImGui::GetStyle();
    float footer = ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y;
    if (!status_.empty()) {
        footer += ImGui::CalcTextSize(status_.c_str(), nullptr, false, ImGui::GetContentRegionAvail().x).y +
                  style.ItemSpacing.y;
    }
    ImGui::BeginChild("flags", ImVec2(0.0f, -footer), false);
    // The flag list is read again twice a second (or after an edit), not every frame.
    if (frames_until_refresh_-- <= 0) {
        by_category_.clear();
        for (auto& info : cvar::ListFlags()) by_category_[info.category].push_back(std::move(info));
        frames_until_refresh_ = 30;
    }
    for (auto& [category, flags] : by_category_) {
        if (!ImGui::CollapsingHeader(category.empty() ? "General" : category.c_str())) continue;
        for (const auto& info : flags) {
            ImGui::PushID(info.name.c_str());
            char buffer[512];
            const size_t n = std::min(info.value.size(), sizeof(buffer) - 1);
            std::copy_n(info.value.data(), n, buffer);
            buffer[n] = '\0';
            // An empty value shows what the program uses in its place, greyed.
            const auto in_effect = info.value.empty() ? in_effect_.find(info.name) : in_effect_.end();
            const char* hint = in_effect == in_effect_.end() ? "" : in_effect->second.c_str();
            if (info.read_before_config) {
                // The folders in use were fixed at start-up; only the command line or the
                // environment can change them, so they are shown, not edited or saved.
                ImGui::InputTextWithHint(info.name.c_str(), hint, buffer, sizeof(buffer), ImGuiInputTextFlags_ReadOnly);
                if (ImGui::IsItemHovered()) {
                    ImGui::SetTooltip("%s\n(read-only: set it on the command line or in the environment)",
                                      info.description.c_str());
                }
                ImGui::PopID();
                continue;
            }
            if (info.kind == cvar::FlagKind::kBool) {
                bool value = cvar::ParseBoolText(info.value).value_or(false);
                if (ImGui::Checkbox(info.name.c_str(), &value)) {
                    Change(info.name, cvar::FormatBool(value));
                }
            } else if (ImGui::InputTextWithHint(info.name.c_str(), hint, buffer, sizeof(buffer),
                                                ImGuiInputTextFlags_EnterReturnsTrue)) {
                Change(info.name, buffer);
            }
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", info.description.c_str());
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::Separator();
    if (ImGui::Button("Save")) Save();
    if (!status_.empty()) {
        // The whole message shows, wrapped at the window's edge: a path and a reason do not fit
        // beside the button.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(status_.c_str());
        ImGui::PopTextWrapPos();
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        last_status_rect_ = DialogRect{min.x, min.y, max.x - min.x, max.y - min.y};
        const float line_height = ImGui::GetTextLineHeight();
        last_status_rows_ = line_height > 0.0f ? int((max.y - min.y) / line_height + 0.5f) : 0;
    } else {
        last_status_rect_ = {};
        last_status_rows_ = 0;
    }
    ImGui::End();
}

void SettingsDialog::Change(const std::string& name, const std::string& value) {
    std::string message;
    const auto result = cvar::SetFlag(name, value, cvar::Source::kRuntime, &message);
    if (!message.empty()) {
        status_ = message;
        ZUK_LOG_WARN("ui", "{}", message);
    } else if (result != cvar::SetResult::kOk) {
        status_ = "Invalid value for " + name;
    } else {
        status_.clear();
    }
    frames_until_refresh_ = 0;
}

bool SettingsDialog::Save() {
    std::string error;
    const bool saved = cvar::SaveConfig(config_path_, &error);
    // The overlay shows what happened, and the log keeps it.
    if (saved) {
        status_ = "Saved to " + config_path_.string();
        ZUK_LOG_INFO("ui", "Settings saved to {}", config_path_.string());
    } else {
        status_ = "Settings not saved: " + error;
        ZUK_LOG_WARN("ui", "{}", status_);
    }
    return saved;
}

// ---- debug statistics ---------------------------------------------------------

DebugOverlayDialog::DebugOverlayDialog(ImGuiDrawer* drawer, FrameStatsProvider provider)
    : ImGuiDialog(drawer), provider_(std::move(provider)) {}

uint64_t DebugOverlayDialog::ContentStamp() { return ContentStampAt(std::chrono::steady_clock::now()); }

uint64_t DebugOverlayDialog::ContentStampAt(std::chrono::steady_clock::time_point now) {
    if ((provider_ || status_provider_) && now - sampled_at_ >= kSampleInterval) {
        const FrameStats stats = provider_ ? provider_() : FrameStats{};
        // What the rows show: the frames stepped and presented, and whether swaps presented
        // nothing (their count is left to the log: a game without a front buffer would move it
        // every frame).
        const uint64_t frames =
            (stats.step_count + stats.frame_count) * 2 + (stats.swap_count > stats.frame_count ? 1 : 0);
        std::vector<std::string> status = status_provider_ ? status_provider_() : std::vector<std::string>{};
        if (status != sampled_status_) {
            sampled_status_ = std::move(status);
            ++status_serial_;
        }
        // A game that does nothing new leaves the sample (and its time) as it was, so the first
        // frame after a pause shows at once.
        if (frames != sampled_frames_ || status_serial_ != sampled_status_serial_) {
            sampled_frames_ = frames;
            sampled_status_serial_ = status_serial_;
            sampled_at_ = now;
        }
    }
    return sampled_frames_ ^ (provider_serial_ << 48) ^ (status_serial_ << 32);
}

void DebugOverlayDialog::OnDraw(ImGuiIO& io) {
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 10, 10), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(0.5f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Debug statistics", nullptr, flags)) {
        RecordRect();
        // Where the game is, wrapped to stay inside the screen (the selection's wait names keys).
        last_status_rows_ = status_provider_ ? status_provider_() : std::vector<std::string>{};
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::min(kStatusWidth, io.DisplaySize.x * 0.5f));
        for (const auto& status_row : last_status_rows_) ImGui::TextUnformatted(status_row.c_str());
        ImGui::PopTextWrapPos();
        if (provider_) {
            const FrameStats stats = provider_();
            char row[128];
            // The game's own rate is the frames it steps; a game whose swaps present nothing steps
            // them all the same. A provider that does not count them shows the frames presented.
            const bool stepped = stats.step_count > 0;
            const uint64_t count = stepped ? stats.step_count : stats.frame_count;
            const uint32_t kept = stepped ? stats.step_history_count : stats.history_count;
            if (stepped && kept == 0) {
                std::snprintf(row, sizeof row, "Frames: the first stepped");
            } else if (stepped) {
                std::snprintf(row, sizeof row, "Frames: %.1f a second (%.2f ms), %llu stepped", stats.steps_per_second,
                              stats.step_time_ms, static_cast<unsigned long long>(count));
            } else if (count == 0) {
                std::snprintf(row, sizeof row, "Game: no frame presented yet");
            } else if (kept == 0) {
                std::snprintf(row, sizeof row, "Game: first frame presented");
            } else {
                std::snprintf(row, sizeof row, "Game: %.1f fps (%.2f ms)", stats.frames_per_second,
                              stats.frame_time_ms);
            }
            last_game_row_ = row;
            ImGui::TextUnformatted(row);
            std::snprintf(row, sizeof row, "Frames presented: %llu",
                          static_cast<unsigned long long>(stats.frame_count));
            last_presented_row_ = row;
            ImGui::TextUnformatted(row);
            // Swaps the device refused presented nothing: the game runs its frames all the same.
            last_swaps_row_.clear();
            if (stats.swap_count > stats.frame_count) {
                last_swaps_row_ = stats.frame_count == 0
                                      ? "Swaps: the game's frames run, with no front buffer to present"
                                      : "Swaps: some found no front buffer and presented nothing";
                ImGui::TextUnformatted(last_swaps_row_.c_str());
            }
            // The recent frame times, on a scale that keeps a 60 Hz frame in the lower half and
            // the slowest frame kept in sight.
            const float* times = stepped ? stats.step_times_ms.data() : stats.frame_times_ms.data();
            float slowest = 0.0f;
            for (uint32_t i = 0; i < kept; ++i) slowest = std::max(slowest, times[i]);
            char overlay[32];
            std::snprintf(overlay, sizeof overlay, "slowest %.1f ms", slowest);
            ImGui::PlotLines("##frame_times", times, int(kept), 0, kept ? overlay : nullptr, 0.0f,
                             std::max(kGraphScaleMs, slowest * 1.1f), ImVec2(kGraphWidth, kGraphHeight));
            last_graphed_frames_ = kept;
        } else {
            last_game_row_ = "Game: no frame statistics";
            last_presented_row_.clear();
            last_swaps_row_.clear();
            ImGui::TextUnformatted(last_game_row_.c_str());
            last_graphed_frames_ = 0;
        }
        // The overlay's own painting, apart from the game's: it paints only when what it shows
        // changes, so a slow rate here is a quiet screen, not a slow program.
        char row[96];
        std::snprintf(row, sizeof row, "Overlay: painted %.1f times a second (on a change only)", io.Framerate);
        last_overlay_row_ = row;
        ImGui::TextUnformatted(row);
    }
    ImGui::End();
}

// ---- achievements -------------------------------------------------------------

// The overlay lists what the manager holds; the runtime it is shown over has nothing to add yet.
AchievementsOverlayDialog::AchievementsOverlayDialog(ImGuiDrawer* drawer, ImmediateDrawer*, Runtime*,
                                                     system::AchievementManager* manager)
    : ImGuiDialog(drawer), manager_(manager) {}

void AchievementsOverlayDialog::OnDraw(ImGuiIO& io) {
    const ImGuiCond place = PlaceAnew(io.DisplaySize.x, io.DisplaySize.y) ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - kMargin, kMargin + kStatisticsHeight), place, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.5f - 1.5f * kMargin,
                                    io.DisplaySize.y * (1.0f - kConsoleShare) - 2 * kMargin - kStatisticsHeight),
                             place);
    if (!ImGui::Begin("Achievements")) {
        ImGui::End();
        return;
    }
    RecordRect();
    const auto records = manager_ ? manager_->List() : std::vector<system::AchievementRecord>{};
    if (records.empty()) ImGui::TextUnformatted("This title has not declared any achievements.");
    for (const auto& record : records) {
        ImGui::TextColored(record.unlocked ? ImVec4(0.4f, 1.0f, 0.4f, 1.0f) : ImVec4(0.6f, 0.6f, 0.6f, 1.0f),
                           "%s %s (%u)", record.unlocked ? "[x]" : "[ ]", record.title.c_str(), record.gamerscore);
        if (!record.description.empty()) ImGui::TextWrapped("    %s", record.description.c_str());
    }
    ImGui::End();
}

AchievementToastDialog::AchievementToastDialog(ImGuiDrawer* drawer, ImmediateDrawer*, Runtime*)
    : AchievementNotificationDialog(drawer) {}

uint64_t AchievementToastDialog::ContentStamp() {
    std::lock_guard lock(mutex_);
    return queue_.empty() ? frames_shown_ : ++frames_shown_;
}

void AchievementToastDialog::Show(const system::AchievementEvent& event) {
    std::lock_guard lock(mutex_);
    queue_.push_back(event);
}

size_t AchievementToastDialog::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void AchievementToastDialog::OnDraw(ImGuiIO& io) {
    system::AchievementEvent current;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        const auto now = std::chrono::steady_clock::now();
        if (!showing_) {
            showing_ = true;
            shown_since_ = now;
        } else if (now - shown_since_ >= kShowTime) {
            queue_.pop_front();
            showing_ = !queue_.empty();
            shown_since_ = now;
            if (queue_.empty()) return;
        }
        current = queue_.front();
    }
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - 40), ImGuiCond_Always,
                            ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Achievement unlocked", nullptr, flags)) {
        ImGui::Text("Achievement unlocked: %s", current.title.c_str());
        if (current.gamerscore) ImGui::Text("%u G", current.gamerscore);
    }
    ImGui::End();
}

void SystemMessageBoxDialog::Show(std::string title, std::string text, std::vector<std::string> buttons,
                                  std::function<void(int)> answer) {
    std::function<void(int)> replaced;
    {
        std::lock_guard lock(mutex_);
        if (showing_) replaced = std::move(answer_);
        title_ = std::move(title);
        text_ = std::move(text);
        buttons_ = std::move(buttons);
        answer_ = std::move(answer);
        showing_ = true;
        ++changes_;
    }
    if (replaced) replaced(-1);
}

uint64_t SystemMessageBoxDialog::ContentStamp() {
    std::lock_guard lock(mutex_);
    return changes_;
}

bool SystemMessageBoxDialog::showing() const {
    std::lock_guard lock(mutex_);
    return showing_;
}

std::string SystemMessageBoxDialog::title() const {
    std::lock_guard lock(mutex_);
    return title_;
}

std::string SystemMessageBoxDialog::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

std::vector<std::string> SystemMessageBoxDialog::buttons() const {
    std::lock_guard lock(mutex_);
    return buttons_;
}

void SystemMessageBoxDialog::Press(int index) {
    std::function<void(int)> answer;
    {
        std::lock_guard lock(mutex_);
        if (!showing_) return;
        showing_ = false;
        ++changes_;
        answer = std::move(answer_);
    }
    if (answer) answer(index);
}

void SystemMessageBoxDialog::OnDraw(ImGuiIO& io) {
    std::string title, text;
    std::vector<std::string> buttons;
    {
        std::lock_guard lock(mutex_);
        if (!showing_) return;
        title = title_;
        text = text_;
        buttons = buttons_;
    }
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    bool open = true;
    int pressed = -2;
    const std::string name = (title.empty() ? std::string("Message") : title) + "###system_message_box";
    if (ImGui::Begin(name.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::PushTextWrapPos(io.DisplaySize.x * 0.5f);
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopTextWrapPos();
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (i > 0) ImGui::SameLine();
            std::string label = (buttons[i].empty() ? std::string("OK") : buttons[i]) + "##" + std::to_string(i);
            if (ImGui::Button(label.c_str())) pressed = static_cast<int>(i);
        }
    }
    ImGui::End();
    if (!open) pressed = -1;
    if (pressed != -2) Press(pressed);
}

}  // namespace zuk::ui
