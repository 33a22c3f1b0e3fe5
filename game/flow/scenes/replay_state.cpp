// The replay of a round's finishing blow: the playback frame by frame through
// a camera the winner's pad can steer.
#include "game/flow/scenes/replay_state.h"

#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/camera_work.h"
#include "game/camera/directed_works.h"
#include "game/fight/ground/ground.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/objects/object_control.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/random.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

// Game-image data.
constexpr GuestAddress kCameraWeight = image::kAt8200DED4;
constexpr GuestAddress kFocusBase = image::kAt82009F00;
constexpr GuestAddress kViewAngleBase = image::kAt820041BC;
constexpr GuestAddress kFloorHeight = image::kHalf;
constexpr GuestAddress kBlendRate = image::kAt82006CC8;
constexpr GuestAddress kLiftAngle = image::kAt82003F2C;
constexpr GuestAddress kLiftScale = image::kAt82003FB4;  // also the lowest followed height
constexpr GuestAddress kFollowRate = image::kAt82000950;
constexpr GuestAddress kReplayCaptionRight = image::kAt8200D614;
constexpr GuestAddress kReplayMusicLevelStart = image::kMinusOne;
constexpr GuestAddress kReplayMusicLevelTarget = image::kAt820040F4;
constexpr uint32_t kCaptionTextId = 0x7000075;
constexpr uint32_t kFollowToggle = 0x4;
constexpr uint32_t kFreeCameraChild = 5;

GuestPtr<FighterRecord> SideRecord(int32_t side) { return GetFighterRecord(side == 1 ? 1 : 0); }

void DrawReplayCaption(int32_t language) {
    const GuestAddress text = CallRegistered<&text::LookupText>(kCaptionTextId, language);
    GuestStackFrame frame(16);
    const GuestAddress width = frame.Alloc<be<float>>().Address();
    const GuestAddress height = frame.Alloc<be<float>>().Address();
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), width, height, image::kCaptionExtentFormat, text);
    const GuestAddress again = CallRegistered<&text::LookupText>(kCaptionTextId, language);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(kReplayCaptionRight) - LoadFloat(width),
                    static_cast<float>(LoadDouble(image::kCaptionY)), image::kCaptionFormat, int32_t{-1}, again);
}

}  // namespace

int32_t SceneStateReplay() {
    GameState& game = *GetGameState();
    camera::ControllerPtr controller = camera::MainCameraController();
    const camera::NodePtr c5(CallVirtual<GuestAddress>(controller.Address(), 5, kFreeCameraChild));
    CallRegistered<&frontend::DrawLetterboxBars>();
    game.sceneLength = kReplayEndFrame;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k) GetFighterRecord(i)->position[k] = 0.0f;
    const int32_t winnerSide = static_cast<int8_t>(game.byte1A);
    GuestPtr<FighterRecord> w = SideRecord(winnerSide);
    const int32_t n = game.stateFrames;
    if (n == 0) {
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        game.short134 = 0;
        for (GuestAddress f : {GuestAddress{0}, fight::kFighterRecord0Address, fight::kFighterRecord1Address})
            CallRegistered<&fight::ClearSpawnedObjects>(f);
        for (GuestAddress f : {GuestAddress{0}, fight::kFighterRecord0Address, fight::kFighterRecord1Address})
            CallRegistered<&fight::SpawnModeObjectSet>(f);
        fight::ResetFighterStageSlots(GuestPtr<fight::FighterRecord>(fight::kFighterRecord0Address));
        fight::ResetFighterStageSlots(GuestPtr<fight::FighterRecord>(fight::kFighterRecord1Address));
        game.replayFreeWeight = 0.0f;
        game.replayIdleFrames = 0;
        game.replayFollowSide = winnerSide == 1 ? 1 : 0;
        CallRegistered<&camera::ClearCameraWorkFlags>();
        CallRegistered<&camera::SwitchCameraChild>(controller, 1);
        CallRegistered<&camera::CameraForwardByteToChild>(w.Address());
        CallRegistered<&camera::SetCameraWorkValue>(1.0f);
        CallRegistered<&camera::SetCameraSlotOneWeight>(1.0f);
        GuestPtr<input::PadInputRecord> pad = input::BlockPadRecord(w->padNumber);
        CallRegistered<&camera::SetupCameraFromDefaults>(controller, static_cast<int32_t>(kFreeCameraChild), 1,
                                                         pad.Address(), 0.0f, LoadFloat(kCameraWeight));
        if (c5) {
            if (game.opponentFighter == w.Address()) CallRegistered<&camera::CameraClearEnabled>(c5);
            else CallRegistered<&camera::CameraSetEnabled>(c5);
            const float r1 = framework::RandomFloatC();
            const float focusX = LoadFloat(kFocusBase) - r1 * LoadFloat(image::kFocusSpan);
            const float focusY = framework::RandomFloatC();
            camera::CameraSetTargetAngles(c5, focusX, focusY, 0.0f);
            camera::CameraSetTargetDistance(c5, framework::RandomFloatC() + LoadFloat(kViewAngleBase));
            CallRegistered<&camera::CameraSetModeTwo>(c5);
            CallRegistered<&camera::CameraSetFloorHeight>(c5, LoadFloat(kFloorHeight));
        }
    }
    if (n == 1 && c5)
        CallVirtual<void>(c5.Address(), 17, static_cast<float>(w->position[0]), static_cast<float>(w->position[1]),
                          static_cast<float>(w->position[2]));

    const uint32_t more = CallRegistered<&StepReplayPlayback>();
    CallRegistered<&fight::ApplyPadAssignments>(w, 0);
    if ((w->buttonsB & kFollowToggle) != 0) game.replayFollowSide = 1 - (game.replayFollowSide == 1 ? 1 : 0);
    const bool steering = (w->buttonsA & 7) != 0 || (w->rawPadWords[0] & 0x3C00) != 0 || (w->buttonsA & 8) != 0;
    float target = 1.0f;
    if (steering) {
        game.replayIdleFrames = 0;
    } else {
        const int32_t idle = game.replayIdleFrames;
        game.replayIdleFrames = idle + 1;
        if (idle >= kReplayIdleFrames) target = 0.0f;
    }
    const float weight = game.replayFreeWeight;
    game.replayFreeWeight =
        static_cast<float>(static_cast<double>(weight) + static_cast<double>(target - weight) * LoadFloat(kBlendRate));
    const float blended = game.replayFreeWeight;
    CallRegistered<&camera::SetCameraChildWeight>(controller, static_cast<int32_t>(kFreeCameraChild), blended);
    CallRegistered<&camera::SetCameraChildWeight>(controller, 1, 1.0f - blended);
    CallRegistered<&camera::SetCameraChildWeight>(controller, 0, 0.0f);
    GuestPtr<FighterRecord> t = SideRecord(game.replayFollowSide);
    if (t->byteVariables[50] == 0 && c5) {
        const float h = LoadFloat(kLiftScale);
        float lift = LoadFloat(kLiftAngle) - camera::CameraGetTargetDistance(c5);
        if (!(lift > 0.0f)) lift = 0.0f;
        lift = lift * h;
        CallRegistered<&camera::CameraSetEnabled>(c5);
        const float s = LoadFloat(kFollowRate);
        const float x = t->bodyX, y = t->rootHeight, z = t->bodyZ;
        camera::CameraAddTargetLookAtX(c5, (x - camera::CameraGetTargetLookAtX(c5)) * s);
        camera::CameraAddTargetLookAtY(c5, ((lift + (y > h ? y : h)) - camera::CameraGetTargetLookAtY(c5)) * s);
        camera::CameraAddTargetLookAtZ(c5, (z - camera::CameraGetTargetLookAtZ(c5)) * s);
    }
    if ((game.stateFrames & 8) != 0) DrawReplayCaption(game.textLanguage);
    if (n == 0 && game.restartWord == 0)
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(kReplayMusicLevelStart), LoadFloat(kReplayMusicLevelTarget),
                                               30, 0);
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames >= game.sceneLength || more == 0) {
        game.eventStreamMode = 0;
        SetSceneState(kSceneStateRoundDecision, -1);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B5498, SceneStateReplay);

}  // namespace game::flow
