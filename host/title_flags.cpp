// Registration of the title's flags at program start, and their removal at exit.
#include "host/title_flags.h"

#include <cstdio>

#include "zuk/cvar.h"
#include "zuk/filesystem.h"
#include "zuk/ui/key_binds.h"

namespace zuk::title_flags {

std::string window_title;
bool window_title_build_stamp = false;
std::string gpu_plugin;
uint32_t frame_limit = 0;

namespace {

// Registers one flag; keeps its name when the registry accepted it and removes it at exit.
class TitleFlag {
public:
    explicit TitleFlag(cvar::FlagEntry entry) : name_(entry.name) {
        if (cvar::RegisterFlag(std::move(entry))) {
            registered_ = true;
        } else {
            std::fprintf(stderr, "Flag --%s could not be registered\n", name_.c_str());
        }
    }
    ~TitleFlag() {
        if (registered_) cvar::UnregisterFlag(name_);
    }

private:
    std::string name_;
    bool registered_ = false;
};

// The title's flags store into plain variables; their third operation does nothing.
template <class T, class D>
cvar::FlagEntry TitleEntry(T* storage, cvar::FlagKind kind, const char* name, const char* category,
                           const char* description, D default_value, cvar::Lifecycle lifecycle) {
    cvar::FlagEntry entry = cvar::detail::MakeEntry(storage, kind, name, category, description, default_value);
    entry.applied = [] {};
    entry.lifecycle = lifecycle;
    return entry;
}

// The window system takes titles in UTF-8; any other bytes would come out as garbage.
cvar::FlagEntry OnlyUtf8(cvar::FlagEntry entry) {
    entry.expected = "a text in UTF-8";
    entry.parse = [parse = std::move(entry.parse)](std::string_view text) {
        return string::utf8_valid(text) && parse(text);
    };
    return entry;
}

TitleFlag g_window_title(OnlyUtf8(TitleEntry(&window_title, cvar::FlagKind::kString, "window_title", "UI",
                                             "Text for the window's title bar; empty (the default): the program's name",
                                             "", cvar::Lifecycle::kLive)));
TitleFlag g_window_title_build_stamp(TitleEntry(
    &window_title_build_stamp, cvar::FlagKind::kBool, "window_title_build_stamp", "UI",
    "Append the SDK build stamp to the window title. Useful while bringing a title up and telling two builds apart; "
    "noise in anything handed to a player, so off by default.",
    false, cvar::Lifecycle::kLive));
TitleFlag g_gpu_plugin(
    TitleEntry(&gpu_plugin, cvar::FlagKind::kString, "gpu_plugin", "GPU",
               "Presentation plug-in to start with: 'sdl', the one built in, presents the window through SDL and "
               "carries the overlays (it draws nothing of the game); empty (the default): none, the window stays "
               "empty and has no overlays",
               "", cvar::FlagRegistrar::apply_));
TitleFlag g_frame_limit(TitleEntry(&frame_limit, cvar::FlagKind::kUint32, "frame_limit", "UI",
                                   "Close the program, as its window's close button does, once the game has ended "
                                   "this many frames (unattended runs); 0 (the default): run until the window closes",
                                   0u, cvar::FlagRegistrar::apply_));

// The overlay binds are flags too, so the command line and the configuration file can move
// them; they are registered here so they are known before the command line is read.
cvar::FlagEntry BindFlag(const overlay_binds::BindSpec& bind) {
    return ui::MakeBindFlagEntry(bind.name, bind.default_key, bind.description);
}

TitleFlag g_bind_debug_overlay(BindFlag(overlay_binds::kDebugOverlay));
TitleFlag g_bind_console(BindFlag(overlay_binds::kConsole));
TitleFlag g_bind_settings(BindFlag(overlay_binds::kSettings));
TitleFlag g_bind_achievements(BindFlag(overlay_binds::kAchievements));
TitleFlag g_bind_fullscreen(BindFlag(overlay_binds::kFullscreen));

}  // namespace
}  // namespace zuk::title_flags
