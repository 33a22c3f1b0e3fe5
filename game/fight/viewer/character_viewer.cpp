// The character viewer scene: its menu callbacks and the reading of its data
// block.
#include "game/fight/viewer/character_viewer.h"

#include "game/framework/offset_table.h"

namespace game::fight {

namespace {

void Choose(int16_t item) {
    Viewer()->viewerChoice = item;
    Viewer()->viewerCursor = int16_t(item - 1);
}

constexpr int32_t kVoiceSetBase[2] = {32, 64};
constexpr int32_t kCharacterSlots = 32;

}  // namespace

void ChooseViewerItem1() { Choose(1); }
GUEST_ROUTINE(ChooseViewerItem1);
void ChooseViewerItem2() { Choose(2); }
GUEST_ROUTINE(ChooseViewerItem2);
void ChooseViewerItem3() { Choose(3); }
GUEST_ROUTINE(ChooseViewerItem3);
void ChooseViewerItem4() { Choose(4); }
GUEST_ROUTINE(ChooseViewerItem4);
void ChooseViewerItem5() { Choose(5); }
GUEST_ROUTINE(ChooseViewerItem5);

bool ReadViewerDataBlock(GuestPtr<ViewerWork> w, GuestAddress block, uint32_t blockSize, int32_t presetKey,
                         int32_t characterId, int32_t voiceSet) {
    // The console took the entries and the voice table's counts as they
    // stood; here each must lie inside what was loaded.
    using framework::LocateOffsetTableEntry;
    using framework::OffsetTableEntry;
    using framework::OffsetTableStatus;
    w->presets = 0, w->voiceEntries = 0, w->voiceItems = 0, w->itemCount = 0;
    if (!block) return false;
    OffsetTableEntry entry;
    if (presetKey >= 0 && LocateOffsetTableEntry(block, blockSize, presetKey, entry) == OffsetTableStatus::kOk &&
        entry.size >= sizeof(ViewerCameraPresets))
        w->presets = entry.address;
    if (characterId >= 0 && characterId < kCharacterSlots &&
        LocateOffsetTableEntry(block, blockSize, kVoiceSetBase[voiceSet ? 1 : 0] + characterId, entry) ==
            OffsetTableStatus::kOk &&
        entry.size >= 6) {
        const uint32_t n = Load32(entry.address);
        if (n <= (entry.size - 6) / 4) {
            const uint32_t itemsAt = 4 + 4 * n + 2;
            const uint32_t m = Load16(entry.address + itemsAt - 2);
            if (m <= (entry.size - itemsAt) / 2) {
                w->voiceEntries = entry.address + 4;
                w->voiceItems = entry.address + itemsAt;
                w->itemCount = m;
            }
        }
    }
    return w->presets != 0;
}

}  // namespace game::fight
