// The fixture game's save: its names and the save block table (save_files.cpp).
#pragma once

#include <cstdint>

namespace fixture {

class FixtureGame;

// The content (its folder under the profile's device) and the one file the
// storage job writes in it, under the package's root name.
inline constexpr const char kFixtureSaveContentName[] = "progress";
inline constexpr const char kFixtureSaveDisplayName[] = "Saved progress";
inline constexpr const char kFixtureSaveRootName[] = "save";
inline constexpr const char kFixtureSaveFilePath[] = "save:\\progress.bin";
inline constexpr const char kFixtureSaveFileName[] = "progress.bin";

// The bytes of a save: the blocks of the save block table together.
uint32_t FixtureSaveBytes();

void AddSaveFiles(FixtureGame& game);

}  // namespace fixture
