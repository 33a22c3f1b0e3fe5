// The game image's basic values: the constants and tables the fight reads at
// the addresses the game's headers give, and the name formats of its files.
#include <cstddef>

#include "game/fight/motion/motion_commands.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/records/image_constants.h"
#include "game/records/pad_time.h"
#include "game/render/device/textures.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

// The fight's float constants, each by the role the fight reads it for.
void AddFightConstants(FixtureGame& game) {
    using namespace game::fight;
    game.PutFloat(kOneAddress, 1.0f);
    game.PutFloat(kEntryScaleAddress, 1.0f);           // scale of motion entry rates and blends
    game.PutFloat(kPoseWeightEpsilonAddress, 0.001f);  // a pose weight below it counts as absent
    game.PutFloat(kMinTrackRateAddress, 0.01f);        // the slowest a motion track runs
    game.PutFloat(kWeightThresholdAddress, 0.0001f);   // a blend weight below it is dropped
    game.PutFloat(kNoValueFloatAddress, -1.0f);        // the default switch time: no value
    game.PutFloat(kHistoryAngleScaleAddress, 100.0f);  // the angle scale of a fighter's history
    game.PutFloat(kZeroAddress, 0.0f);
    game.PutFloat(kLandingSnapAddress, 1.0f);  // a fixture value: the landing snap
    game.Note("image: the fight's float constants (one, zero, entry scale, pose and blend thresholds, track rate)");
}

// The fight's word tables, each ended by -1.
void AddFightTables(FixtureGame& game) {
    using namespace game::fight;
    // The support-point kinds the raise onto the support points measures (the
    // feet; only the lancer's stand raises itself).
    game.Put32(kHeightKindListAddress, 16);
    game.Put32(kHeightKindListAddress + 4, 20);
    game.Put32(kHeightKindListAddress + 8, 0xFFFFFFFFu);
    game.Put32(kLandingKindListAddress, 3);  // the landing kinds: kind 3 only
    game.Put32(kLandingKindListAddress + 4, 0xFFFFFFFFu);
    game.Note("image: the height kinds of the motion commands (the feet, 16 and 20) and the landing kinds (3)");
}

// The image's initial values of the pad and time state.
void AddTimeState(FixtureGame& game) {
    using game::input::PadTimeState;
    game.PutFloat(game::input::kPadTimeStateAddress + offsetof(PadTimeState, frameStepFactor), 1.0f);
    game.Note("image: game time per displayed frame 1.0");
}

// The name formats of the fighters' data files.
void AddNameFormats(FixtureGame& game) {
    game.PutText(::game::image::kDataNameFormat, "d%02d_%02d");
    game.PutText(::game::image::kSecondDataNameFormat, "s%03d");
    game.Note("image: the fighters' data file names: d<player>_<file>, s<file>");
}

// The render side task's descriptor (the round start and the selection
// screens spawn the task with it and clear the "side task done" byte). Its
// start routine ends the side task's run on its first visit: the done byte is
// set again, so the frame step latches 1 from the next frame on and the view
// pass task goes on refreshing the view from its camera; the task's node word
// is cleared, so a later start spawns a new one. Nothing runs in its updates,
// and its end at release is the same end routine. Fixture values, by the
// routines' console addresses.
constexpr uint32_t kEndRenderSideTask = 0x821EC2C0;
constexpr uint32_t kRenderSideTaskNoOp = 0x821EC2BC;

void AddRenderSideTask(FixtureGame& game) {
    game.Put32(::game::image::kRenderSideDescriptor + 0, kEndRenderSideTask);
    game.Put32(::game::image::kRenderSideDescriptor + 4, kRenderSideTaskNoOp);
    game.Put32(::game::image::kRenderSideDescriptor + 8, kEndRenderSideTask);
    game.Put32(::game::image::kRenderSideDescriptor + 12, 0);
    game.Note(
        "image: the render side task's descriptor (its run ends on its first visit, nothing in its updates, "
        "the same end at release)");
}

// The force fields' descriptors: a travelling gust (kind 2) and a burst (kind
// 4) start, update and end themselves (their updates unlink and end the node
// once its run is over) and answer their push at a point (word 5); the
// manager updates its list and ends with the scene. Nothing is drawn (their
// draw routines are debug views). Fixture values, by the routines' console
// addresses.
struct ForceFieldDescriptor {
    uint32_t address;
    uint32_t start, update, end, forceAtPoint;
};
constexpr ForceFieldDescriptor kForceFieldDescriptors[] = {
    {0x820087B4, 0x8211D530, 0x8211D640, 0, 0x8211DE88},  // travelling gust
    {0x820087D0, 0x8211E248, 0x8211E350, 0, 0x8211E478},  // burst
    {0x820087EC, 0, 0x8211E778, 0x8211E6A8, 0},           // the manager
};

void AddForceFieldDescriptors(FixtureGame& game) {
    for (const ForceFieldDescriptor& d : kForceFieldDescriptors) {
        game.Put32(d.address + 0, d.start);
        game.Put32(d.address + 4, d.update);
        game.Put32(d.address + 8, d.end);
        game.Put32(d.address + 12, 0);
        game.Put32(d.address + 20, d.forceAtPoint);
    }
    game.Note("image: the force fields' descriptors (the travelling gust, the burst and their manager)");
}

// The class tables the game's releases call through: a loaded model's
// resource (slot 0 destroys and frees it with its nodes and elements, slot 1
// clears it before a load fills it), the scene node's (slot 0 destroys and
// frees a node), the texture object's (slot 1 destroys an object or an
// array of them and frees it) and the texture resource's (slot 0 destroys
// and frees a resource its last object let go). Without them a model
// instance's or a texture set's release reaches nothing and every bout's
// models and textures stay in the heap. Their other slots name nothing.
// Fixture values, by the routines' console addresses (the texture
// resource's delete by its placeholder).
constexpr uint32_t kDeleteModelResource = 0x822AE038;
constexpr uint32_t kClearModelResource = 0x822AEC50;
constexpr uint32_t kDeleteSceneNode = 0x822B23A0;
constexpr uint32_t kDeleteTextureObject = 0x820E23C8;

void AddReleaseClassTables(FixtureGame& game) {
    game.Put32(::game::image::kModelResourceClass + 0, kDeleteModelResource);
    game.Put32(::game::image::kModelResourceClass + 4, kClearModelResource);
    game.Put32(::game::image::kSceneNodeClass + 0, kDeleteSceneNode);
    game.Put32(::game::image::kTextureObjectClass + 4 * ::game::render::kTextureSlotDelete, kDeleteTextureObject);
    game.Put32(::game::image::kTextureResourceClass, PlaceholderAddress("game::render::TextureResourceDelete"));
    game.Note(
        "image: the class tables of the model resource (delete, clear), the scene node (delete), the texture "
        "object (delete) and the texture resource (delete)");
}

}  // namespace

void AddImageBasics(FixtureGame& game) {
    AddFightConstants(game);
    AddFightTables(game);
    AddTimeState(game);
    AddNameFormats(game);
    AddRenderSideTask(game);
    AddForceFieldDescriptors(game);
    AddReleaseClassTables(game);
}

}  // namespace fixture
