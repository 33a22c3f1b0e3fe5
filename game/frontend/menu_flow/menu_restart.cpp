// The menus' restart (flow states 0x10E and 0x10F, once no archive read is
// pending) and the clearing of the entry links' new marks.
#include "game/frontend/menu_flow/menu_restart.h"

#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/menu_states_internal.h"

#include "game/flow/scenes/scene_kind.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/frame_globals.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "game/sound/music.h"

namespace game::frontend {

using namespace menu_detail;

namespace {

constexpr uint32_t kMenuTextCategory = 12;
constexpr int32_t kMenuFileA = 205, kMenuFileB = 207, kMenuFileC = 203;
constexpr uint32_t kMenuFileBOffset = 0x4A2000;
constexpr uint32_t kPictureSlotStatus = 0x552008, kPictureSlotKeys = 0x552078;
constexpr uint32_t kFileRecordWords[4] = {0x552094, 0x5520A4, 0x5520B4, 0x5520C4};
constexpr int32_t kSceneKindMenus = 6;
// The state the character grid scene leaves to load after its own files.
constexpr uint32_t kStateAfterCharacterGrid = 0x108;
constexpr uint32_t kResultPanelMode = 4;
constexpr int32_t kSharedCharacter = 24;
constexpr GuestAddress kRepeatDelay = image::kAt82000924, kRepeatInterval = image::kAt82003F48;

// The first completion of entry (9, 2) in book 0: its clear count is 1.
bool FirstClosingCompletion(const FrontEndState& s) {
    if (s.result != 2 || s.category != 9 || s.entry != 2) return false;
    const GuestAddress words = ItemMarks()->words;
    if (words == 0) return false;
    const int32_t index = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + 9)) + 2;
    if (index < 0 || index >= kItemMarkWordCount) return false;
    return (Load32(words + 4 * static_cast<uint32_t>(index)) & 0xFFF) == 1;
}

}  // namespace

void ClearNewEntryFlags() {
    const GuestAddress words = ItemMarks()->words;
    if (words == 0) return;
    for (int32_t k = 0; k < 16; ++k) {
        for (int32_t e = 0; e < 8; ++e) {
            // Departure: entry slots past a category's count address the next category's
            // words; one past the 58 words of the first array is skipped
            // (the console reached into the second array and beyond).
            const int32_t index = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(k))) + e;
            if (index < 0 || index >= kItemMarkWordCount) continue;
            for (int32_t d = 0; d < 4; ++d) {
                if (TestItemMarks(words, k, e, d) != 1) continue;
                const GuestAddress b = words + kItemMarkSecondArray + 4 * static_cast<uint32_t>(index);
                Store32(b, Load32(b) & ~(0x80000000u >> d));
            }
        }
    }
}
GUEST_ROUTINE_AT(0x82141538, ClearNewEntryFlags);

void RestartFrontEndMenus() {
    FrontEndState& s = *FrontEndStateBlock();
    uint32_t after = s.returnState;
    if (s.menuState == kFlowRestartToReturn) {
        s.menuState = kFlowReturn;
        s.subState = kSubEnter;
    } else {
        s.menuState = kFlowBoot;
        s.returnState = kFlowCategoryMenu;
        ClearNewEntryFlags();
    }

    for (auto& arrow : s.linkArrows) arrow = 0;
    // The fade object's four floats +108..+120 (its record has the screen
    // effect's layout).
    if (GuestPtr<render::ScreenEffectState> fade{Load32(framework::kScreenEffectPointerAddress)})
        for (auto& c : fade->clearColour) c = 0.0f;
    GuestPtr<FrontEndStateBanks> banks = StateBanks();
    for (int i = 0; i < kMenuSpriteSlotCount; ++i) MenuSpriteSlots()[i] = 0;
    for (int i = 0; i < kBankSlots; ++i) {
        banks->floats[i] = 0.0f;
        banks->bytes[i] = 0;
    }
    // The twelve task words from 0x825751E0 (the last just below the sprite slots).
    for (uint32_t i = 0; i < 12; ++i)
        Store32(kFrontEndStateBanksAddress + offsetof(FrontEndStateBanks, taskB) + 4 * i, 0);

    ResetVariableBank(0);
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    for (int i = 0; i < kWorkObjectListSize; ++i) Store32(work + kWorkObjectList + 4 * static_cast<uint32_t>(i), 0);
    for (GuestAddress w = StateFieldAddress(s.panelHandles[0]); w <= StateFieldAddress(s.dialogElementB); w += 4)
        Store32(w, 0);
    for (GuestAddress w = StateFieldAddress(s.bufferSlot); w <= StateFieldAddress(s.taskC8); w += 4) Store32(w, 0);
    for (uint32_t i = 0; i < kBankSlots; ++i) {
        Store32(work + kWorkObjectWords + 4 * i, 0);
        Store8(work + kWorkBytes + i, 0);
        StoreFloat(work + kWorkFloats + 4 * i, 0.0f);
    }
    GuestPtr<SpriteMoveCommand> move(work + kWorkPictureMoveCommand);
    move->command = 0;
    move->stamp = 0;
    move->offsetX = 0.0f;
    move->offsetY = 0.0f;
    move->arrived = 0;
    for (uint32_t k = 0; k < kFileCacheSlots; ++k) {
        Store32(work + kPictureSlotStatus + 16 * k, 1);
        Store32(work + kPictureSlotKeys + 4 * k, 0xFFFFFFFFu);
    }
    for (uint32_t w : kFileRecordWords) Store32(work + w, 1);
    Store32(work + kWorkMapPageTasks, 0);
    Store32(work + kWorkMapPageTasks + 4, 0);

    CallRegistered<&sound::StopPlayerSounds>(0, 1, 0);
    CallRegistered<&sound::StopPlayerSounds>(1, 1, 0);
    for (int book = 0; book < kLayoutPageCount; ++book) Store32(LayoutListRecord(book).Address() + 20, 0);

    if (!FirstClosingCompletion(s)) {
        const GuestAddress node = framework::Scheduler()->current.Address();
        const int32_t language = flow::GetGameState()->textLanguage;
        LoadFrontEndFile(static_cast<int32_t>(text::GetPackedTableWord(kMenuTextCategory, language)),
                         work + kWorkTextFile, node + offsetof(FrontEndFlowTask, request), 0);
        LoadFrontEndFile(kMenuFileA, work + kMenuFileBOffset, work + kWorkMenuFileRecords[0], 0);
        if (after == kStateAfterCharacterGrid) {
            after = kFlowCategoryMenu;
            s.returnState = after;
        } else {
            LoadFrontEndFile(kMenuFileB, work + kWorkMenuTextureFile, work + kWorkMenuFileRecords[1], 0);
            LoadFrontEndFile(kMenuFileC, work, work + kWorkMenuFileRecords[2], 0);
        }
    }

    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, kSceneKindMenus);
    s.panelMode = kResultPanelMode;
    s.musicTrack = 0xFFFFFFFFu;
    CallRegistered<&sound::StopMusic>();
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const bool shared = profile && Load8(profile.Address() + 525) == kSharedCharacter;
    for (GuestAddress w : kSharedCharacterWords) Store32(w, shared ? 0u : 1u);
    input::SetInputRepeatTiming(LoadFloat(kRepeatDelay), LoadFloat(kRepeatInterval));
}
GUEST_ROUTINE_AT(0x821454C8, RestartFrontEndMenus);

}  // namespace game::frontend
