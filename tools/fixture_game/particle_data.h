// The fixture game's stage particle effects, shared by the generator (which
// writes the stage model's description and the handler table into the data
// set), the headless world (which reads the particle tasks' host-side values
// back from the image) and the tests.
//
// The stage model carries an instance description (letters VMP, version 3)
// whose binding records are the stage's effect sets: a record's kind picks the
// spawner the image's binding handler table names, its bytes +4..+79 are the
// set's header (size factor, streak length, transform) and its node names are
// the set's points. No point names one of the stage model's nodes, so every
// point stands at the model's origin, on the floor between the fighters, but
// the following companion set's on the course's last stage, which names a
// node off the centre. The loader runs the
// handlers once per created stage model with the stage's model task as the
// parent, so the effects live as long as the stage.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_spray.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"
#include "tools/fixture_game/bytes.h"

namespace fixture::particles {

// The binding kinds the fixture's handler table fills (the others stay 0:
// a binding of such a kind runs nothing).
inline constexpr uint8_t kArraysKind = 1;      // the particle arrays, their spray emitter and the fighters' puffs
inline constexpr uint8_t kStripKind = 2;       // a quad strip under the strip manager (flashes, bolts, quads)
inline constexpr uint8_t kModelPointKind = 3;  // the screen-probe fader with its orbit and screen sprites
inline constexpr uint8_t kPointPairKind = 4;   // the point-pair emitter (drips, drops, splashes)
inline constexpr uint8_t kTrioKind = 5;        // the shower host and its showers
// The stage's ambient effects (ambient_files.cpp fills their handlers).
inline constexpr uint8_t kAmbientEmitterKind = 6;  // drifting particles around the camera, with their shadows
inline constexpr uint8_t kAmbientFieldKind = 7;    // drifting sprites in a box of the stage, with its gusts
inline constexpr uint8_t kStageWindKind = 8;       // the stage's wind restart and the low-height shading
inline constexpr uint8_t kSwarmKind = 9;           // the fight frame and its cloud of particles
inline constexpr uint8_t kCompanionKind = 10;      // the companion effects of one character
// The match's screen elements (text_element_files.cpp fills its handler).
inline constexpr uint8_t kDepthRangeKind = 11;  // the camera depth range (the fog's near and far)

// One effect set of the stage: its kind, its points, its header's size
// factor and streak length, the transform's axis scales and translation.
struct StageEffectSet {
    uint8_t kind;
    uint8_t points;
    uint8_t textures;
    float sizeFactor, streakLength;
    float scale[3];
    float translation[3];
    // The name of its first point's node (none: a name no node has, so the
    // point stays at the model's origin).
    const char* firstPointNode = nullptr;
};

inline const std::vector<StageEffectSet>& StageEffectSets() {
    static const std::vector<StageEffectSet> sets = {
        // The arrays: the zone's extent and the spray's rate from the scales,
        // the array's field from the translation.
        {kArraysKind, 2, 2, 0.5f, 2.0f, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        // Two strips: translation x is the strip's mode (0 bolts and a
        // burst, 1 also the flash fans); the strip's spacing and budget words
        // from +4 and +8. The first has three points to pick the flashes'
        // ends from (all at the origin: its bolts have no length); the
        // second only one, so it keeps its default start above and behind
        // the floor's centre and strikes from there down to the floor.
        {kStripKind, 3, 2, 0.5f, 1.0f, {0.05f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}},
        {kStripKind, 1, 2, 0.5f, 1.0f, {0.05f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}},
        // The model point: its first point is the probe's, each further
        // point a screen sprite; the streak length is the fade's seconds.
        {kModelPointKind, 3, 2, 0.0f, 0.5f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        // The point pairs: a drip emitter between points 0 and 1; the
        // translation x is its interval in seconds (a drop every fourteen
        // seconds or so: each lands as a splash, which stays with its emitter).
        {kPointPairKind, 2, 5, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {14.5f, 0.0f, 0.0f}},
        // The shower host: one shower per texture entry.
        {kTrioKind, 1, 2, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        // The ambient particles: one point, one texture.
        {kAmbientEmitterKind, 1, 1, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        // The ambient field: its box from points 0, 1 and 3 (all at the
        // origin, so the sprites start on one spot and the gusts spread them).
        {kAmbientFieldKind, 4, 1, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        // The wind: the size factor is its strength, the streak length its
        // rate, the third axis scale its direction.
        {kStageWindKind, 0, 0, 0.5f, 0.2f, {1.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 0.0f}},
        // The cloud: the size factor is its particles' size.
        {kSwarmKind, 1, 1, 0.25f, 0.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        // The companion effects: point 0 picks the follow or the fade task.
        {kCompanionKind, 1, 1, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        // The depth range: no points and no textures (its handler reads none).
        {kDepthRangeKind, 0, 0, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
    };
    return sets;
}

// The node off the stage's centre (model_meshes.cpp) that the following
// companion set's point names, and how far along x it stands.
inline constexpr const char* kCompanionNodeName = "companion";
inline constexpr float kCompanionNodeX = 3.0f;
// A second companion set whose point lies off the stage's centre, outside the
// follow bounds, so the companion effects start their follow task for it (the
// first set's, at the centre, starts the fade task). Only the course's last
// stage holds it (stage_files.cpp).
inline const StageEffectSet& FollowingCompanionSet() {
    static const StageEffectSet set = {kCompanionKind,    1, 1, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f},
                                       kCompanionNodeName};
    return set;
}

// The node above the floor's centre (model_meshes.cpp) that the first points
// of the particle arrays and of the point pairs name on the banded stage
// (stage_data.h), and its height: the arrays' particles start above their
// surface height there, and the drips form there and fall to the floor.
inline constexpr const char* kRaisedNodeName = "raised";
inline constexpr float kRaisedNodeY = 3.0f;

// The stage model's instance description: version 3, no nodes, materials or
// meshes, one binding record per effect set (no material names: the sets'
// texture words stay empty), its point names after the records, an empty
// item stream at the end.
// With `followingCompanion` the following companion set comes last; with
// `raisedPoints` the first points of the particle arrays and of the point
// pairs name the raised node.
inline Bytes StageEffectDescription(bool followingCompanion = false, bool raisedPoints = false) {
    namespace render = ::game::render;
    std::vector<StageEffectSet> sets = StageEffectSets();
    if (followingCompanion) sets.push_back(FollowingCompanionSet());
    if (raisedPoints)
        for (StageEffectSet& s : sets)
            if (s.kind == kArraysKind || s.kind == kPointPairKind) s.firstPointNode = kRaisedNodeName;
    constexpr uint32_t kHeader = sizeof(render::VmpBlock);
    const uint32_t records = kHeader;
    uint32_t names = records + render::kVmpBindingRecordSize * static_cast<uint32_t>(sets.size());
    Bytes b(names, 0);
    b[0] = 'V', b[1] = 'M', b[2] = 'P';
    SetBe32(b, offsetof(render::VmpBlock, version), 3);
    SetBe32(b, offsetof(render::VmpBlock, bindingCount), static_cast<uint32_t>(sets.size()));
    SetBe32(b, offsetof(render::VmpBlock, bindingRecords), records);
    for (size_t i = 0; i < sets.size(); ++i) {
        const StageEffectSet& s = sets[i];
        const uint32_t r = records + render::kVmpBindingRecordSize * static_cast<uint32_t>(i);
        b[r + 2] = s.points;
        b[r + 3] = s.kind;
        SetBeFloat(b, r + 4, s.sizeFactor);
        SetBeFloat(b, r + 8, s.streakLength);
        // The transform at +16: the scales on the diagonal, the translation
        // in the last row.
        for (uint32_t k = 0; k < 3; ++k) SetBeFloat(b, r + 16 + 20 * k, s.scale[k]);
        SetBeFloat(b, r + 16 + 60, 1.0f);
        for (uint32_t k = 0; k < 3; ++k) SetBeFloat(b, r + 64 + 4 * k, s.translation[k]);
        // The texture names: none of them names a texture of the stage's
        // package, so the slots stay empty; the count is the set's.
        const uint32_t materials = names;
        for (uint32_t t = 0; t < s.textures; ++t) {
            const std::string n = "fx" + std::to_string(i) + "t" + std::to_string(t);
            b.resize(names + render::kVmpNameSize, 0);
            std::memcpy(&b[names], n.data(), n.size());
            names += render::kVmpNameSize;
        }
        b[r + 1] = s.textures;
        SetBe32(b, r + 80, materials);
        SetBe32(b, r + 84, names);
        for (uint32_t p = 0; p < s.points; ++p) {
            const std::string n = p == 0 && s.firstPointNode != nullptr
                                      ? std::string(s.firstPointNode)
                                      : "fx" + std::to_string(i) + "p" + std::to_string(p);
            b.resize(names + render::kVmpNameSize, 0);
            std::memcpy(&b[names], n.data(), n.size());
            names += render::kVmpNameSize;
        }
    }
    b.resize((b.size() + 15) & ~size_t{15}, 0);
    SetBe32(b, offsetof(render::VmpBlock, itemStream), static_cast<uint32_t>(b.size()));
    return b;
}

// The particle tasks' host-side values (the image values without an
// address of their own) in a block of the fixture's own stretch: the letters
// 'PART', the byte counts of the two records, the word task's descriptor
// (the spawned objects' record's field, which that record's block leaves
// empty), then the records word by word.
inline constexpr uint32_t kParticleValuesAddress = 0x8266E000;
inline constexpr uint32_t kParticleValuesMagic = 0x50415254;  // "PART"
inline constexpr uint32_t kParticleValuesHeader = 16;
static_assert(sizeof(game::effects::ParticleImageData) % 4 == 0);
static_assert(sizeof(game::effects::SprayImageData) % 4 == 0);
static_assert(kParticleValuesHeader + sizeof(game::effects::ParticleImageData) +
                  sizeof(game::effects::SprayImageData) <=
              0x1000);

// Sets the particle tasks' host-side values from the image's block (after
// the spawned objects' values, whose record it completes); false
// (nothing set) when the image holds none or a block of other sizes.
inline bool ApplyParticleValues() {
    using game::effects::ParticleImageData;
    using game::effects::SprayImageData;
    if (guest::Load32(kParticleValuesAddress) != kParticleValuesMagic) return false;
    if (guest::Load32(kParticleValuesAddress + 4) != sizeof(ParticleImageData) ||
        guest::Load32(kParticleValuesAddress + 8) != sizeof(SprayImageData))
        return false;
    const auto copy = [](auto& record, uint32_t from) {
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (uint32_t at = 0; at < sizeof(record); at += 4) {
            const uint32_t v = guest::Load32(from + at);
            std::memcpy(bytes + at, &v, 4);
        }
    };
    const uint32_t first = kParticleValuesAddress + kParticleValuesHeader;
    copy(game::effects::g_particleImageData, first);
    copy(game::effects::g_sprayImageData, first + sizeof(ParticleImageData));
    game::effects::g_spawnedImageData.wordTaskDescriptor = guest::Load32(kParticleValuesAddress + 12);
    // The shared routines' two emission constants, from the image.
    game::effects::LoadSharedEmissionConstants();
    return true;
}

}  // namespace fixture::particles
