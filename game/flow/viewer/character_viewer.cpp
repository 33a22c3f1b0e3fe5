// The character viewer scene: its handler (set-up, the menu, turning, the
// page dispatch and the return to the menu), its menu callbacks and the
// reading of its data block.
#include "game/flow/viewer/character_viewer.h"

#include <atomic>
#include <cstring>

#include "game/camera/camera_controller.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/viewer/viewer_free_look.h"
#include "game/flow/viewer/viewer_pages.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/math/math_angle.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/input/pad_state.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_loads.h"
#include "zuk/log.h"

namespace game::flow {

namespace {

void Choose(int16_t item) {
    Viewer()->viewerChoice = item;
    Viewer()->viewerCursor = int16_t(item - 1);
}

constexpr int32_t kVoiceSetBase[2] = {32, 64};
constexpr int32_t kCharacterSlots = 32;

using namespace camera;

constexpr int32_t kPinnedShort = 8, kPinnedValue = 2, kPinnedSource = 4;
constexpr int32_t kMenuSceneKind = 3;
constexpr int32_t kLeaveCode = 2, kLeaveSide = -1, kLeftWord = 2;
constexpr int32_t kCharacterWithoutOption = 24;
constexpr int32_t kPadCameraClass = 1;
constexpr float kSetupFloorHeight = 0.5f;

ViewerStartPlace StartPlace(int32_t key) {
    const ViewerSceneImageData& k = g_viewerSceneImageData;
    switch (key) {
        case 5:
        case 15:
            return k.places[0];
        case 6:
            return k.places[1];
        case 18:
            return k.places[2];
        case 20:
            return k.places[3];
        default:
            return ViewerStartPlace{};
    }
}

// Every frame the fighter's position words are rewritten, so nothing else
// moves it while the viewer runs.
void KeepFighterInPlace(GuestPtr<fight::FighterRecord> f, float x, float z) {
    CallRegistered<&fight::SetFighterShortVariable>(f, kPinnedShort, kPinnedValue, kPinnedSource);
    f->bodyX = x, f->position[0] = x;
    f->bodyZ = z, f->position[2] = z;
}

// The first bank byte: the first 2048-byte boundary at or after the record.
GuestAddress BankStart(GuestAddress work) {
    return (work + uint32_t(sizeof(ViewerWork)) + (kViewerBankAlign - 1)) & ~(kViewerBankAlign - 1);
}

// Departure: the viewer's arena: 2 for fighter 0, 1 for fighter 1. The console laid the
// record and the banks at the arena's base whatever the arena held; here the
// arena must have a base and room for both.
GuestAddress ViewerArea(GuestPtr<fight::FighterRecord> f) {
    const GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(1 + ((f->fighterIndex ^ 1) & 1));
    const GuestAddress base = arena->base;
    const int32_t capacity = arena->capacity;
    if (!base || capacity <= 0) return 0;
    const uint64_t need = uint64_t(BankStart(base) - base) + kViewerBankBytes;
    return need <= uint64_t(capacity) ? base : 0;
}

// The bytes of arena 8 from the data block's place to the arena's end: all a
// block there can hold.
uint32_t DataBlockRoom(GuestAddress block) {
    const GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(8);
    const GuestAddress base = arena->base;
    const int32_t capacity = arena->capacity;
    if (!block || !base || capacity <= 0 || block < base) return 0;
    const uint32_t into = block - base;
    return into < uint32_t(capacity) ? uint32_t(capacity) - into : 0u;
}

// The camera's targets from the menu preset; none without presets.
void ApplyMenuPreset(NodePtr node, GuestPtr<ViewerWork> w) {
    ViewerPresetValues p;
    if (!node || !ReadViewerPreset(w, kPresetMenu, p)) return;
    CallRegistered<&CameraSetTargetPitch>(node, p.pitch);
    CallRegistered<&CameraSetTargetYaw>(node, p.yaw);
    CallRegistered<&CameraSetTargetRoll>(node, 0.0f);
    CallRegistered<&CameraSetTargetLookAtX>(node, p.pointX);
    CallRegistered<&CameraSetTargetLookAtY>(node, p.pointY);
    CallRegistered<&SetObjectFloat76>(node.Address(), p.pointZ);
    CallRegistered<&CameraSetTargetDistance>(node, p.viewAngle);
}

void SetUpViewer(ViewerContext& c) {
    GuestPtr<ViewerWork> w = c.work;
    GuestPtr<fight::FighterRecord> f(c.fighter);
    flow::GameState& game = *flow::GetGameState();
    std::memset(HostPtr(w.Address()), 0, sizeof(ViewerWork));
    Viewer()->viewerChoice = 0;
    w->state = kViewerMenu;
    Viewer()->menuStartItem = 0;
    Viewer()->optionWord = f->characterId == kCharacterWithoutOption ? 0 : 1;
    if (GuestPtr<render::LightEnvironment> light = render::LightEnvironmentPointer()) light->characterSceneFlag = 1;
    CallRegistered<&fight::StartMatchTasks>();
    CallRegistered<&flow::StartCharacterScene>(c.fighter);
    const ViewerStartPlace place = StartPlace(f->colourA);
    w->startPosition.x = place.x, w->startPosition.y = 0.0f;
    w->startPosition.z = place.z, w->startPosition.w = 1.0f;
    w->startFacing = place.facing;
    const GuestAddress block = CallRegistered<&progress::GetFixedScratchArea>();
    ReadViewerDataBlock(w, block, DataBlockRoom(block), f->colourA, f->characterId, game.word15C != 0 ? 1 : 0);
    const ControllerPtr controller = MainCameraController();
    CallRegistered<&SetupCameraFromDefaults>(controller, kViewerCameraChild, kPadCameraClass, GuestAddress{0}, 1.0f,
                                             0.0f);
    // The child is built here on the first visit: the node the switch
    // answers is the one to set up (the call's first look found none then).
    if (const NodePtr node = CallRegistered<&SwitchCameraChild>(controller, kViewerCameraChild)) c.camera = node;
    if (c.camera) {
        CallRegistered<&CameraClearEnabled>(c.camera);
        ApplyMenuPreset(c.camera, w);
        CallRegistered<&CameraSetModeTwo>(c.camera);
        CallRegistered<&CameraSetFloorHeight>(c.camera, kSetupFloorHeight);
    }
    CallRegistered<&fight::SetFighterFacing>(c.fighter, float(w->startFacing));
    w->turnFrom = float(w->startFacing);
    w->turnTo = float(w->startFacing);
    CallRegistered<&sound::LoadCharacterSoundSets>(c.fighter, BankStart(w.Address()));
}

void OpenMenu(const ViewerContext& c) {
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, kMenuSceneKind);
    c.work->menuScreen = CallRegistered<&frontend::OpenScreenForPad>(c.pad.Address());
}

void StepTurn(const ViewerContext& c) {
    const ViewerSceneImageData& k = g_viewerSceneImageData;
    GuestPtr<ViewerWork> w = c.work;
    if (!(float(w->turnProgress) > 0.0f)) return;
    float progress = float(w->turnProgress) - input::PadTime()->frameStep * k.turnRate;
    if (!(progress > 0.0f)) progress = 0.0f;
    w->turnProgress = progress;
    const float from = w->turnFrom, to = w->turnTo;
    const float facing = from + (to - from) * framework::native::AngleSin((1.0f - progress) * k.turnStep);
    CallRegistered<&fight::SetFighterFacing>(c.fighter, facing);
}

void RunMenuState(const ViewerContext& c) {
    const ViewerSceneImageData& k = g_viewerSceneImageData;
    GuestPtr<ViewerWork> w = c.work;
    if (float(w->turnProgress) > 0.0f) return;
    const uint32_t pressed = c.pad ? uint32_t(c.pad->pressed) : 0u;
    const float facing = GuestPtr<fight::FighterRecord>(c.fighter)->yaw;
    // Either way the turn starts from where the fighter faces now.
    if (pressed & kViewerTurnLeft) {
        w->turnFrom = facing;
        w->turnTo = facing - k.turnStep;
    } else if (pressed & kViewerTurnRight) {
        w->turnFrom = facing;
        w->turnTo = facing + k.turnStep;
    } else {
        return;
    }
    w->turnProgress = 1.0f;
    CallRegistered<&fight::SetFighterFloat10584>(GuestPtr<fight::FighterRecord>(c.fighter), k.turnStartValue);
}

void RunReturningState(const ViewerContext& c) {
    GuestPtr<ViewerWork> w = c.work;
    if (w->entered == 0) {
        ApplyMenuPreset(c.camera, w);
        w->entered = 1;
    }
    if (w->windowStatus != kWindowClosed) return;
    w->window = 0;
    Viewer()->menuStartItem = int32_t(Viewer()->viewerCursor);
    OpenMenu(c);
    if (w->menuScreen >= 0) w->state = kViewerMenu;
}

}  // namespace

int32_t RunCharacterViewer() {
    flow::GameState& game = *flow::GetGameState();
    ViewerContext c;
    c.camera = CameraGetChild(MainCameraController(), kViewerCameraChild);
    c.fighter = game.controllingPlayer;
    // Departure: without a player's fighter there is nothing to show (the console read
    // through address 0).
    if (!c.fighter) return 0;
    GuestPtr<fight::FighterRecord> f(c.fighter);
    c.pad = input::BlockPadRecord(f->padNumber);
    c.frame = game.stateFrames;
    c.work = GuestPtr<ViewerWork>(ViewerArea(f));
    if (!c.work) {
        // No arena, or one too small for the record and the banks: the viewer
        // only keeps the fighter where it stands.
        static std::atomic<bool> logged{false};  // host logging only: no simulation state
        if (!logged.exchange(true))
            ZUK_LOG_WARN("game", "character viewer: arena {} has no room for its work record and voice banks",
                         1 + ((f->fighterIndex ^ 1) & 1));
        const ViewerStartPlace place = StartPlace(f->colourA);
        KeepFighterInPlace(f, place.x, place.z);
        return 0;
    }
    GuestPtr<ViewerWork> w = c.work;
    if (c.frame == 0) SetUpViewer(c);
    KeepFighterInPlace(f, w->startPosition.x, w->startPosition.z);
    if (c.frame < kViewerMenuFrame) return 0;
    if (c.frame == kViewerMenuFrame) OpenMenu(c);
    StepTurn(c);
    const int32_t choice = Viewer()->viewerChoice;
    if (choice >= 1 && choice <= 4) {
        w->state = choice;
    } else if (choice == 5) {
        fight::GetFighterRecord(0)->word4BDC = kLeftWord;
        fight::GetFighterRecord(1)->word4BDC = kLeftWord;
        CallRegistered<&flow::StartFightersForMatch>(kLeaveCode, kLeaveSide);
        return 0;
    }
    if (w->state != kViewerMenu && Viewer()->viewerChoice != 0) {
        // The page starts only once the menu has closed.
        if (CallRegistered<&frontend::FindScreenById>(int32_t(w->menuScreen)) != 0) return 0;
        Viewer()->viewerChoice = 0;
        w->entered = 0;
    }
    const int32_t state = w->state;
    switch (state) {
        case kViewerCharacterPage:
        case kViewerStagePage:
            RunViewerTextPage(c);
            break;
        case kViewerVoiceList:
            RunViewerVoiceList(c);
            break;
        case kViewerFreeLook:
            RunViewerFreeLook(c);
            break;
        case kViewerReturning:
            RunReturningState(c);
            break;
        default:
            RunMenuState(c);
            break;
    }
    if (w->state != state) w->entered = 0;
    return 0;
}
GUEST_ROUTINE(RunCharacterViewer);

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

bool ReadViewerPreset(GuestPtr<ViewerWork> w, uint32_t index, ViewerPresetValues& out) {
    if (!w->presets || index > kPresetVoiceList) return false;
    const GuestAddress at = w->presets + index * uint32_t(sizeof(ViewerCameraPreset));
    out.pitch = LoadFloat(at + offsetof(ViewerCameraPreset, pitch));
    out.yaw = LoadFloat(at + offsetof(ViewerCameraPreset, yaw));
    out.pointX = LoadFloat(at + offsetof(ViewerCameraPreset, pointX));
    out.pointY = LoadFloat(at + offsetof(ViewerCameraPreset, pointY));
    out.pointZ = LoadFloat(at + offsetof(ViewerCameraPreset, pointZ));
    out.viewAngle = LoadFloat(at + offsetof(ViewerCameraPreset, viewAngle));
    return true;
}

bool ReadViewerDataBlock(GuestPtr<ViewerWork> w, GuestAddress block, uint32_t blockSize, int32_t presetKey,
                         int32_t characterId, int32_t voiceSet) {
    // Departure: the console took the entries and the voice table's counts as they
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

}  // namespace game::flow
