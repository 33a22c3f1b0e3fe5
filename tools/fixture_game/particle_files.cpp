// The stage's particle effects of the fixture game: the binding handler
// table that turns the stage model's effect sets into particle tasks, the
// descriptors of the particle task types those spawn, the constants their
// routines read, and the block of their host-side values (particle_data.h
// holds the sets and the block's reader).
#include <cstring>
#include <string>

#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_spray.h"
#include "game/records/image_constants.h"
#include "game/render/model_instance.h"
#include "tools/fixture_game/effect_sources.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/particle_data.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

namespace image = ::game::image;
using ::game::effects::ParticleImageData;
using ::game::effects::SprayImageData;

// A float constant the image does not hold yet: another piece of the data
// set that gave the same constant keeps its value.
void PutFloatUnlessGiven(FixtureGame& game, uint32_t address, float v) {
    const Bytes& bytes = game.payload();
    if (address >= kImageBase && address - kImageBase + 4 <= bytes.size()) {
        uint32_t held = 0;
        std::memcpy(&held, bytes.data() + (address - kImageBase), 4);
        if (held != 0) return;
    }
    game.PutFloat(address, v);
}

// The spawners the binding kinds name, by the routines' console addresses
// (the shower host's by its placeholder).
struct Handler {
    uint8_t kind;
    uint32_t routine;
};

// A task type's descriptor: start, update, end and the fourth (draw or
// hook) routine, by console address or placeholder; 0 runs nothing.
struct Descriptor {
    uint32_t address;
    uint32_t start, update, end, fourth;
};

uint32_t Placeholder(const char* name) { return PlaceholderAddress(std::string("game::effects::") + name); }

// The constants the stage's particle tasks read, by role (fixture values).
struct Constant {
    uint32_t address;
    float value;
};
constexpr Constant kConstants[] = {
    {0x8200EC58, 120.0f},       // the sheets' animation period
    {0x82003F2C, 3.0f},         // a ramp's end; the bolts' bend spread
    {0x82003FB4, 0.05f},        // the emission spread
    {0x82004130, 0.9f},         // the emission base
    {0x82000930, 2.0f},         // the sparks' attraction; the branches' length
    {0x820007E8, -1.0f},        // the zone's lower bound
    {0x820079F4, 0.1f},         // the spray's yaw spread
    {0x8200EBF8, 0.4f},         // the sprites' +56 value
    {0x82003D10, 640.0f},       // the screen's centre x
    {0x82003D0C, 360.0f},       // the screen's centre y
    {0x8200EC28, -0.999f},      // the orbit's turn window
    {0x8200D278, 0.9999f},      //
    {0x820007E0, -0.125f},      // the least turn a frame step
    {0x8200EBCC, -20.0f},       // the surface zone: z floor
    {0x82003F40, -20.0f},       //   x floor
    {0x8200EBC8, -10.0f},       //   z below which x > 1 is inside
    {0x82000944, -10.0f},       //   x below which z above band 1's bound is inside
    {0x8200EBC4, 0.0f},         // band 1's z bound
    {0x8200ECF8, -5.0f},        // band 0's z bound
    {0x8200ECFC, 5.0f},         // band 2's z bound
    {0x8200B98C, 100.0f},       // the pool's squared radius
    {0x820040F0, -100.0f},      // the x from which the band field is sampled
    {0x8200ED00, -50.0f},       // the x bound
    {0x8200E82C, -50.0f},       // the z bound
    {0x82008A4C, 0.5f},         // the damping on the surface
    {0x8200DED4, 4.0f},         // the animation rate; the showers' square
    {0x8200ECE0, 0.01f},        // the gravity
    {0x82000934, 0.5f},         // the rings' growth before the next; the showers' first share
    {0x82004140, 0.4f},         // the puffs' scale at the start
    {0x82006F18, 1.5f},         // the puffs' scale slope
    {0x820040CC, 0.01f},        // the fader's snap threshold
    {0x820007D8, 1.0f},         // the strips' base intensity
    {0x82003F90, 0.4f},         // the strips' life base
    {0x82004194, 6.0f},         // a strip's default start height
    {0x82005080, 7.0f},         // a strip's default depth
    {0x8200B768, 3.0f},         // a strip quad's default width
    {0x82003E60, 2.0f},         // a strip quad's default height
    {0x82003FB0, 0.625f},       //
    {0x82006F1C, 0.5f},         // the flashes' decay
    {0x82003F84, 0.2f},         // the re-flare chance in the decay
    {0x820007C4, 0.15915494f},  // radians to turns
    {0x82009F00, 0.01f},        // the least bend that branches
    {0x82003FE0, 0.5f},         // the branches' base
    {0x82003E48, -0.5f},        // the fighters' box: the negated midpoint
    {0x820041BC, 0.25f},        // the box's margin
    {0x8200EE38, 3.0f},         // the box's z scale
    {0x82008664, 0.5f},         // the showers' speed constant
    {0x8200EE60, 0.02f},        // the showers' third constant
    {0x8200EE68, 8.0f},         // the showers' thinning factor
    {0x8200EE64, 3.0f},         // the showers' anchor radius
    {0x82003FD0, 0.5f},         // the second population's size factor
    {0x82000950, 0.5f},         // the showers' life base
    {0x820042A8, 0.3f},         // the puffs' template size
};

// Four 64-byte vertices, white and opaque.
Bytes QuadVertices() {
    Bytes quad(256, 0);
    for (uint32_t v = 0; v < 4; ++v) {
        SetBeFloat(quad, 64 * v + 12, 1.0f);  // w
        for (uint32_t c = 0; c < 4; ++c) SetBeFloat(quad, 64 * v + 32 + 4 * c, 1.0f);
    }
    return quad;
}

Bytes DescriptorBytes(uint32_t start, uint32_t update, uint32_t end, uint32_t fourth) {
    Bytes b;
    SetBe32(b, 0, start), SetBe32(b, 4, update), SetBe32(b, 8, end), SetBe32(b, 12, fourth);
    return b;
}

ParticleImageData Values(FixtureGame& game) {
    ParticleImageData d;
    d.animTickConstant = -10.0f;
    d.shimmerLowConstant = 0.11f, d.shimmerHighConstant = 0.13f, d.shimmerStepConstant = 0.017f;
    d.shimmerAlphaRange = 0.4f, d.shimmerAlphaBase = 0.3f;
    d.emitGapSpread = 0.7f, d.emitGapBase = 0.35f;
    d.pulseScale = 1.0f, d.pulseHoldBase = 0.45f;
    d.flakeFadeFactor = 0.96f, d.flakeSizeScale = 0.6f, d.flakeSpeedScale = 0.08f;
    d.flakeFallBase = 0.2f, d.flakeParam5 = 0.33f;
    d.dropAnimRate = 8.0f, d.dropAccelConstant = 0.02f;
    d.splashHeightLimit = 1.0f, d.splashParamConstant = 0.125f, d.splashScaleZDefault = 2.5f;
    d.flareTargetX = 10.0f, d.flareTargetY = 0.5f;
    d.flareFadeNear = 4.0f, d.flareFadeFar = 40.0f, d.flareFadeSlope = 0.025f;
    d.flareSizeFar = 30.0f, d.flareSizeSlope = 0.03f;
    d.burstOffsetBase = 0.1f, d.burstOffsetSpread = 0.2f, d.burstRingBase = 0.3f, d.burstRingSpread = 0.1f;
    d.burstAlphaBase = 0.5f, d.burstSpreadConstant = 0.25f, d.burstCountScale = 1.0f;
    d.burstDirConstantB = -0.05f, d.quadYawConstant = 0.75f, d.radiansToAngle = 0.15915494f;
    d.arcDefaultParam3 = 0.9f, d.arcAngleSpread = 0.1f, d.arcAngleOffset = 0.05f;
    d.puffGapScale = 0.2f, d.puffAnimSpan = 3.0f, d.puffSpeed = 0.05f, d.puffScale = 1.5f;
    d.mpLightLevel = 0.66f, d.mpDefaultScale = 2.5f, d.mpSizeScale = 0.3f;
    d.pairDefaultA = 1.25f, d.pairDefaultB = 1.5f, d.pairDefaultC = 1.75f;
    d.trioSizeDefault = 0.8f, d.trioParamDefault = 0.6f;
    d.trioRateA = 0.1f, d.trioRateB = 0.2f, d.trioParam5 = 4.0f;
    d.ringTurnRate = 0.5f, d.ringPulseLimit = 3.0f, d.ringSizeScale = 0.5f, d.ringStartAlpha = 0.0f;
    d.ringBase = 0.5f, d.ringMark = 2.0f, d.ringRise = 1.0f;
    d.ringChainStartScale = 0.5f, d.ringChainEndScale = 2.0f, d.ringChainLifeSeconds = 1.0f;
    // The names and sprite tables without an address of their own, in the
    // fixture's own stretch (the descriptors are placed with their routines).
    d.rippleName = game.Place(Bytes{'r', 'i', 'p', 'p', 'l', 'e', 0}), d.splashName = game.Place(Bytes{'s', 'p', 0});
    d.modelPointName = game.Place(Bytes{'m', 'p', 0});
    d.dropListTable = game.Place(Bytes(64, 0)), d.splashEntryTable = game.Place(Bytes(4 * 80, 0));
    d.trioListTable = game.Place(Bytes(64, 0));
    d.ringChainElements = game.Place(QuadVertices());
    return d;
}

}  // namespace

void AddStageParticleEffects(FixtureGame& game) {
    namespace particles = ::fixture::particles;
    ParticleImageData d = Values(game);
    d.dropDescriptor = game.Place(DescriptorBytes(0, Placeholder("UpdateFallingDrop"), 0, 0));
    d.splashDescriptor = game.Place(DescriptorBytes(0, 0, 0, 0));
    d.billboardQuadDescriptor = game.Place(DescriptorBytes(0x82178C08, 0x82178C98, 0, 0x82178CE0));
    d.modelPointDescriptor = game.Place(DescriptorBytes(0, 0x8217AE88, 0, 0));  // UpdateScreenProbeFader
    d.spriteTrioDescriptor = game.Place(DescriptorBytes(0x82180F08, 0x8217F7C8, 0, 0));
    const Handler handlers[] = {
        {particles::kArraysKind, 0x8217DC88},      // StartParticleArrayTasks
        {particles::kStripKind, 0x82179388},       // SpawnQuadStripEffect
        {particles::kModelPointKind, 0x8217AF58},  // SpawnModelPointEffect
        {particles::kPointPairKind, 0x82177E98},   // SpawnWordTask
        {particles::kTrioKind, Placeholder("SpawnSpriteTrio")},
    };
    for (const Handler& h : handlers) game.Put32(::game::render::kBindingHandlerTableAddress + 4u * h.kind, h.routine);

    const Descriptor descriptors[] = {
        {image::kParticleMasterDescriptor, 0, 0x8217A038, 0, 0},  // UpdateAttractorZone
        {image::kParticleArrayDescriptor, Placeholder("StartParticleArrays"), 0x8217CFD8,
         Placeholder("EndFreeParticleArrays"), 0x82179AA0},
        {image::kSprayEmitterDescriptor, 0x82179CF0, 0x82179EC0, 0x8217A010, 0x8217A034},
        {image::kParticlePoolDescriptor, 0x8217A298, 0x8217DAB0, 0x8217A540, 0x8217A4B0},
        {image::kScreenSpriteDescriptor, 0, 0x8217A700, 0, 0},  // UpdateFlareElement
        {image::kOrbitSpriteDescriptor, 0, 0x8217A9B0, 0, 0},
        {image::kRingChainDescriptor, 0, 0x8217B1D8, 0, 0},
        {image::kPointPairEmitterDescriptor, 0x82177DE8, 0, 0, 0},
        {image::kDripEmitterDescriptor, 0, 0x8217BA50, 0, 0},
        {image::kFlakeDescriptor, 0, 0x82178F28, 0, 0},
        {image::kGlowDescriptor, 0, 0x821790E0, 0, 0x82179148},
        {image::kStripManagerDescriptor, 0x8217877C, 0x8217BF28, 0x821787D0, 0},  // an empty start
        {image::kQuadStripDescriptor, 0x821789A8, 0x8217C9D8, 0x82178AF0, 0},
        {image::kStripHostDescriptor, 0, Placeholder("UpdatePulseTimer"), 0x82179378, 0},
        {image::kBoltDescriptor, 0x821785E0, 0x8217BD30, Placeholder("EndFreeSizedBlock"),
         Placeholder("UpdateArcFade")},
        {image::kShowerDescriptor, 0x82180788, 0x821810E8, 0x8217FA50, 0x8217FAE0},
    };
    for (const Descriptor& s : descriptors) {
        game.Put32(s.address + 0, s.start);
        game.Put32(s.address + 4, s.update);
        game.Put32(s.address + 8, s.end);
        game.Put32(s.address + 12, s.fourth);
    }
    for (const Constant& c : kConstants) PutFloatUnlessGiven(game, c.address, c.value);

    // The quad element template: four 64-byte vertices, white and opaque.
    game.PutBytes(::game::effects::kQuadElementTemplateAddress, QuadVertices());
    // The band field's path: seven points along z.
    const float path[::game::effects::kBandPathPoints][2] = {{0, -30}, {0, -10}, {0, 0},  {0, 10},
                                                             {5, 20},  {10, 25}, {20, 30}};
    for (uint32_t i = 0; i < ::game::effects::kBandPathPoints; ++i) {
        const uint32_t p = ::game::effects::kBandPathAddress + 16 * i;
        game.PutFloat(p, path[i][0]);
        game.PutFloat(p + 8, path[i][1]);
        game.PutFloat(p + 12, 1.0f);
    }

    SprayImageData spray;
    AddSprayTables(game, spray);
    game.Put32(particles::kParticleValuesAddress, particles::kParticleValuesMagic);
    game.Put32(particles::kParticleValuesAddress + 4, sizeof(ParticleImageData));
    game.Put32(particles::kParticleValuesAddress + 8, sizeof(SprayImageData));
    game.Put32(particles::kParticleValuesAddress + 12, image::kPointPairEmitterDescriptor);
    const auto put = [&](const auto& record, uint32_t at) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
        for (uint32_t k = 0; k < sizeof(record); k += 4) {
            uint32_t v;
            std::memcpy(&v, bytes + k, 4);
            game.Put32(at + k, v);
        }
    };
    const uint32_t first = particles::kParticleValuesAddress + particles::kParticleValuesHeader;
    put(d, first);
    put(spray, first + sizeof(ParticleImageData));

    game.Note(
        "image: the binding handler table's kinds 1 to 5 (the stage's effect sets: the particle arrays with their "
        "spray emitter and the fighters' puffs, a quad strip, the screen-probe fader, the point-pair emitter, the "
        "shower host), the particle task types' descriptors, their constants, the quad element template and the "
        "band field's path of seven points");
    game.Note(
        "image: the particle tasks' values without an address (a fixture block the headless world reads, "
        "ApplyParticleValues): the sprites' and strips' rates, the fader's light level, the showers' and rings' "
        "terms, the descriptors and tables of the types without an address in the fixture's own stretch, the word "
        "task's descriptor (the point-pair emitter's)");
    std::string sets = "the stage model's description: " + std::to_string(particles::StageEffectSets().size()) +
                       " effect sets (binding records) of kinds";
    for (const particles::StageEffectSet& s : particles::StageEffectSets()) sets += " " + std::to_string(s.kind);
    game.Note(sets + ", their points at the model's origin");
}

}  // namespace fixture
