// The item purchase page (sub-state 0x109): the price list, the sliding
// confirmation box, the purchase with its achievements and the unlock
// notice, and the panels' return.
#include "game/frontend/grid/purchase_page.h"

#include <algorithm>

#include "game/fight/records/buffer_slot.h"
#include "game/framework/arena.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

void Sound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }

enum : int32_t { kOpening = 10000, kClosing = 10001, kChoosing = 10002, kWaiting = 10003, kReturning = 10004 };
constexpr int32_t kOpeningFrames = 8;
constexpr int32_t kCharacterSlots = 288;  // slots from here on are characters, never sold here
constexpr int64_t kFundsCap = 99999900;
constexpr int kNoticeArena = 14;  // its current pointer is the word 0x8257E2D0
constexpr int32_t kNoticeArenaBytes = 0x200000;
constexpr GuestAddress kStep = image::kAt8200DED0, kBoxOpen = image::kAt82006F94, kListRest = image::kAt82006F24,
                       kBoxRest = image::kBoxRest, kSlideOut = image::kNextSlide,
                       kReturnStart = image::kCountTotalMaxWidth;

// The x of a panel (its record's first float); 0 without the panel.
float X(GuestAddress panel) { return panel != 0 ? LoadFloat(panel) : 0.0f; }
void SetX(GuestAddress panel, float x) {
    if (panel != 0) StoreFloat(panel, x);
}

void Award(GuestAddress condition, void (*construct)(GuestAddress), GuestAddress slot) {
    construct(condition);
    CallRegistered<&progress::TryAwardAchievement>(condition, slot);
    progress::SetBaseObjectVtable(condition);
}

void Purchase(FrontEndState& s, int32_t slot, int32_t price) {
    Sound(26);
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    if (profile)
        profile->funds = static_cast<int32_t>(std::clamp<int64_t>(int64_t(profile->funds.get()) - price, 0, kFundsCap));
    progress::SetSlotStatus(slot, -1);
    GuestStackFrame frame(32);
    const GuestAddress id = frame.Take(4, 4);
    const GuestAddress condition = frame.Take(16, 8);
    Store32(id, static_cast<uint32_t>(slot));
    Award(condition, &progress::ConstructCondition23, id);
    Award(condition, &progress::ConstructCondition22, id);
    GuestPtr<framework::NamedArena> arena =
        GuestPtr<framework::NamedArena>(flow::kNamedArenaTableAddress) + kNoticeArena;
    CallRegistered<&fight::LayoutBufferSlots>(arena->current.get(), kNoticeArenaBytes);
    CallRegistered<&progress::StartUnlockAnnouncement>(slot, int32_t{1});
    s.timer = static_cast<uint32_t>(kWaiting);
}

}  // namespace

void RunItemPurchasePage() {
    FrontEndState& s = *FrontEndStateBlock();
    DrawPageInfoTexts(2, 0, 0);
    if (static_cast<int32_t>(s.frameCounter.get()) < kOpeningFrames) {
        DrawEntryDescription(20, 0, 0, 0);
        return;
    }
    PrintDebugHeaderLine();
    const int32_t group = s.category;
    const int32_t idle = ConvertToS32Saturating(LoadFloat(image::kAt82005004) / input::PadTime()->frameStepFactor);
    int32_t phase = static_cast<int32_t>(s.timer.get());
    uint32_t command = 0, movement = 0;
    if (s.inputLock == 0 && phase == idle) {
        command = CallRegistered<&GetActivePadWord>() & 0xFFFF;
        movement = GetActiveMovementWord() & 0xFFFF;
    }
    GuestPtr<UnlockItemList> list(kUnlockItemListAddress);
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const int32_t funds = profile ? profile->funds.get() : 0;
    const GuestAddress picture = s.objectHandles[1], listPanel = s.dialogElement, box = s.dialogElementB;
    CallRegistered<&DrawUnlockItemList>(list, X(listPanel), LoadFloat(image::kWaitSeconds), group, funds, movement);
    GuestStackFrame frame(16);
    GuestPtr<be<int32_t>> slotOut(frame.Take(4, 4)), priceOut(frame.Take(4, 4));
    const int32_t canBuy = CallRegistered<&CanBuyCursorItem>(list, group, funds, slotOut, priceOut);
    const int32_t slot = *slotOut, price = *priceOut;
    const float step = LoadFloat(kStep);
    switch (phase) {
        case kOpening:
            if (slot < kCharacterSlots && X(box) > LoadFloat(kBoxOpen)) {
                SetX(listPanel, X(listPanel) - step);
                SetX(box, X(box) - step);
            } else {
                SetX(box, LoadFloat(kBoxOpen));
                s.timer = static_cast<uint32_t>(kChoosing);
            }
            if (slot < kCharacterSlots) DrawUnlockNoticePanel(X(box), slot);
            break;
        case kClosing:
            if (X(listPanel) < LoadFloat(kListRest)) {
                SetX(listPanel, X(listPanel) + step);
                SetX(box, X(box) + step);
            } else {
                SetX(listPanel, LoadFloat(kListRest));
                SetX(box, LoadFloat(kBoxRest));
                s.timer = static_cast<uint32_t>(idle);
            }
            break;
        case kChoosing: {
            if (canBuy == 0 || slot >= kCharacterSlots) break;
            DrawUnlockNoticePanel(X(box), slot);
            const uint32_t pad = s.inputLock == 0 ? (CallRegistered<&GetActivePadWord>() & 0xFFFF) : 0;
            if ((pad & 0x8040) != 0 && s.pageTurn == 0) {
                Purchase(s, slot, price);
            } else if ((pad & 0x8040) != 0 || (pad & 0x4020) != 0) {
                s.timer = static_cast<uint32_t>(kClosing);
                Sound(14);
            } else if ((pad & 0x3000) != 0) {
                Sound(18);
                s.pageTurn = s.pageTurn == 0 ? 1u : 0u;
            }
            break;
        }
        case kWaiting:
            if (CallRegistered<&progress::IsUnlockAnnouncementRunning>() == 0) {
                s.timer = static_cast<uint32_t>(kReturning);
                SetX(picture, LoadFloat(kReturnStart));
                SetX(listPanel, LoadFloat(kReturnStart));
                s.musicTrack = 0xFFFFFFFFu;
                PlayMenuMusic(FrontEndStateBlock(), static_cast<int32_t>(s.menuState.get()), 0);
                Sound(14);
            } else {
                for (GuestAddress panel : {picture, listPanel, box})
                    if (X(panel) > LoadFloat(kSlideOut)) SetX(panel, X(panel) - step);
            }
            break;
        case kReturning:
            if (X(picture) > LoadFloat(kListRest)) {
                SetX(picture, X(picture) - step);
                SetX(listPanel, X(picture));
            } else {
                SetX(picture, LoadFloat(kListRest));
                SetX(listPanel, LoadFloat(kListRest));
                SetX(box, LoadFloat(kBoxRest));
                s.timer = static_cast<uint32_t>(idle);
            }
            break;
        default:
            if ((command & 0x8040) != 0) {
                if (canBuy != 0 && slot < kCharacterSlots) {
                    s.timer = static_cast<uint32_t>(kOpening);
                    s.pageTurn = 1;
                    Sound(14);
                } else {
                    Sound(22);
                }
            } else if ((command & 0x4020) != 0) {
                Sound(27);
                s.inputLock = 1;
                s.timer = 0;
            }
            break;
    }
    phase = static_cast<int32_t>(s.timer.get());
    DrawEntryDescription(phase == kChoosing ? 19 : 11, group, 0, 0);
}
GUEST_ROUTINE_AT(0x8213D2A8, RunItemPurchasePage);

}  // namespace game::frontend
