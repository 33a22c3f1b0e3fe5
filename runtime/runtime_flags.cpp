#include "zuk/runtime_flags.h"

// The folders are read before the configuration file: only the command line and the
// environment set them.
ZUK_DEFINE_folder(game_data_root, "", "Folder holding the game's data files and its image default.xex (required)",
                  "Storage");
ZUK_DEFINE_folder(user_data_root, "",
                  "Folder for profiles, saves and achievements; empty: the user folder / title name", "Storage");
ZUK_DEFINE_folder(update_data_root, "", "Folder holding a title update (optional)", "Storage");
ZUK_DEFINE_folder(cache_root, "", "Folder for the shader storage; empty: the user data folder / cache", "Storage");
ZUK_DEFINE_folder(metadata_root, "", "Folder holding title metadata (optional)", "Storage");
ZUK_DEFINE_bool(fullscreen, false, "Show the window full screen", "UI");
ZUK_DEFINE_bool(show_debug_overlay, false, "Show the debug statistics overlay at start-up", "UI");
namespace {
// The guest runtime heap takes 1 to 64 megabytes: any other size is refused where it is given,
// and the flag keeps its value.
zuk::cvar::FlagEntry OnlyHeapSizes(zuk::cvar::FlagEntry entry) {
    entry.expected = "a whole number of megabytes from 1 to 64";
    entry.refuse = [](std::string_view text) -> std::string {
        uint32_t megabytes = 0;
        if (!zuk::cvar::detail::ParseInto(&megabytes, text) || (megabytes >= 1 && megabytes <= 64)) return {};
        return "the guest runtime heap takes 1 to 64 megabytes";
    };
    return entry;
}
}  // namespace
ZUK_FLAG_DEFINE_WITH(uint32_t, kUint32, zukcrt_heap_size_mb, 64u,
                     "Size of the guest runtime heap in megabytes (1 to 64), when the title asks for one", "Kernel",
                     OnlyHeapSizes);
ZUK_DEFINE_bool(show_message_boxes, true,
                "Show start-up failures a player can fix in a message box as well as in the log", "UI");
