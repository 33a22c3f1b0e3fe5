// libFuzzer options: -max_len=64
// replay inputs: 400
// short run: 40 s (every input runs a scene for up to 255 frames over both fighters)
// The match's scenes over both fighter records and the game state's words of
// any value (the mode, the demo and restart words, the timer, the solo
// fighter, the scene's counters), frame by frame from the scene's first
// frame: the match start, the round start and the match phase step, the closing scenes (the
// finale, the player spotlight) and the beaten-opponent series (the wait,
// the intro and the set-up), then every task the scene spawned ended. Each
// call ends. The fighters have no motions of their own and there is no intro
// motion block (a bank of the block without its action table is the fighter
// loads' harnesses' business).
//
// Input: byte 0 the scene (0 the round start, 1 the match phase, 2 the
// finale, 3 the player spotlight, 4..6 the opponent series' wait, intro and
// set-up, each run after the one before, 7 the match start, then the round
// start and the match phase), byte 1 the frames (any), byte 2 the
// game mode, byte 3 the demo word, bytes 4..7 the restart word, 8..11 the
// timer, byte 12 the solo fighter, 13..16 the scene length, byte 17 the
// language.
#include <algorithm>
#include <cstring>

#include "fuzz/fight_world.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/camera_work.h"
#include "game/camera/directed_works.h"
#include "game/camera/viewer_cameras.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/match/match_start.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/series_scenes.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kScreenEffect = 0x22100000;
constexpr GuestAddress kLayerBlock = 0x22200000;
constexpr size_t kHeader = 18;
// The word of the fighters' shared state that holds the intro motions' block.
constexpr GuestAddress kIntroMotionBlockWord =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, sharedMotionBlock);

// The scenes' camera work goes to a camera system the harness does not run: each call is answered with
// nothing (no node, no task).
void NoCamera(guest::GuestContext& c, uint8_t*) {
    c.r3 = 0;
    c.f[1] = 0.0;
}

struct World : fuzz::FightWorld {
    GuestPtr<framework::TaskNode> root;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"frontend", "sound", "camera", "io", "online", "task"})
            fuzz::SilenceLogCategory(category);
        for (GuestAddress routine :
             {GUEST_ADDRESS_OF(camera::SetupCameraFromDefaults), GUEST_ADDRESS_OF(camera::SwitchCameraChild),
              GUEST_ADDRESS_OF(camera::RunCameraCommand), GUEST_ADDRESS_OF(camera::StartCameraTask),
              GUEST_ADDRESS_OF(camera::StartViewerCameraTask), GUEST_ADDRESS_OF(camera::RestartViewerCamera),
              GUEST_ADDRESS_OF(camera::ClearCameraWorkFlags), GUEST_ADDRESS_OF(camera::SelectCameraChild),
              GUEST_ADDRESS_OF(camera::SetCameraChildWeight), GUEST_ADDRESS_OF(camera::SetCameraWorkValue),
              GUEST_ADDRESS_OF(camera::CameraForwardByteToChild), GUEST_ADDRESS_OF(camera::CameraSetTargetDistance),
              GUEST_ADDRESS_OF(camera::CameraSetTargetPitch), GUEST_ADDRESS_OF(camera::CameraSetTargetRoll),
              GUEST_ADDRESS_OF(camera::CameraSetTargetYaw), GUEST_ADDRESS_OF(camera::CameraAddTargetDistance),
              GUEST_ADDRESS_OF(camera::CameraAddTargetYaw)})
            zuk::runtime::ReplaceRoutine(routine, &NoCamera);
        // The screen effect the fades and dims colour, as the renderer's start leaves it.
        guest::Store32(framework::kScreenEffectPointerAddress, kScreenEffect);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < kHeader) return 0;
    world->Reset(data, 0, 0);
    // What the fighters' loads leave for their resets: the layer motion block (one entry, on an 8-byte
    // boundary), each fighter's character info record and bone matrices.
    guest::Store32(kLayerBlock, 1);
    guest::Store32(kLayerBlock + 4, 16);
    guest::Store32(kLayerBlock + 8, 16 + 64);
    std::memset(guest::HostPtr(kLayerBlock + 12), 0, 0x100 - 12 + 2 * sizeof(fight::CharacterInfoRecord));
    guest::Store32(fight::kLayerMotionBlockWordAddress, kLayerBlock);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        f->link7C =
            GuestPtr<fight::FighterLinkRecord>(kLayerBlock + 0x100 + uint32_t(i) * sizeof(fight::CharacterInfoRecord));
        f->boneMatrices = fight::BoneMatrixBuffer(f, 0);
    }
    framework::Scheduler()->current = nullptr;
    framework::Scheduler()->currentLevel = 0xFF;
    world->root = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
    Expect(static_cast<bool>(world->root));
    world->root->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    framework::MakeTaskCurrent(world->root);
    // Scene-bound tasks spawn under the match's task: this input's root (the match start puts its own there).
    guest::Store32(flow::kSceneParentTaskAddress, world->root.Address());

    flow::GameState& game = *flow::GetGameState();
    game.gameMode = static_cast<int16_t>(data[2] % 18);
    game.attractFlag = static_cast<int16_t>(data[3] % 5);
    game.restartWord = static_cast<int32_t>(fuzz::InputWord(data + 4));
    game.timerSeconds = static_cast<int32_t>(fuzz::InputWord(data + 8));
    game.soloFighter = static_cast<int8_t>(data[12] & 1);
    game.sceneLength = static_cast<int32_t>(fuzz::InputWord(data + 13));
    game.textLanguage = data[17] % 8;
    game.controllingPlayer = fight::GetFighterRecord(game.soloFighter).Address();
    game.opponentFighter = fight::GetFighterRecord(game.soloFighter ^ 1).Address();
    guest::Store32(kIntroMotionBlockWord, 0);

    const int scene = data[0] % 8;
    // The match start first: the match's memory, the HUD and the fighters' bookings.
    if (scene == 7) {
        // The fighters' start needs their shared data loaded (its harness's business): not in a demo or on the map.
        game.attractFlag = 0;
        if (game.gameMode == flow::kGameModeMap) game.gameMode = flow::kGameModeOnline;
        flow::StartMatchMode();
        framework::RunTaskList(framework::Scheduler()->manager);
    }
    const int frames = data[1];
    const int first = scene == 7 ? 0 : scene < 4 ? scene : 4;
    const int last = scene == 7 ? 1 : scene;
    for (int s = first; s <= last; ++s) {
        game.stateFrames = 0;
        for (int frame = 0; frame < frames; ++frame) {
            switch (s) {
                case 0:
                    flow::SceneStateRoundStart();
                    break;
                case 1:
                    flow::RunMatchPhase();
                    break;
                case 2:
                    flow::SceneStateFinale();
                    break;
                case 3:
                    flow::SceneStatePlayerSpotlight();
                    break;
                case 4:
                    flow::SceneStateOpponentWait();
                    break;
                case 5:
                    flow::SceneStateOpponentIntro();
                    break;
                default:
                    flow::SceneStateOpponentSetup();
                    break;
            }
            framework::RunTaskList(framework::Scheduler()->manager);
            game.stateFrames = game.stateFrames + 1;
        }
    }
    world->root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(framework::Scheduler()->manager);
    return 0;
}
