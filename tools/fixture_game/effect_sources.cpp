// Effect data of the fixture game that leads the fight's effects into more of
// their kinds.
//
// The particle sprays: the preset table the sprays' recipes index and the
// style table their sprites take. Only the preset of the segment sprays
// (number 6, which a move's segment-spray command asks for: sixteen sprays of
// two particles between two of the fighter's bones, aimed back along their
// travel) is whole; the others name no emission, so a recipe that asks for
// one spawns nothing, as before. Every style is the dust sprite's single frame
// in the dust sprite's draw slot, never flipped. Every number is ours.
#include "tools/fixture_game/effect_sources.h"

#include <cstddef>
#include <string>

#include "game/effects/particles/particle_spray.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/spawned_data.h"

namespace fixture {

namespace {

using ::game::effects::ChannelDescriptor;
using ::game::effects::SprayChannelBlock;
using ::game::effects::SprayEmission;
using ::game::effects::SprayPreset;
using ::game::effects::StyleRecord;

constexpr uint32_t kSegmentSprayPreset = 6;
constexpr uint32_t kPresetCount = kSegmentSprayPreset + 1;
constexpr uint32_t kStyleCount = 10;  // the segment sprays take style 9

void PutFloats(Bytes& b, size_t at, std::initializer_list<float> values) {
    for (float v : values) SetBeFloat(b, at, v), at += 4;
}

// The emission: particles start a little off the point, in a box of
// directions round the aim, slow, damped and drifting up.
Bytes Emission() {
    Bytes b(sizeof(SprayEmission), 0);
    PutFloats(b, offsetof(SprayEmission, radiusBase), {0.02f, 0.05f});
    PutFloats(b, offsetof(SprayEmission, spreadBox), {0.6f, 0.6f, 0.6f, 0.0f});
    PutFloats(b, offsetof(SprayEmission, spreadCentre), {0.3f, 0.3f, 0.3f, 0.0f});
    PutFloats(b, offsetof(SprayEmission, speedBase), {0.01f, 0.02f, 0.9f});
    PutFloats(b, offsetof(SprayEmission, drift), {0.0f, 0.002f, 0.0f, 0.0f});
    return b;
}

// The emission's modifier: the radius, spread, speed and drift as they are,
// a damping of 0.92 a frame.
Bytes Modifier() {
    Bytes b(6 * 4, 0);
    PutFloats(b, 0, {1.0f, 1.0f, 1.0f, 0.92f, 1.0f, 0.0f});
    return b;
}

// The channels: the life runs from 1 down to 0 over the particle's life, the
// sizes hold at 1, the alpha fades with the life, the colour holds; the
// emission channel holds at one particle a frame. Nothing wraps or bounces.
Bytes Channels() {
    Bytes b(sizeof(SprayChannelBlock), 0);
    const float channels[11][3] = {
        {1.0f, -1.0f, 0.0f},  // life
        {1.0f, 0.0f, 1.0f},   // size x
        {1.0f, 0.0f, 1.0f},   // size y
        {0.0f, 0.0f, 0.0f},   // the sprite's sixth parameter
        {0.0f, 0.0f, 0.0f},   // frame phase
        {1.0f, -1.0f, 0.0f},  // alpha
        {1.0f, 0.0f, 1.0f},   // red
        {1.0f, 0.0f, 1.0f},   // green
        {1.0f, 0.0f, 1.0f},   // blue
        {0.0f, 0.0f, 0.0f},   // spare
        {1.0f, 0.0f, 1.0f},   // emission
    };
    for (uint32_t k = 0; k < 11; ++k)
        PutFloats(b, sizeof(ChannelDescriptor) * k, {channels[k][0], channels[k][1], channels[k][2]});
    return b;
}

}  // namespace

void AddSprayTables(FixtureGame& game, ::game::effects::SprayImageData& spray) {
    const uint32_t emission = game.Place(Emission());
    const uint32_t modifier = game.Place(Modifier());
    const uint32_t channels = game.Place(Channels());

    Bytes presets(sizeof(SprayPreset) * kPresetCount, 0);
    const size_t p = sizeof(SprayPreset) * kSegmentSprayPreset;
    SetBe32(presets, p + offsetof(SprayPreset, emissionTemplate), emission);
    SetBe32(presets, p + offsetof(SprayPreset, emissionModifier), modifier);
    PutFloats(presets, p + offsetof(SprayPreset, rateFactor), {1.0f, 0.05f, 0.0f, 0.03f, 0.0f, 20.0f, 10.0f});
    SetBe32(presets, p + offsetof(SprayPreset, channelBlock), channels);
    SetBe32(presets, p + offsetof(SprayPreset, sprayFlags), 0);

    Bytes styles(sizeof(StyleRecord) * kStyleCount, 0);
    for (uint32_t k = 0; k < kStyleCount; ++k) {
        const size_t at = sizeof(StyleRecord) * k;
        SetBe32(styles, at + offsetof(StyleRecord, frames), spawned::kSpawnedValuesAddress + spawned::kFrameOffset);
        SetBe16(styles, at + offsetof(StyleRecord, drawSlot), spawned::kDustSprite);
        SetBe16(styles, at + offsetof(StyleRecord, variantCount), 1);
        SetBe16(styles, at + offsetof(StyleRecord, frameCount), 1);
    }

    spray.presetTable = game.Place(presets);
    spray.presetCount = kPresetCount;
    spray.styleTable = game.Place(styles);
    spray.styleCount = kStyleCount;
    spray.segmentMidFactor = 0.5f;
    game.Note(
        "image: the particle sprays' preset table (" + std::to_string(kPresetCount) +
        " presets, only the segment sprays' number 6 whole: its emission, modifier and channels) and style table (" +
        std::to_string(kStyleCount) + " styles, each the dust sprite's frame), placed in the fixture's own stretch");
}

}  // namespace fixture
