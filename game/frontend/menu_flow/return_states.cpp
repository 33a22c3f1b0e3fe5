// Three more states of the flow: the return after a match or sequence
// (0x109), the switch from one category's entry menu to another (0x10B) and
// the closing sequence (0x10D) that hands the front end over through 0x10E.
#include "game/frontend/menu_flow/return_states.h"

#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/menu_states_internal.h"

#include "game/framework/fade.h"
#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/map_links.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/menu_flow/menu_states.h"
#include "game/frontend/menu_flow/picture_panels.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/image_constants.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/hud_popup.h"

namespace game::frontend {

using namespace menu_detail;

namespace {

constexpr GuestAddress kMenuFade = image::kAt82000924, kStandardFade = image::kAt82004194;
constexpr int32_t kGridFileOdd = 248, kGridFileEven = 249;
constexpr int32_t kSwitchSettleFrames = 60;
constexpr int32_t kClosingFadeFrames = 120;
constexpr uint32_t kClosedResult = 5;

GuestAddress Work() { return Load32(kFrontEndWorkAreaWord); }

uint8_t CategoryStateByte(int32_t category) {
    const GuestAddress states = ItemMarks()->flags;
    if (states == 0 || category < 0 || category >= 16) return 0;
    return Load8(states + static_cast<uint32_t>(category));
}

// The entry word of entry `entry` of `category` (0 without the words).
uint32_t EntryWord(int32_t category, int32_t entry) {
    const GuestAddress words = ItemMarks()->words;
    if (words == 0 || category < 0 || category >= 16) return 0;
    const int32_t index = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(category))) + entry;
    // Only the 58 words of the first array are entry words.
    if (index < 0 || index >= 58) return 0;
    return Load32(words + 4 * static_cast<uint32_t>(index));
}

void SwapPictureElements() {
    const GuestAddress pages = Work() + kWorkMapPageTasks;
    if (Load32(pages) != 0) GuestPtr<framework::TaskNode>(Load32(pages))->state = kTaskEndState;
    Store32(pages, Load32(pages + 4));
    Store32(pages + 4, 0);
}

// The special results of state 0x109; true when they decided (the step stops).
bool SpecialResult(FrontEndState& s) {
    const uint32_t result = s.result;
    if (result == 2 && s.category == 9 && s.entry == 2) {
        if ((EntryWord(9, 2) & 0xFFF) == 1) {
            s.menuState = kFlowClosing;
            return true;
        }
        return false;
    }
    if (result != 0 && result != 2) return false;
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    if (s.category == 12 && s.entry == 2 && profile && profile->secondBook > 0) {
        s.entry = 0;
        s.category = 13;
        s.menuState = kFlowBoot;
        s.returnState = kFlowEntryMenu;
        if (CategoryStateByte(13) < 3) s.introFlag = 1;
        framework::FadeStart(2, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
        return true;
    }
    return false;
}

}  // namespace

void RunReturnState(uint32_t, uint32_t) {
    FrontEndState& s = *FrontEndStateBlock();
    if (s.subState == kSubEnter) {
        if (SpecialResult(s)) return;
        LoadFrontEndFileSet(s.category);
        if (s.gridSource != 0) {
            GuestPtr<MapPageRecord> page = CurrentPageRecord(s);
            if (s.result == 0 || s.result == 2) {
                GuestPtr<MapLayoutCell> cell = MapCellAt(page, page->group, s.gridRow, s.gridColumn);
                if (cell && (cell->flags & 0x40) != 0) {
                    s.returnState = kFlowEntryMenu;
                    CallRegistered<&ResetGridCellMarks>(page, int32_t{0});
                    CallRegistered<&ResetGridCellCounters>(page, int32_t{0});
                }
            }
            GuestPtr<ListLayoutCell> entry = ListCellAt(LayoutListRecord(0), s.category, s.entry);
            const int32_t kind = entry ? entry->bytes12[0] : 0;
            const GuestAddress node = framework::Scheduler()->current.Address();
            LoadFrontEndFile((kind & 1) != 0 ? kGridFileOdd : kGridFileEven, Work() + kWorkPictureBuffer,
                             node + offsetof(FrontEndFlowTask, request), 0);
        }
        s.subState = kSubRun;
    } else if (s.subState == kSubRun) {
        if (AreLoadSlotsDone() == 0) return;
        s.subState = kSubEnter;
        s.menuState = s.returnState;
        GuestPtr<FrontEndFlowTask>(framework::Scheduler()->current.Address())->frameCount = 0;
    }
}
GUEST_ROUTINE(RunReturnState);

void RunCategorySwitchState(uint32_t, uint32_t) {
    FrontEndState& s = *FrontEndStateBlock();
    GuestPtr<SpriteMoveCommand> move(Work() + kWorkPictureMoveCommand);
    if (move->arrived == 0) {
        DrawEntrySlotScales(s);
        SetScreenObjectOpacity(MenuSpriteSlots()[0], 1.0f);
        SetScreenObjectOpacity(MenuSpriteSlots()[1], MenuPulseAlpha(Frames(kStandardFade)));
        return;
    }
    move->command = 0;
    move->offsetX = 0.0f;
    move->offsetY = 0.0f;
    s.menuState = kFlowEntryMenu;
    s.inputLock = 0;
    s.timer = static_cast<uint32_t>(kSwitchSettleFrames);
    SwapPictureElements();
    s.panelHandles[2] = SpawnItemInfoPanel(s.category, s.entry);
    SpawnLinkArrows(s.category, s.entry, StateFieldAddress(s.linkArrows[0]));
    LoadFrontEndFileSet(s.category);
}
GUEST_ROUTINE(RunCategorySwitchState);

void RunClosingSequenceState(uint32_t padA, uint32_t) {
    FrontEndState& s = *FrontEndStateBlock();
    switch (s.subState) {
        case kSubEnter:
            CallRegistered<&text::BeginPresentationTwo>();
            s.inputLock = 0;
            s.subState = kSubRun;
            break;
        case kSubRun:
            CallRegistered<&text::RunPresentationTwo>();
            if (CallRegistered<&text::GetScreenFlagByteB>() == 0 &&
                !((padA & kPadDialog) != 0 && CallRegistered<&text::GetScreenFlagByteA>() != 0))
                break;
            s.timer = static_cast<uint32_t>(kClosingFadeFrames);
            framework::FadeStart(1, kClosingFadeFrames, 0.0f, 0.0f, 0.0f);
            s.subState = kSubClosingFade;
            break;
        case kSubClosingFade: {
            const int32_t before = static_cast<int32_t>(s.timer.get());
            s.timer = static_cast<uint32_t>(before - 1);
            if (before < 0) {
                CallRegistered<&text::EndPresentationTwo>();
                s.subState = kSubClosingEnd;
            } else if (CallRegistered<&text::GetScreenFlagByteB>() == 0) {
                CallRegistered<&text::RunPresentationTwo>();  // a skipped sequence plays on under the fade
            }
            break;
        }
        case kSubClosingEnd:
            s.entry = 0;
            s.category = 0;
            s.menuState = kFlowRestartToBoot;
            s.result = kClosedResult;
            CallRegistered<&EnterMenuMemoryMode2>();
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(RunClosingSequenceState);

}  // namespace game::frontend
