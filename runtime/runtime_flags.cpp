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
ZUK_DEFINE_uint32(zukcrt_heap_size_mb, 64u,
                  "Size of the guest runtime heap in megabytes (1 to 64), when the title asks for one", "Kernel");
ZUK_DEFINE_bool(show_message_boxes, true,
                "Show start-up failures a player can fix in a message box as well as in the log", "UI");
