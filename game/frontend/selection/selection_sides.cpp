// The routines that join, show and release a side's fighter and keep its level.
#include "game/frontend/selection/selection_sides.h"

#include "game/camera/camera_controller.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr int32_t kPresentationRunning = 3;
constexpr int32_t kPresentationReleased = 2;
constexpr int32_t kPreviewChild = 5;
constexpr uint32_t kDestroySlot = 4;  // the descriptor's fifth routine

GuestPtr<fight::FighterRecord> Fighter(int32_t side) { return fight::GetFighterRecord(side & 1); }

void StoreLevel(GuestPtr<SideLevelObject> object) {
    GuestPtr<fight::FighterRecord> f = Fighter(object->side);
    f->levelSetting = int32_t(object->level);
    f->levelFactor = GetLevelFactor(object->level);
}

}  // namespace

camera::NodePtr SidePreviewChild(int32_t rigSide) {
    // The rigs follow the shared controller: side 0's, then side 1's.
    if (rigSide < 0 || rigSide > 1) return camera::NodePtr();
    return camera::CameraGetChild(camera::CameraControllerAt(uint32_t(1 + rigSide)), kPreviewChild);
}

void StartSidePresentation(GuestPtr<SelectionScreenTask> screen, int32_t side) {
    GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTaskUnderCurrent>(0u, 0, 0u, 0u, 0u, 0u);
    if (node) {
        GuestPtr<SidePresentationTask>(node.Address())->side = side;
        Store32(node.Address(), g_selectionImageData.sidePresentationDescriptor);
    }
    screen->sideTask[side & 1] = node.Address();
    Fighter(side)->word4BDC = kPresentationRunning;
}
GUEST_ROUTINE(StartSidePresentation);

void InitSidePresentation(GuestPtr<SidePresentationTask> node) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t rig = Fighter(node->side)->fighterIndex;
    camera::NodePtr child = SidePreviewChild(rig);
    if (child) {
        camera::CameraGetTargetLookAtVec(
            child, framework::FloatPtr(node.Address() + offsetof(SidePresentationTask, cameraPoint)));
        node->angleFrom = camera::CameraGetTargetDistance(child);
    }
    node->angleTo = 1.0f;
    node->easeAngle = 0.0f;
    node->easeBase = 0.0f;
    node->countdown = d.presentationDuration;
    node->duration = d.presentationDuration;
    node->soundPlayed = 0;
}
GUEST_ROUTINE(InitSidePresentation);

void StopSidePresentation(GuestPtr<SelectionScreenTask> screen, int32_t side) {
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress node = screen->sideTask[side & 1];
    if (node != 0) CallVirtual<void>(node, kDestroySlot, int32_t(1));
    screen->sideTask[side & 1] = 0;
    camera::NodePtr child = SidePreviewChild(side);
    if (!child) return;
    CallVirtual<void>(child.Address(), camera::kSlotSetPosition, 0.0f, d.previewResetHeight, 0.0f);
    camera::CameraSetTargetPitch(child, 0.0f);
    camera::CameraSetTargetYaw(child, 0.0f);
    camera::CameraSetTargetRoll(child, 0.0f);
    camera::CameraSetRates(child, 1.0f);
    camera::CameraSetTargetDistance(child, d.previewViewAngle);
}
GUEST_ROUTINE(StopSidePresentation);

void ShowSidePanel(GuestPtr<SelectionScreenTask> screen, int32_t side) {
    GuestPtr<fight::FighterRecord> f = Fighter(side);
    screen->sideJoined[side & 1] = 1;
    f->active = 1;
    GuestPtr<GridSidePanel> panel = screen->sidePanel[side & 1];
    if (!panel) return;
    panel->active = 1;
    if (panel->element != 0) Store8(panel->element + 188, 1);
    const int32_t id = f->gridRowShown;
    GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
    if (id < 0 || id > kMaxCharacterId || !table) {
        // An id without a row: the panel keeps the row it shows.
        ZUK_LOG_WARN("game", "Selection side {} shows character id {} without a row", side, id);
    } else {
        CallVirtual<void>(panel.Address(), frontend::kSidePanelPlaceCursor, side, int32_t(table->rowIndex[id]));
    }
    panel->keptVariant = int16_t(f->variantShown);
}
GUEST_ROUTINE(ShowSidePanel);

void ReleaseSideFighter(GuestPtr<SelectionScreenTask> screen, int32_t side) {
    GuestPtr<fight::FighterRecord> f = Fighter(side);
    f->word4BDC = kPresentationReleased;
    GuestPtr<GridSidePanel> panel = screen->sidePanel[side & 1];
    if (panel) panel->pulseMode = 0;
    StopSidePresentation(screen, side);
    CallRegistered<&fight::ApplyFighterRoundParams>(f.Address(), 0.0f, 0.0f, 0.0f, 0.0f);
    CallRegistered<&fight::ResetFighterMotion>(f.Address(), 0);
}
GUEST_ROUTINE(ReleaseSideFighter);

void SetSideLevel(GuestPtr<SideLevelObject> object, int32_t level) {
    if (level >= kLevelCount || level < 0) level = kDefaultLevel;
    object->level = level;
    StoreLevel(object);
}
GUEST_ROUTINE(SetSideLevel);

int32_t StepSideLevel(GuestPtr<SideLevelObject> object, uint32_t bits) {
    const int32_t level = object->level;
    if ((bits & 0x800) != 0) object->level = level - 1 < 0 ? 0 : level - 1;
    else if ((bits & 0x400) != 0) object->level = level + 1 > kLevelCount - 1 ? kLevelCount - 1 : level + 1;
    StoreLevel(object);
    return object->level;
}
GUEST_ROUTINE(StepSideLevel);

float GetLevelFactor(int32_t level) {
    const SelectionImageData& d = g_selectionImageData;
    if (level >= 1 && level <= 9) return d.levelFactors[level - 1];
    return d.levelFactorDefault;
}
GUEST_ROUTINE(GetLevelFactor);

}  // namespace game::frontend
