// The menu dialogs: the nine choice setters the dialog screens call, the
// dialog sub-state of the menu states, the option pages it leads to and
// their exits, and the start of a chosen entry: a grid page, or a match
// with its rosters, its configuration and the switch to the match mode.
#include "game/frontend/menu_flow/menu_dialogs.h"

#include "game/frontend/menu_flow/menu_states_internal.h"

#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/fade.h"
#include "game/frontend/grid/character_grid_page.h"
#include "game/frontend/grid/character_grid_setup.h"
#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/item_page_setup.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/grid/map_steps.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/book_view.h"
#include "game/frontend/menu_flow/confirm_boxes.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/grid/purchase_page.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/menu_restart.h"
#include "game/frontend/menu_flow/menu_states.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menu_flow/picture_panels.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::frontend {

// ---- the choice setters (reached from the dialog screens' records) ----

void SetFrontEndChoice0() { FrontEndStateBlock()->choice = 0; }
GUEST_ROUTINE_AT(0x82149238, SetFrontEndChoice0);
void SetFrontEndChoice1() { FrontEndStateBlock()->choice = 1; }
GUEST_ROUTINE_AT(0x82149250, SetFrontEndChoice1);
void SetFrontEndChoice2() { FrontEndStateBlock()->choice = 2; }
GUEST_ROUTINE_AT(0x82149268, SetFrontEndChoice2);
void SetFrontEndChoice3() { FrontEndStateBlock()->choice = 3; }
GUEST_ROUTINE_AT(0x82149280, SetFrontEndChoice3);
void SetFrontEndChoice4() { FrontEndStateBlock()->choice = 4; }
GUEST_ROUTINE_AT(0x82149298, SetFrontEndChoice4);
void SetFrontEndChoice5() { FrontEndStateBlock()->choice = 5; }
GUEST_ROUTINE_AT(0x821492B0, SetFrontEndChoice5);
void SetFrontEndChoice6() { FrontEndStateBlock()->choice = 6; }
GUEST_ROUTINE_AT(0x821492C8, SetFrontEndChoice6);
void SetFrontEndChoice7() { FrontEndStateBlock()->choice = 7; }
GUEST_ROUTINE_AT(0x821492E0, SetFrontEndChoice7);
void SetFrontEndChoice8() { FrontEndStateBlock()->choice = 8; }
GUEST_ROUTINE_AT(0x821492F8, SetFrontEndChoice8);

using namespace menu_detail;

namespace {

GuestAddress Work() { return Load32(kFrontEndWorkAreaWord); }

constexpr GuestAddress kMenuFade = image::kAt82000924, kConfirmTime = image::kAt82005004,
                       kStandardFade = image::kAt82004194;
constexpr GuestAddress kMusicStartVolume = image::kMinusOne;
constexpr GuestAddress kLeaveBoxX = image::kLeaveBoxX, kLeaveBoxY = image::kAt82009E8C, kLeaveBoxZ = image::kAt820068E8,
                       kLeaveBoxWidth = image::kPanelHeight, kLeaveBoxHeight = image::kAt82007034,
                       kLeaveBoxFrames = image::kAt8200091C;
constexpr uint32_t kReturnToMenu = 0x105;
constexpr int32_t kGridFileA = 248, kGridFileB = 249;
constexpr int32_t kSharedCharacter = 24, kSharedCharacterSlot = 22;
constexpr int32_t kProfileCharacters = 32;
// The profile's chosen items: one byte per character n at +528 + n.
constexpr uint32_t kProfileItemsOffset = offsetof(FrontEndSettingsBlock, flags);

int32_t DialogScreen(uint32_t state) {
    if (state == kFlowCategoryMenu) return 22;
    if (state == kFlowEntryMenu) return 23;
    return 24;
}

bool InMenuState(uint32_t state) { return state >= kFlowCategoryMenu && state <= kFlowGridPage; }

GuestAddress ControllingPadRecord() {
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    const int32_t pad = player != 0 ? static_cast<int8_t>(Load8(player + flow::kFighterPadOffset)) : 0;
    return input::kPadTimeStateAddress +
           static_cast<uint32_t>(sizeof(input::PadInputRecord)) * static_cast<uint32_t>(pad);
}

GuestPtr<be<uint32_t>> PictureWord(FrontEndState& s) { return StateWord(s.objectHandles[1]); }

// Reopens the dialog for the controlling pad; false when it could not be
// opened (the menu then went back to its running sub-state).
bool ReopenDialog(FrontEndState& s, bool withPanel) {
    s.dialogResult = CallRegistered<&OpenScreenForPad>(ControllingPadRecord());
    if (!withPanel) return true;
    if (s.dialogResult < 0) {
        ReturnToRunningMenu(kReturnToMenu);
        return false;
    }
    s.objectHandles[1] = SpawnPictureInfoPanel();
    return true;
}

// Departure: the chosen item of the profile's character, 0 outside the 32 characters
// (the console read past the block's items).
int32_t ProfileItem(GuestPtr<FrontEndSettingsBlock> profile) {
    if (!profile) return 0;
    const int32_t n = Load8(profile.Address() + 525);
    if (n < 0 || n >= kProfileCharacters) return 0;
    return Load8(profile.Address() + kProfileItemsOffset + static_cast<uint32_t>(n));
}

}  // namespace

void RunMenuDialog(FrontEndState& s, uint32_t padA) {
    const uint32_t state = s.menuState;
    if ((padA & kPadConfirm) != 0) {
        s.returnSubState = kSubDialog;
        // With only two screens open the dialog acts as choice 5.
        if (Screens()->openCount == 2) s.choice = 5;
        switch (s.choice) {
            case 0:
                ReturnToRunningMenu(kReturnToMenu);
                break;
            case 1:
                if (!InMenuState(state)) break;
                CloseTopScreenWithSound();
                SetUpCharacterItemPage();
                s.subState = kSubItemPage;
                break;
            case 2:
                if (!InMenuState(state)) break;
                CloseTopScreenWithSound();
                ReleaseFrontEndSetA(PictureWord(s));
                SetUpCharacterGridPage();
                s.subState = kSubCharacterGrid;
                break;
            case 3:
                if (!InMenuState(state)) break;
                CloseTopScreenWithSound();
                CallRegistered<&EnterItemPurchasePage>();
                s.subState = kSubPurchasePage;
                break;
            case 4:
                CloseTopScreenWithSound();
                ReleaseFrontEndSetA(PictureWord(s));
                if (state == kFlowCategoryMenu || state == kFlowEntryMenu) {
                    s.inputLock = 0;
                    s.subState = kSubNameBlock;
                } else if (state == kFlowGridPage) {
                    SpawnMenuDialogElement();
                    s.subState = kSubChoiceBox;
                }
                break;
            case 5: {
                if (!InMenuState(state)) break;
                CloseTopScreenWithSound();
                ReleaseFrontEndSetA(PictureWord(s));
                const float frames = LoadFloat(kLeaveBoxFrames);
                s.dialogElement =
                    SpawnScreenElementTask(framework::Scheduler()->current, LoadFloat(kLeaveBoxX),
                                           LoadFloat(kLeaveBoxY), LoadFloat(kLeaveBoxZ), LoadFloat(kLeaveBoxWidth),
                                           LoadFloat(kLeaveBoxHeight), frames, frames, 0, 0, 0, 1);
                s.inputLock = 0;
                s.timer = 0;
                s.pageTurn = 1;
                s.subState = kSubLeaveBox;
                break;
            }
            default:
                break;  // 6, 7, 8: nothing
        }
    } else if ((padA & kPadBack) != 0) {
        ReturnToRunningMenu(kReturnToMenu);
    }
    DrawPageInfoTexts(static_cast<int32_t>(state), s.category, s.entry);
    int32_t v = GetTopScreenValue() - 1;
    if (state == kFlowGridPage) {
        if (v == 2) v = 5;
        else if (v == 3) v = 4;
    }
    DrawEntryDescription(v, 0, 0, 0);
}

void RunOptionPage(FrontEndState& s) {
    switch (s.subState) {
        case kSubItemPage:
            CallRegistered<&RunCharacterItemPage>();
            break;
        case kSubCharacterGrid:
            UpdateCharacterGridPage(0);
            break;
        case kSubPurchasePage:
            RunItemPurchasePage();
            break;
        case kSubNameBlock:
            s.inputLock = 1;
            s.timer = 0;
            break;
        case kSubLeaveBox:
            RunLeaveConfirmBox();
            break;
        case kSubChoiceBox:
            RunChoiceConfirmBox();
            break;
        default:
            break;
    }
}

void ExitOptionPage(FrontEndState& s) {
    const uint32_t sub = s.subState;
    if (sub == kSubChoiceBox) {
        CloseObjectWord(s.dialogElement);
        SetScreenModeWords(3);
        if (s.answer == 0) {
            if (s.returnSubState == kSubDialog && !ReopenDialog(s, true)) return;
            s.inputLock = 0;
            s.subState = s.returnSubState;
            s.timer = static_cast<uint32_t>(Frames(kConfirmTime));
        } else {
            framework::FadeStart(1, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
            s.musicTrack = 0xFFFFFFFFu;
            s.menuState = kFlowEntryMenu;
            s.subState = kSubEnter;
        }
        return;
    }
    bool withPanel = false;
    switch (sub) {
        case kSubItemPage:
            ReleaseFrontEndSetD();
            break;
        case kSubCharacterGrid:
            ReleaseFrontEndObject();
            withPanel = true;
            break;
        case kSubPurchasePage:
            ReleaseFrontEndSetE();
            break;
        case kSubNameBlock:
            SumSettingsBlock(GuestPtr<be<uint32_t>>(kFrontEndStateAddress));
            SetScreenModeWords(5);
            withPanel = true;
            break;
        case kSubLeaveBox:
            CloseMenuDialog();
            withPanel = true;
            break;
        default:
            break;
    }
    CloseAllScreens(DialogScreen(s.menuState));
    if (s.returnSubState == kSubDialog) {
        if (!ReopenDialog(s, withPanel)) return;
        ReleaseFrontEndSetB(StateWord(s.panelHandles[0]));
        s.subState = kSubDialog;
    }
    s.inputLock = 0;
    s.timer = static_cast<uint32_t>(Frames(kConfirmTime));
}

void StartChosenEntry(FrontEndState& s) {
    const uint32_t state = s.menuState;
    // The entry's kind and second code come from book 0's list record.
    GuestPtr<ListLayoutCell> entry = ListCellAt(LayoutListRecord(0), s.category, s.entry);
    const int32_t kind = entry ? entry->bytes12[0] : 0;
    const int32_t code = entry ? entry->bytes12[1] : 0;
    GuestPtr<MapPageRecord> page = CurrentPageRecord(s);

    if (state == kFlowEntryMenu && (kind == 15 || kind == 16)) {
        EndLinkArrows(s);
        page->group = code;
        FindFirstOpenGridEntry(page.Address(), StateFieldAddress(s.gridRow), StateFieldAddress(s.gridColumn));
        CallRegistered<&ResetGridCellMarks>(page, int32_t{0});
        CallRegistered<&ResetGridCellCounters>(page, int32_t{0});
        const GuestAddress node = framework::Scheduler()->current.Address();
        LoadFrontEndFile(kind == 15 ? kGridFileA : kGridFileB, Work() + kWorkPictureBuffer,
                         node + offsetof(FrontEndFlowTask, request), 0);
        s.subState = kSubEnter;
        s.menuState = kFlowGridPage;
        framework::FadeStart(1, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
        return;
    }

    const GuestAddress controlling = flow::GetGameState()->controllingPlayer;
    const GuestAddress other = flow::GetGameState()->opponentFighter;
    const int32_t side = controlling != 0 ? static_cast<int8_t>(Load8(controlling)) : -1;
    // Departure: a side byte other than 0 and 1 (or a missing player) has no place in
    // the configuration: no match starts and the menu runs on (the console
    // wrote past the two sides).
    if ((side != 0 && side != 1) || other == 0) {
        ZUK_LOG_WARN("frontend", "Match not started: the controlling player's side {} is not 0 or 1", side);
        s.inputLock = 0;
        s.subState = kSubRunning;
        return;
    }
    const int32_t fade = Frames(kStandardFade);
    CallRegistered<&sound::SetMusicVolume>(LoadFloat(kMusicStartVolume), 0.0f, fade, int32_t{1});
    EndFrontEndFlowTask();
    s.returnState = state;
    s.menuState = kFlowMatchStarting;
    s.gridSource = state == kFlowGridPage ? 1u : 0u;
    ResetFrontEndState();

    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const int32_t character = profile ? Load8(profile.Address() + 525) : 0;
    const int32_t variant = profile ? Load8(profile.Address() + 524) : 0;
    int32_t opponentCode;
    if (state == kFlowGridPage) {
        BuildMatchRostersFromGrid(page, controlling, character, variant, s.gridRow, s.gridColumn);
        GetGridEntryMark(page, s.gridRow, s.gridColumn);
        // The code word the console also passed is not read.
        opponentCode = PageOptionByte23(page, s.gridRow, s.gridColumn, 0);
    } else {
        const int32_t book = s.bookIndex;
        GuestPtr<ListLayoutRecord> list = LayoutListRecord(book >= 0 && book < kLayoutPageCount ? book : 0);
        BuildMatchRostersFromList(list, controlling, character, variant, s.category, s.entry);
        opponentCode = ListOptionByte23(list, s.category, s.entry, 0);
    }

    GuestPtr<fight::FighterRecord> own(controlling), theirs(other);
    int32_t characters[2], variants[2], values[2];
    const int32_t o = 1 - side;
    if (own->teamMembers[0].character == kSharedCharacter) own->colourA = kSharedCharacterSlot;  // the character kind
    characters[side] = own->teamMembers[0].character;
    characters[o] = theirs->teamMembers[0].character;
    variants[side] = own->teamMembers[0].entry;
    variants[o] = theirs->teamMembers[0].entry;
    values[side] = ProfileItem(profile);
    values[o] = opponentCode;
    // The menu names no stage: the current selection is passed on, so that
    // the menu's game mode keeps the stage word as it is.
    const int32_t stage = flow::CurrentStage()->stageKind;
    CallRegistered<&flow::ConfigureMatch>(int32_t{0}, int32_t{2}, flow::kGameModeMap, characters[0], variants[0],
                                          values[0], characters[1], variants[1], values[1], stage);
    CallRegistered<&flow::SwitchMode>(flow::kFlowModeMatch, fade);
    CallRegistered<&sound::SetMusicVolume>(LoadFloat(kMusicStartVolume), 0.0f, fade, int32_t{1});
    ClearNewEntryFlags();
    CopyMenuTextToBuffer(s.category, s.entry);
}

}  // namespace game::frontend
