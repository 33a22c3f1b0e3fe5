// The title's own flags: window title, build stamp and GPU plug-in.
#pragma once

#include <cstdint>
#include <string>

namespace zuk::title_flags {

extern std::string window_title;
extern bool window_title_build_stamp;
extern std::string gpu_plugin;
// The game's frames (its swaps) after which the program closes as its window does; 0: none.
extern uint32_t frame_limit;

inline constexpr const char* kBuildStamp = "[tarnwik-v1.0.0-dev-Release]";

}  // namespace zuk::title_flags

namespace zuk::overlay_binds {

struct BindSpec {
    const char* name;
    const char* default_key;
    const char* description;
};
inline constexpr BindSpec kDebugOverlay{"bind_debug_overlay", "F3", "Toggle debug overlay"};
inline constexpr BindSpec kConsole{"bind_console", "Backtick", "Toggle console overlay"};
inline constexpr BindSpec kSettings{"bind_settings", "F4", "Toggle settings overlay"};
inline constexpr BindSpec kAchievements{"bind_achievements", "F7", "Toggle achievements overlay"};
// Alt+Return toggles it too, as it does in other PC games.
inline constexpr BindSpec kFullscreen{"bind_fullscreen", "F11", "Toggle full screen (Alt+Return does too)"};

}  // namespace zuk::overlay_binds
