// The stage's ambient effects of the fixture game: the binding handlers that
// turn five more of the stage model's effect sets (particle_data.h) into the
// ambient particle emitter, the ambient field of drifting sprites, the
// stage's wind, the fight frame with its cloud and the companion effects;
// the descriptors of the task types those spawn and the constants their
// routines read that no other piece gives.
#include <cstring>

#include "game/records/image_constants.h"
#include "game/render/model_instance.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/particle_data.h"

namespace fixture {

namespace {

namespace image = ::game::image;

// A float constant the image does not hold yet: a piece that gave the same
// constant keeps its value.
void PutFloatUnlessGiven(FixtureGame& game, uint32_t address, float v) {
    const Bytes& bytes = game.payload();
    if (address >= kImageBase && address - kImageBase + 4 <= bytes.size()) {
        uint32_t held = 0;
        std::memcpy(&held, bytes.data() + (address - kImageBase), 4);
        if (held != 0) return;
    }
    game.PutFloat(address, v);
}

// The spawners the binding kinds name, by the routines' console addresses.
struct Handler {
    uint8_t kind;
    uint32_t routine;
};
constexpr Handler kHandlers[] = {
    {particles::kAmbientEmitterKind, 0x8211B9B0},  // SpawnAmbientEmitter
    {particles::kAmbientFieldKind, 0x8211A588},    // SpawnAmbientFieldTask
    {particles::kStageWindKind, 0x8211F5C8},       // StartStageWind
    {particles::kSwarmKind, 0x8217E658},           // SpawnSwarmHost
    {particles::kCompanionKind, 0x82118E68},       // SpawnCharacter19Effects
};

// A task type's descriptor: start, update, end and the fourth (hook)
// routine, by console address; 0 runs nothing.
struct Descriptor {
    uint32_t address;
    uint32_t start, update, end, fourth;
};
constexpr Descriptor kDescriptors[] = {
    {image::kAmbientEmitterDescriptor, 0x8211B500, 0x8211B640, 0, 0},
    {image::kAmbientParticleDescriptor, 0x8211AE00, 0x8211BA18, 0, 0x8211AF78},
    {image::kParticleShadowDescriptor, 0x8211AFC8, 0x8211B070, 0, 0x8211B1D8},
    {image::kAmbientFieldDescriptor, 0x82119F90, 0x8211A120, 0, 0},
    {image::kDriftingSpriteDescriptor, 0x821198C0, 0x82119A30, 0, 0x82119F40},
    {image::kFightFrameDescriptor, 0x8217EFD0, 0x8217E3C8, 0, 0},
    {image::kCloudDescriptor, 0x8217E8C8, 0x8217F678, 0x8217E0F0, 0x8217DF68},
    {image::kCharacter19FollowDescriptor, 0x82118980, 0x82118A80, 0, 0},
    {image::kCharacter19FadeDescriptor, 0x82118CD0, 0x82118DE0, 0x82118970, 0},
};

// The constants the ambient tasks read, by role (fixture values; the
// others are given by other pieces or stay 0, and none that the fight, the
// flow or the front end reads too is given here).
struct Constant {
    uint32_t address;
    float value;
};
constexpr Constant kConstants[] = {
    {image::kAmbientSpawnChance, 0.25f},    // a refill's chance a frame
    {image::kAmbientBoundXLow, -20.0f},     // the particles' bounds
    {image::kAmbientBoundZLow, -20.0f},     //
    {image::kAmbientEdgeQX, 1.0f},          // the bounds' slanted edge
    {image::kAmbientEdgeQZ, 1.0f},          //
    {image::kDriftBase, 10.0f},             //   its start; the cloud's drift base
    {image::kAmbientFallLimit, -0.05f},     // the particles' fall
    {image::kAmbientFallRateDown, 0.002f},  //
    {image::kAmbientFallRateUp, 0.001f},    //
    {image::kSpriteShrink, 1.0f},           //
    {image::kParticleFloorLift, 0.02f},     // the floor under a particle
    {image::kParticleFloorXLow, -5.0f},     //   the raised zone
    {image::kParticleFloorZLow, -5.0f},     //
    {image::kParticleFloorZHigh, 5.0f},     //
    {image::kDriftFallSpeed, 0.02f},        // the sprites' fall
    {image::kDriftFallLimit, -0.05f},       //
    {image::kMeshTurnRateX, 0.01f},         // the turns' rates
    {image::kMeshTurnRateY, 0.013f},        //
    {image::kMeshTurnRateZ, 0.017f},        //
    {image::kLandedFadeThreshold, 0.5f},    // a landed particle's fade
    {image::kCameraSpawnPitchBase, 0.1f},   // the spawn points around the camera
    {image::kCameraSpawnYawHigh, 0.75f},    //
    {image::kAnchorRadius, 5.0f},           // the cloud's anchors
    {image::kAnchorBarThreshold, 0.9f},     //
    {image::kAnchorRestThreshold, 0.5f},    //
    {image::kDriftSpread, 3.0f},            // the cloud's drift points
    {image::kDriftHeight, 2.0f},            //
    {image::kSwarmNearZ, -10.0f},           // the cloud's walls
    {image::kSwarmFarZ, 10.0f},             //
    {image::kEndWallLimit, 1.0f},           //
    {image::kCameraZoneSq, 1.0f},           // the camera's zone
    {image::kFarFromCentre, 25.0f},         // the cloud's pull to its centre
    {image::kCentrePullB, 0.01f},           //
    {image::kHighHeight, 4.0f},             //
};

}  // namespace

void AddStageAmbientEffects(FixtureGame& game) {
    for (const Handler& h : kHandlers) game.Put32(::game::render::kBindingHandlerTableAddress + 4u * h.kind, h.routine);
    for (const Descriptor& s : kDescriptors) {
        game.Put32(s.address + 0, s.start);
        game.Put32(s.address + 4, s.update);
        game.Put32(s.address + 8, s.end);
        game.Put32(s.address + 12, s.fourth);
    }
    for (const Constant& c : kConstants) PutFloatUnlessGiven(game, c.address, c.value);
    game.Note(
        "image: the binding handler table's kinds 6 to 10 (the stage's ambient particles with their shadows, the "
        "ambient field of drifting sprites, the stage's wind, the fight frame with its cloud, the companion "
        "effects), their task types' descriptors and the constants no other piece gives");
}

}  // namespace fixture
