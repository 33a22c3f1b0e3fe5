// The fixture game's settings: an entry of the menu hub's list 0 that opens
// a sub-list of the hub's option and settings screens (the option list, the
// single option, the pad configuration, the audio options, the confirmation
// dialog and the calibration screen), each started by an action record of a
// sub-screen kind; the screens' task descriptors and menu pages, the option
// records they edit and the pads' button lists and presets.
// settings_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/sound/music.h"
#include "game/sound/sound_frontend.h"
#include "guest/kit.h"
#include "tools/fixture_game/boot_files.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The settings' sub-list id (one the other lists leave free).
inline constexpr int16_t kSettingsList = 7;

// The sub-list's entries, in order, and the hub's action kind of each.
enum SettingsEntry : int32_t {
    kSettingsOptions = 0,      // kind -2: the option list (records 0..9 and 24)
    kSettingsSingle = 1,       // kind -5: the single option (record 23)
    kSettingsController = 2,   // kind -6: the pad configuration
    kSettingsAudio = 3,        // kind -10: the audio options (records 18..22)
    kSettingsConfirm = 4,      // kind -11: the confirmation dialog (record 16)
    kSettingsCalibration = 5,  // kind -3: the calibration screen (record 15)
};
inline constexpr int32_t kSettingsEntryCount = 6;
inline constexpr int16_t kSettingsKinds[kSettingsEntryCount] = {-2, -5, -6, -10, -11, -3};

// The option list's first record: the versus rounds' seconds, published into
// the versus time setting the next versus match starts its rounds from.
inline constexpr int32_t kRoundTimeRecord = 0;
inline constexpr int32_t kRoundTimeValues[2] = {16, 24};

// The pad page's preset that the controller road picks: the selection's
// preset 1 (select_files.cpp) gives X (raw 0x200) the kick (0x100) in place
// of the jab (0x200).
inline constexpr int32_t kSwappedPreset = 1;

// The audio options' volume settings: three words, the music's, channel 30's
// (the effects) and channel 29's (the voices), each a level 0..4 that the
// sound takes a quarter of per step; records 19..21 publish them and apply
// them through their change routines.
inline constexpr uint32_t kVolumeSettingsAddress = 0x82577CFC;
inline constexpr float kVolumeSettingScale = 0.25f;
inline constexpr int32_t kVoicesVolumeRecord = 21;

// The sound's host-side values of the volume settings, for the headless world
// and the window to set before the boot runs: where the options record is and
// the scale of a step. False (nothing set) when the image is not the
// fixture's (it holds no boot values).
inline bool ApplySettingsValues() {
    if (guest::Load32(kBootValuesAddress) != kBootValuesMagic) return false;
    game::sound::g_soundFrontEndImageData.optionsRecord = kVolumeSettingsAddress;
    game::sound::g_musicImageData.musicVolumeSetting = kVolumeSettingsAddress;
    game::sound::g_musicImageData.volumeSettingScale = kVolumeSettingScale;
    return true;
}

// The labels of list 0's settings entry, its sub-list and the screens' rows
// (kind 1 texts of the main text file).
inline constexpr uint32_t kSettingsLabelBase = 0x01000150;
const std::vector<NamedText>& SettingsTexts();
// list 0's settings entry, into the first free entry of the list's bytes
// (title_files.cpp writes the list; one end entry is kept).
void PutSettingsListZeroEntry(Bytes& list);
// The settings' records of the hub's action table, appended after the
// records the table holds.
void PutSettingsActions(Bytes& table);
// The sub-list, the screens' descriptors and pages and their records.
void AddSettingsFiles(FixtureGame& game);

}  // namespace fixture
