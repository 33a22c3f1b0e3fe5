// The start-up's check of the game data folder, before the window opens: the game image is
// read as the loader reads it, and every archive the image's mount table names is opened and
// its table of contents read and checked as the game's mount checks it, with the check the
// mount leaves to the reads that come later (the archive's members lie inside the file). A
// fault is told in words that name the file and what is wrong with it, for the start-up's
// message box; nothing of the game runs for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuk/image_info.h"

namespace zuk {

// What keeps the folder's game from starting: what is wrong, and what the player can do.
struct GameDataFault {
    std::string what;
    std::string what_to_do;
};

struct GameDataCheck {
    std::optional<GameDataFault> fault;
    // What was checked, a line each, for the log at debug level.
    std::vector<std::string> notes;
};

// What to do about an image the loader refuses with `status` (a system status).
std::string ImageFaultAdvice(uint32_t status);

// Checks the game image at `entry` inside `root` (a path of the folder, "default.xex", found in
// any letter case) and the archives its mount table names. `info` is the title's image layout.
GameDataCheck CheckGameDataFolder(const std::filesystem::path& root, std::string_view entry, const PPCImageInfo& info);

}  // namespace zuk
