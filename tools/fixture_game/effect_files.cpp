// The effect and particle data of the fixture game: the burst templates the
// motion events' effect commands spawn from, the particle they start from,
// the surface kinds' factors, the constants the effect commands read, and the
// effect data file with the effects' sprites.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/effects/particles/particle_bursts.h"
#include "game/effects/stage/stage_effects.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/spawned_data.h"

namespace fixture {

namespace {

// Puts a float constant the image does not hold yet: another piece of the
// data set that gave the same constant keeps its value.
void PutFloatUnlessGiven(FixtureGame& game, uint32_t address, float v) {
    const Bytes& image = game.payload();
    if (address >= kImageBase && address - kImageBase + 4 <= image.size()) {
        uint32_t held = 0;
        std::memcpy(&held, image.data() + (address - kImageBase), 4);
        if (held != 0) return;
    }
    game.PutFloat(address, v);
}

}  // namespace

void AddFightEffects(FixtureGame& game) {
    namespace image = ::game::image;
    using namespace ::game::effects;
    game.PutBytes(kEffectKindTemplatesAddress, BurstTemplates());
    game.Put8(kTemplateRateByteAddress, kBurstTemplateRate);
    game.PutBytes(kDefaultParticleAddress, DefaultBurstParticle());
    for (const EffectKindTaskRoutines& k : kEffectKindTasks)
        game.PutBytes(kEffectKindDescriptorsAddress +
                          sizeof(::game::effects::EffectKindDescriptor) * static_cast<uint32_t>(k.kind),
                      EffectKindDescriptorBytes(k));
    for (int32_t k = 0; k < kSurfaceKinds; ++k) {
        game.PutFloat(kSurfaceSpeedFactorsAddress + 4 * k, kSurfaceSpeedFactor);
        game.PutFloat(kSurfaceSizeFactorsAddress + 4 * k, kSurfaceSizeFactor);
    }
    // The constants of the effect commands and the bursts, by role.
    PutFloatUnlessGiven(game, image::kOne, 1.0f);
    PutFloatUnlessGiven(game, image::kHalf, 0.5f);
    PutFloatUnlessGiven(game, image::kTwo, 2.0f);  // the heavy impact's first extra burst
    PutFloatUnlessGiven(game, image::kMinusOne, -1.0f);
    PutFloatUnlessGiven(game, image::kAt82000958, 0.01f);  // a percent as a factor
    PutFloatUnlessGiven(game, image::kAt82007D40, 1.0f);   // a hundred percent, where the percents above it start
    PutFloatUnlessGiven(game, image::kAt82000948, 1.0f);   // a fixture value: the kind-coloured bursts' particle value
    PutFloatUnlessGiven(game, image::kAt82003F4C, 1.0f);   // a fixture value: the oriented bursts' ring speed
    PutFloatUnlessGiven(game, image::kAt82000954, 0.01f);  // a fixture value: the script effects' shake per unit
    PutFloatUnlessGiven(game, image::kMode8SecondFactor, 0.5f);  // a fixture value: the impact's second extra burst
    // The screen probe's screen (the 1280 x 720 screen its point must land
    // on) and the share of its 8 x 8 test quad a visible sample counts for.
    PutFloatUnlessGiven(game, image::kScreenWidth, 1280.0f);
    PutFloatUnlessGiven(game, image::kScreenHeight, 720.0f);
    PutFloatUnlessGiven(game, image::kCountScale, 1.0f / 64.0f);
    // The spawned objects' type, style and colour tables and their routines'
    // constants: fixture values in the fixture's own stretch, read back into
    // the objects' host-side records before the game starts.
    game.PutBytes(spawned::kSpawnedValuesAddress, spawned::SpawnedValuesBlock());
    for (uint32_t k = 0; k < 4; ++k)
        game.PutFloat(::game::fight::kScatterShapeAddress + 4 * k, spawned::kScatterShapePoint[k]);
    const Bytes sprites = EffectTextureSet();
    PutOwnMember(game, kEffectDataArchive, 0, sprites, "the effect data file");

    game.Note(
        "image: the 13 burst templates (template 1 sparks, 5 dust, 7 flash, 8 impact, 9 impact ring, the "
        "others small white bursts), the default burst particle, the descriptors of the surface and flutter "
        "particle tasks (effect kinds 0 and 4), the 16 surface kinds' speed and size factors, the effect commands' "
        "percent and burst constants, the screen probe's screen (1280 x 720) and sample share (1/64); templates "
        "written for 60 frames a second");
    game.Note("archive " + std::to_string(kEffectDataArchive) + " member 0: the effect data file (" +
              std::to_string(sprites.size()) +
              " bytes): the effects' texture set of six 16x16 sprites (spark, dust, smoke, glow, ring, flash)");
    game.Note(
        "image: the spawned effect objects' values below the trails' (object types 1 sparks and 2 dust as "
        "sprites, 4 streaks, 10 impact discs, the strong hits' cores 19 (a glow) and 20 and 21 (flashes), the moves' "
        "12 ribbons, 36 rings and 37 ray bursts at a point and 24 ribbons, 23 streaks, 17 and 18 streak quads along "
        "a bone's lane, the ids between them empty; every bone lane's attachment point; a style for each of the six "
        "sprites; 22 colours, entry 0 white for the spawn recipes, "
        "20 and 21 the cores; the objects' and the spawn groups' glow constants; the "
        "discs' rims at 0.9 to 1.1 of the unit circle, swept from the scatter shape's point (1, 0, 0))");
    for (const FixtureEffect& e : FixtureEffects()) {
        std::string line = "effect for the motions: ";
        line += e.name;
        line += ": command ";
        line += std::to_string(e.command);
        line += ", words";
        for (uint16_t w : e.args) {
            char word[8];
            std::snprintf(word, sizeof word, " %04X", w);
            line += word;
        }
        game.Note(line);
    }
}

}  // namespace fixture
