// The move list screen's task, its menu and the demonstration of a move.
#include "game/flow/move_list/move_list_screen.h"

#include <algorithm>
#include <cstring>

#include "game/camera/camera_controller.h"
#include "game/camera/directed_works.h"
#include "game/camera/fight_camera.h"
#include "game/flow/move_list/move_list_draw.h"
#include "game/flow/practice/practice_mode.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/restart_sequence.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"

namespace game::flow {

namespace {

constexpr GuestAddress kGameStateBlock = flow::kGameStateAddress + offsetof(flow::GameState, sceneKind);
constexpr GuestAddress kControllingRecordWord = flow::kGameStateAddress + offsetof(flow::GameState, controllingPlayer);
constexpr GuestAddress kOverlayX = image::kAt820068D0, kOverlayY = image::kAt82004238,
                       kOverlayDepth = image::kOverlayDepth;
constexpr uint32_t kScreenListClosing = 256;
constexpr int32_t kDemonstrationGate = 30;  // frames the controller must have run
constexpr int32_t kPauseFrames = 30, kRestFrames = 30, kLongRestFrames = 61;
constexpr int32_t kDemonstrationStyle = 40, kRestStyle = 43, kPlayerStyle = 1;
constexpr int32_t kSoundClose = 15, kSoundPage = 17, kSoundCursor = 18, kSoundDemonstrate = 19, kSoundStop = 6;
constexpr int32_t kVisibleRows = 4, kExtraPageLastFirst = 43;

void Sound(int32_t n) { CallRegistered<&sound::PlaySoundEffect>(n, 0.0f); }
void SceneKind(int32_t kind) { CallRegistered<&flow::SetSceneKindForMode>(kGameStateBlock, kind); }
void EndRunningTask() { framework::Scheduler()->current->command = framework::kTaskCommandEnd; }

GuestPtr<input::PadInputRecord> PadOf(GuestPtr<FighterRecord> f) {
    return f ? input::BlockPadRecord(f->padNumber) : GuestPtr<input::PadInputRecord>();
}
uint32_t Pressed(GuestPtr<FighterRecord> f) {
    GuestPtr<input::PadInputRecord> pad = PadOf(f);
    return pad ? uint32_t(pad->pressed) : 0u;
}
void ClearPad(GuestPtr<FighterRecord> f) {
    if (GuestPtr<input::PadInputRecord> pad = PadOf(f)) pad->held = 0, pad->pressed = 0;
}

// A page's table: the s16 item count, then 4-byte items (first script, move).
struct PageItem {
    int16_t firstScript = 0, move = 0;
};
int32_t PageCount(GuestAddress table) { return table != 0 ? int16_t(Load16(table)) : 0; }
// The selected item of the current page; an item past the table's count
// (or a page without a table) is an empty one.
PageItem SelectedItem(GuestPtr<MoveListRecord> r, int32_t* index = nullptr) {
    const int32_t page = std::clamp<int32_t>(r->page, 0, kMoveListPages - 1);
    const int32_t i = r->firstItem[page] + r->cursorRow;
    if (index) *index = i;
    const GuestAddress table = r->pageTables[page];
    if (i < 0 || i >= PageCount(table)) return {};
    const GuestAddress item = table + 4 + 4u * uint32_t(i);
    return {int16_t(Load16(item)), int16_t(Load16(item + 2))};
}

void LoadPresetsFor(GuestPtr<FighterRecord> f) {
    if (f && f->fighterIndex != 0) CallRegistered<&opponent::LoadCpuPresetsB>();
    else CallRegistered<&opponent::LoadCpuPresetsA>();
}
GuestPtr<FighterRecord> Controlling() { return GuestPtr<FighterRecord>(Load32(kControllingRecordWord)); }
void SetScreenModeWord(int32_t mode) {
    CallRegistered<&frontend::SetOpponentControlMode>(kPracticeModeStateAddress, mode);
}

void ResetOpponentToRest(GuestPtr<FighterRecord> q) {
    q->controlMode = kRestStyle;
    SetScreenModeWord(kRestStyle);
    ClearPad(q);
}

// The placement of a demonstration by the move's placement kind.
void ApplyPlacement(GuestPtr<MoveListRecord> r, GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q, uint32_t kind) {
    struct Row {
        int32_t separation, turn;  // turn -100: from P's index (see below)
        int32_t flag;
        int32_t opponentStyle;  // 0: P's style (kinds 11 and 12)
        bool screenMode;
    };
    const int32_t index = p->fighterIndex;
    Row row{1, -1, 0, kRestStyle, true};  // 14 and above
    switch (kind) {
        case 0:
            row = {1, -1, 0, kRestStyle, false};
            break;
        case 1:
            row = {0, -1, 0, kRestStyle, false};
            break;
        case 2:
            row = {0, index + 1, 1, kRestStyle, false};
            break;
        case 3:
            row = {0, index + 5, 1, kRestStyle, false};
            break;
        case 4:
            row = {0, index + 3, 0, kRestStyle, false};
            break;
        case 5:
            row = {0, -1, 1, 6, true};
            break;
        case 6:
            row = {2, -1, 0, kRestStyle, false};
            break;
        case 7:
            row = {3, -1, 0, kRestStyle, false};
            break;
        case 8:
            row = {0, -1, 0, 7, true};
            break;
        case 9:
            row = {0, -1, 0, 13, true};
            break;
        case 10:
            row = {0, -1, 0, 14, true};
            break;
        case 11:
            row = {0, -1, 0, 0, false};
            break;
        case 12:
            row = {0, -1, 0, 0, false};
            break;
        case 13:
            row = {0, index == 0 ? 4 : 3, 0, kRestStyle, false};
            break;
        default:
            break;
    }
    CallRegistered<&flow::PositionFightersForStage>(int32_t{-1}, row.separation, row.turn);
    r->placementFlag = row.flag;
    if (kind == 11 || kind == 12) {
        const int32_t style = kind == 11 ? 13 : 14;
        p->controlMode = style;
        if (GuestPtr<FighterRecord> c = Controlling()) c->controlMode = style;
        LoadPresetsFor(Controlling());
        return;
    }
    q->controlMode = row.opponentStyle;
    if (row.screenMode) SetScreenModeWord(row.opponentStyle);
}

// The active camera's first child, selected and linked to the fighter.
void LinkCameraTo(GuestPtr<FighterRecord> f) {
    camera::ClearCameraWorkFlags();
    camera::ControllerPtr controller = camera::ActiveCameraController();
    if (!controller) return;
    camera::NodePtr child = camera::CameraGetChild(controller, 0);
    camera::SelectCameraChild(controller, 0);
    if (child) camera::SetCameraLinkTarget(camera::FightCameraPtr(child.Address()), 0, f);
}

// When P is fighter 1 the two records exchange their facing float and body
// block at every set-up.
void ExchangeFacing(GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q) {
    constexpr uint32_t kYaw = offsetof(FighterRecord, yaw), kBody = offsetof(FighterRecord, bodyX);
    uint8_t a[4], b[16];
    std::memcpy(a, HostPtr(p.Address() + kYaw), 4);
    std::memcpy(HostPtr(p.Address() + kYaw), HostPtr(q.Address() + kYaw), 4);
    std::memcpy(HostPtr(q.Address() + kYaw), a, 4);
    std::memcpy(b, HostPtr(p.Address() + kBody), 16);
    std::memcpy(HostPtr(p.Address() + kBody), HostPtr(q.Address() + kBody), 16);
    std::memcpy(HostPtr(q.Address() + kBody), b, 16);
}

void SetUpDemonstration(GuestPtr<MoveListRecord> r, GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q) {
    const PageItem item = SelectedItem(r);
    // Departure: the kind of a move outside the table: as kind 0 (the console read the
    // table at any index the page gave).
    const GuestAddress kinds = r->dataRefs[kMoveListPlacementKindRef];
    const uint32_t kind = kinds != 0 && item.move >= 0 ? Load16(kinds + 2u * uint32_t(item.move)) : 0u;
    Store32(kDemonstrationPlacementWord, 1);
    CallRegistered<&flow::RunModeSevenHook>();
    if (p->fighterIndex == 1) ExchangeFacing(p, q);
    LinkCameraTo(p);
    p->controlMode = kDemonstrationStyle;
    r->placementFlag = 0;
    ApplyPlacement(r, p, q, kind);
    CallRegistered<&framework::ClearGameStateFighterFlag>(kGameStateBlock, p.Address());
    p->holdFlag = 0;
    r->frameCounter = 0;
    ClearPad(p);
    ClearPad(q);
    p->rawPadWords[0] = 0, p->rawPadWords[1] = 0, q->rawPadWords[0] = 0, q->rawPadWords[1] = 0;
    r->demoFrames = 0;
    r->state = kDemonstrationPause;
}

void StopCheck(GuestPtr<MoveListRecord> r, GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q, int32_t state) {
    if ((Pressed(p) & kMoveListCloseBits) == 0) return;
    CallRegistered<&framework::SetGameStateFighterFlag>(kGameStateBlock, p.Address());
    p->holdFlag = 1;
    r->state = kMoveListMenu;
    p->controlMode = kPlayerStyle;
    q->controlMode = r->savedControlMode;
    SetScreenModeWord(r->savedControlMode);
    if (state == kDemonstrationPause) CallRegistered<&frontend::RelinkCameraToPlayer>();
    Sound(kSoundStop);
    SceneKind(3);
}

void RunDemonstrationState(GuestPtr<MoveListRecord> r, GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q) {
    const int32_t state = r->state;
    const PageItem item = SelectedItem(r);
    switch (state) {
        case kDemonstrationSetUp:
            SetUpDemonstration(r, p, q);
            break;
        case kDemonstrationPause: {
            ClearPad(q);
            const int32_t before = r->demoFrames;
            r->demoFrames = before + 1;
            if (before > kPauseFrames) r->demoFrames = 0, r->state = kDemonstrationStartScripts;
            StopCheck(r, p, q, state);
            break;
        }
        case kDemonstrationStartScripts:
            ClearPad(q);
            ClearPad(p);
            p->rawPadWords[0] = 0, p->rawPadWords[1] = 0;
            if (item.firstScript != 0) {
                CallRegistered<&opponent::SelectCpuSetupSequence>(p.Address(), int32_t{item.firstScript});
                r->state = kDemonstrationFirstScript;
                CallRegistered<&opponent::RunCpuSetupSequence>(p.Address());
            } else {
                CallRegistered<&opponent::SelectCpuSetupSequence>(p.Address(), int32_t{item.move});
                CallRegistered<&opponent::RunCpuSetupSequence>(p.Address());
                r->state = kDemonstrationSecondScript;
            }
            StopCheck(r, p, q, state);
            break;
        case kDemonstrationFirstScript:
            ClearPad(q);
            if (CallRegistered<&opponent::RunCpuSetupSequence>(p.Address()) == 1) {
                r->idleFrames = 0;
                CallRegistered<&opponent::SelectCpuSetupSequence>(p.Address(), int32_t{item.move});
                CallRegistered<&opponent::RunCpuSetupSequence>(p.Address());
                r->state = kDemonstrationSecondScript;
            }
            StopCheck(r, p, q, state);
            break;
        case kDemonstrationSecondScript:
            if (CallRegistered<&opponent::RunCpuSetupSequence>(p.Address()) == 1) {
                r->idleFrames = 0;
                r->state = kDemonstrationRest;
                if (AnyByteVariable16To20(q)) ResetOpponentToRest(q);
            }
            StopCheck(r, p, q, state);
            break;
        case kDemonstrationRest: {
            if (AnyByteVariable16To20(q)) {
                ResetOpponentToRest(q);
                q->rawPadWords[0] = 0, q->rawPadWords[1] = 0;
            }
            p->controlMode = kRestStyle;
            if (GuestPtr<FighterRecord> c = Controlling()) c->controlMode = kRestStyle;
            LoadPresetsFor(Controlling());
            const bool atRest = (p->shortVariables[2] == 0 && p->shortVariables[1] == 1) || p->byteVariables[3] != 0;
            r->idleFrames = atRest ? r->idleFrames + 1 : 0;
            if (r->idleFrames > kRestFrames && !(p->shortVariables[3] != 0 && r->idleFrames < kLongRestFrames))
                r->state = kDemonstrationSetUp;
            StopCheck(r, p, q, state);
            break;
        }
        default:
            break;
    }
    // The common tail: the overlay toggle and the hint line.
    if ((Pressed(p) & kMoveListOverlayToggle) != 0) r->rowOverlay = r->rowOverlay == 1 ? 0 : 1;
    CallRegistered<&DrawMoveListHint>(r.Address());
}

void RunMenu(GuestPtr<MoveListRecord> r, GuestPtr<FighterRecord> p) {
    r->placementFlag = 0;
    GuestPtr<input::PadInputRecord> pad = PadOf(p);
    const uint32_t held = pad ? uint32_t(pad->held) : 0u, repeat = pad ? uint32_t(pad->repeat) : 0u;
    const bool cursorHeld = (held & (kMoveListUp | kMoveListDown)) != 0;
    const bool pageHeld = (held & (kMoveListPreviousPage | kMoveListNextPage)) != 0;
    const bool skipsPageFour = p->colourA == 2 || p->colourA == 18;
    if ((repeat & kMoveListPreviousPage) != 0 && !cursorHeld) {
        if (r->extraPage == 0) {
            const int32_t old = r->page;
            int32_t page = old - 1;
            if (skipsPageFour && page == 4) page = old - 2;
            if (page < 0) r->extraPage = 1, page = kMoveListPages - 1;
            r->page = page;
        } else {
            r->extraPage = 0, r->page = kMoveListPages - 1;
        }
        Sound(kSoundPage);
    }
    if ((repeat & kMoveListNextPage) != 0 && !cursorHeld) {
        if (r->extraPage == 0) {
            const int32_t old = r->page;
            int32_t page = old + 1;
            if (skipsPageFour && page == 4) page = old + 2;
            if (page > kMoveListPages - 1) page = kMoveListPages - 1, r->extraPage = 1;
            r->page = page;
        } else {
            r->extraPage = 0, r->page = 0;
        }
        Sound(kSoundPage);
    }
    if (r->extraPage != 0) {
        if ((repeat & kMoveListUp) != 0 && !pageHeld && r->extraScroll > 0) r->extraScroll = r->extraScroll - 1;
        if ((repeat & kMoveListDown) != 0 && !pageHeld && r->extraScroll < kExtraPageLastFirst)
            r->extraScroll = r->extraScroll + 1;
        CallRegistered<&DrawMoveListExtraPage>(r.Address());
        return;
    }
    const int32_t page = std::clamp<int32_t>(r->page, 0, kMoveListPages - 1);
    be<int32_t>& first = r->firstItem[page];
    // Departure: a page of fewer than four items has no rows to scroll to: its first
    // item stays 0 (the console let it go negative).
    const int32_t lastFirst = std::max(PageCount(r->pageTables[page]) - kVisibleRows, 0);
    if ((repeat & kMoveListUp) != 0 && !pageHeld) {
        if (r->cursorRow < 1) {
            const int32_t f = first - 1;
            if (f >= 0) Sound(kSoundCursor);
            first = std::max(f, 0);
        } else {
            r->cursorRow = r->cursorRow - 1;
            Sound(kSoundCursor);
        }
    }
    if ((repeat & kMoveListDown) != 0 && !pageHeld) {
        if (r->cursorRow < kVisibleRows - 1) {
            r->cursorRow = r->cursorRow + 1;
            Sound(kSoundCursor);
        } else {
            const int32_t f = first + 1;
            if (f <= lastFirst) Sound(kSoundCursor);
            first = std::min(f, lastFirst);
        }
    }
    if (flow::GetGameState()->gameMode == flow::kGameModePractice && (Pressed(p) & kMoveListDemonstrate) != 0 &&
        r->frameCounter > kDemonstrationGate) {
        p->controlMode = kDemonstrationStyle;
        r->state = kDemonstrationSetUp;
        SceneKind(7);
        Sound(kSoundDemonstrate);
    }
    CallRegistered<&DrawMoveListPage>(r.Address());
}

}  // namespace

void UpdateMoveListScreen(GuestPtr<MoveListRecord> r) {
    GuestPtr<FighterRecord> p(r->fighter);
    if (!p) return;
    GuestPtr<FighterRecord> q = p->opponent;
    // Departure: without the other fighter there is no demonstration to run: the screen
    // stops as for byte variable 51 (the console read the missing record).
    if (!q || p->byteVariables[51] != 0 || q->byteVariables[51] != 0) {
        r->state = kMoveListMenu;
        p->controlMode = kPlayerStyle;
        if (q) q->controlMode = r->savedControlMode;
        SetScreenModeWord(r->savedControlMode);
        SceneKind(3);
        EndRunningTask();
        return;
    }
    r->frameCounter = r->frameCounter + 1;
    if (r->state != kMoveListMenu)
        if (GuestPtr<input::PadInputRecord> pad = PadOf(p)) {
            pad->held = pad->held & ~kMoveListLeaveBit;
            pad->pressed = pad->pressed & ~kMoveListLeaveBit;
        }
    if (r->rowOverlay != 0 && r->state != kMoveListMenu) {
        int32_t index = 0;
        const PageItem item = SelectedItem(r, &index);
        const float x = LoadFloat(kOverlayX), y = LoadFloat(kOverlayY);
        CallRegistered<&DrawMoveListRow>(r.Address(), uint32_t{0}, uint32_t{0}, int32_t{item.move}, index + 1, x, y);
        CallRegistered<&DrawRowBox>(r.Address(), uint32_t{0}, uint32_t{0}, uint32_t{0}, int32_t{1}, x, y,
                                    LoadFloat(kOverlayDepth));
    }
    if (r->state >= kDemonstrationSetUp && r->state <= kDemonstrationRest) RunDemonstrationState(r, p, q);
    else RunMenu(r, p);
}
GUEST_ROUTINE_AT(0x8210BD18, UpdateMoveListScreen);

void RunMoveListTask() {
    const int32_t n = int32_t(Load32(kMoveListFighterWord));
    // Departure: only fighters 0 and 1 have a record (the console indexed them with any
    // number that was not negative).
    if (n != 0 && n != 1) {
        EndRunningTask();
        CallRegistered<&frontend::ResumeCoveredTopScreen>();
        return;
    }
    GuestPtr<FighterRecord> f = fight::GetFighterRecord(n);
    if (!f->opponent) {
        EndRunningTask();
        CallRegistered<&frontend::ResumeCoveredTopScreen>();
        return;
    }
    if (CallRegistered<&frontend::GetTopScreenControllerState>() == kScreenListClosing) {
        EndRunningTask();
        return;
    }
    GuestPtr<MoveListRecord> r = MoveListRecordOf(n);
    const uint32_t pressed = Pressed(f);
    if ((pressed & kMoveListCloseBits) != 0 && r->state == kMoveListMenu) {
        EndRunningTask();
        CallRegistered<&frontend::ResumeCoveredTopScreen>();
        Sound(kSoundClose);
        return;
    }
    if ((pressed & kMoveListLeaveBit) != 0 && r->state == kMoveListMenu) {
        f->holdFlag = 0;
        EndRunningTask();
        Sound(kSoundClose);
        return;
    }
    CallRegistered<&UpdateMoveListScreen>(r);
}
GUEST_ROUTINE_AT(0x8210CC28, RunMoveListTask);

}  // namespace game::flow
