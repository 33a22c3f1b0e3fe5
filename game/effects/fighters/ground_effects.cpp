// Ground effects: the attachment tip's ground contact, and the ring, the
// square and the bursts of a ground impact.
#include "game/effects/fighters/ground_effects.h"

#include <cmath>

#include "game/effects/effect_image.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/fighters/character_effects.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/sound/stage_ambience.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;
using framework::native::Vec4;

namespace {

namespace native = framework::native;
using image::kHalf;
using image::kOne;
using image::kZero;

// The tip's height below which it can touch kind-5 ground.
constexpr GuestAddress kTipHeightThreshold = image::kAt82008914;
// The ground-burst template and the impact bursts' template.
constexpr uint32_t kGroundBurstTemplate = 10;
constexpr uint32_t kImpactBurstTemplate = 2;
constexpr uint32_t kFramesBetweenContacts = 10;
constexpr int32_t kFirstAttachmentMatrix = 23;
constexpr int32_t kImpactBone = 2;
// The selectors whose attachment scrapes the ground.
constexpr int16_t kScrapingSelectors[4] = {11, 12, 17, 18};
// Surface kinds that never raise a contact.
constexpr uint32_t kNoContactKinds[3] = {12, 14, 15};

// Task flags and the labels in the unread argument place.
constexpr uint32_t kGroundBurstFlags = 0x85;
constexpr uint32_t kImpactBurstFlags = 0x83;
constexpr uint32_t kImpactMeshFlags = 0x89;
constexpr GuestAddress kImpactBurstLabels[2] = {image::kImpactBurstLabelA, image::kImpactBurstLabelB};

// The impact's strength: sqrt(weight x factor), the weight held to 30..170.
constexpr GuestAddress kStrengthFactor = image::kAt82000938;
constexpr int16_t kWeightFloor = 30;
constexpr int16_t kWeightCeiling = 170;

// The ring's terms.
constexpr GuestAddress kRingStartRadius = image::kAt82008914;
constexpr GuestAddress kFullTurn = image::kAt820007BC;  // radians
constexpr GuestAddress kRingVertexAlpha = image::kAt82000930;
constexpr GuestAddress kRingAlphaStep = image::kAt82000954;
constexpr int16_t kImpactRingStamp = 11;

// The square's terms.
constexpr GuestAddress kQuadGrey = image::kAt820040F4;
constexpr GuestAddress kQuadVertexAlpha = image::kAt82000934;
constexpr GuestAddress kQuadGrowth = image::kAt82003F84;
constexpr GuestAddress kQuadStartAlpha = image::kAt82004130;
constexpr GuestAddress kQuadAlphaStep = image::kAt82000958;
constexpr int16_t kImpactQuadStamp = 12;
constexpr uint32_t kQuadVertices = 4;

bool Frozen() { return framework::GetFieldAt32(flow::kSceneKindWordAddress) != 0; }

GuestPtr<TaskNode> PoolRoot() { return GuestPtr<TaskNode>(fight::ObjectControl()->poolTable[1]); }

void CopyTemplate(GuestAddress node, uint32_t index) {
    input::CopyIfPositive(node + framework::kTaskWorkOffset,
                          kEffectKindTemplatesAddress + sizeof(EffectKindTemplate) * index, sizeof(EffectKindTemplate));
}

uint32_t StageColourWord() {
    const uint32_t kind = static_cast<uint32_t>(flow::CurrentStage()->stageKind) & 0x1Fu;
    return Load32(kStageColourWordsAddress + 4u * kind);
}

// The draw header at the start of an impact mesh's work area.
void WriteDrawHeader(GuestAddress node, uint16_t vertices, uint8_t slot) {
    GuestPtr<EffectDrawRecord> d(node + kEffectDrawRecordOffset);
    d->word00 = 0;
    d->elementForm = 1;
    d->elementCount = vertices;
    d->byte0A = 1;
    d->meshFlag = 1;
    d->transform = 0;
    d->texture = fight::ObjectControl()->effectTextureSet;
    d->drawSlot = slot;
    constexpr uint8_t kBytes105[7] = {1, 0, 0, 0, 0, 1, 0};
    for (uint32_t i = 0; i < 7; ++i) Store8(node + 105 + i, kBytes105[i]);
    StoreFloat(node + 112, LoadFloat(kZero));
    StoreFloat(node + 116, LoadFloat(kZero));
    StoreFloat(node + 120, LoadFloat(kOne));
}

// The first request of a frame among the effects of one draw stamp raises
// the slot bit.
void RequestDraw(int16_t stampIndex, uint8_t slot) {
    const GuestAddress stamp = kEffectKindStampsAddress + 4u * static_cast<uint32_t>(static_cast<int32_t>(stampIndex));
    const uint32_t now = input::PadTime()->frameCounter;
    if (now > Load32(stamp)) {
        Store32(stamp, now);
        fight::SetSlotBit(slot);
    }
}

GuestPtr<EffectElement> VertexAt(GuestAddress vertices, uint32_t i) {
    return GuestPtr<EffectElement>(vertices + kImpactVertexBytes * i);
}

uint32_t RingVertexBytes(GuestPtr<ImpactRingTask> node) {
    return static_cast<uint32_t>(node->strips) * (static_cast<uint32_t>(node->segments) + 1u) * 2u * kImpactVertexBytes;
}

}  // namespace

// ---- attachment ground contact ------------------------------------------------------------

void SpawnGroundBurstTask(GuestPtr<Float4> point) {
    if (*GroundBurstCount() >= kGroundBurstLimit) return;
    GuestPtr<TaskNode> node = framework::SpawnTask(
        PoolRoot(), kGroundBurstFlags, 1, image::kGroundBurstLabel, GUEST_ADDRESS_OF(StartGroundBurst),
        GUEST_ADDRESS_OF(UpdateParticleBurst), GUEST_ADDRESS_OF(EndParticleBurst));
    if (!node) return;
    Store32(node.Address(), framework::kGenericTaskDescriptorAddress);
    *GroundBurstCount() = *GroundBurstCount() + 1;
    CopyTemplate(node.Address(), kGroundBurstTemplate);
    GuestPtr<EffectKindTask>(node.Address())->point = *point;
}
GUEST_ROUTINE_AT(0x82122BB8, SpawnGroundBurstTask);

void EmitFighterGroundEffect(GuestAddress fighterAddress) {
    GuestPtr<fight::FighterRecord> fighter(fighterAddress);
    const int32_t n = fighter->fighterIndex == 0 ? 0 : 1;
    const int16_t v = fighter->colourA;
    // Departure: a selector outside 0..31 takes entry 32 (the console compared signed
    // and read before both tables for a negative one).
    const uint32_t i = v >= 0 && v < kTipSelectors - 1 ? static_cast<uint32_t>(v) : kTipSelectors - 1;
    GuestStackFrame frame(64);
    GuestPtr<Float4> tip = frame.Alloc<Float4>();
    GuestPtr<Float4> origin = frame.Alloc<Float4>();
    GuestPtr<Float4> hit = frame.Alloc<Float4>();
    const GuestAddress m = FighterBankMatrix(fighter, kFirstAttachmentMatrix);
    framework::TransformPoint(tip, GuestPtr<framework::Matrix44>(m), AttachmentPointFor(0, i));
    GuestPtr<GroundEffectGlobals> g = GroundEffects();
    constexpr uint32_t kContactFlag = 187 - offsetof(fight::FighterRecord, byteVariables);
    if (fighter->byteVariables[kContactFlag] != 0) {
        const uint32_t now = input::PadTime()->frameCounter;
        if (static_cast<float>(tip->y) < LoadFloat(kTipHeightThreshold)) {
            const int32_t kind = CallRegistered<&fight::QueryGroundGrid>(tip);
            if (kind == 5 && now - g->kind5Frames[n] > kFramesBetweenContacts) {
                CallRegistered<&EmitFreeSlotParticles>(tip, int32_t{4});
                g->kind5Frames[n] = now;
            }
        }
        bool scraping = false;
        for (int16_t s : kScrapingSelectors) scraping = scraping || v == s;
        GuestPtr<fight::GroundGrid> grid = fight::StageGroundGrid();
        // Departure: a grid no stage has set up yet (a match's first round
        // before its stage loads) has no header: the tip cuts no face there
        // (the console read the cell walk's values near address 0).
        if (scraping && grid->header) {
            *origin = Float4{LoadFloat(m + 48), LoadFloat(m + 52), LoadFloat(m + 56), LoadFloat(kOne)};
            const int32_t column =
                CallRegistered<&fight::GetGroundCellIndex>(grid, static_cast<float>(g->previousTips[n].x));
            const int32_t face = CallRegistered<&fight::CastSegmentInCell>(
                grid, column, origin, tip, hit, GuestPtr<be<float>>(GuestAddress{0}), int32_t{0}, int32_t{15});
            if (face >= 1 && face < grid->header->faceCount) {
                const uint32_t kind = fight::GroundSurfaceKind(fight::GroundFaceWord(GuestPtr<fight::GroundFace>(
                    grid->faces.Address() + sizeof(fight::GroundFace) * static_cast<uint32_t>(face))));
                bool counts = true;
                for (uint32_t k : kNoContactKinds) counts = counts && kind != k;
                if (counts) {
                    if (now - g->contactFrames[n] > kFramesBetweenContacts) {
                        const int16_t sound = static_cast<int16_t>(Load16(kTipSoundsAddress + 2u * i));
                        CallRegistered<&sound::PlayPositionalSound>(fighterAddress, int32_t{sound}, int32_t{1},
                                                                    int32_t{0}, LoadFloat(kOne));
                    }
                    SpawnGroundBurstTask(hit);
                    g->contactFrames[n] = now;
                }
            }
        }
    }
    g->previousTips[n] = *tip;
}
GUEST_ROUTINE_AT(0x82122F18, EmitFighterGroundEffect);

// ---- ground impact ------------------------------------------------------------------------

void SpawnGroundImpactEffects(GuestPtr<fight::FighterRecord> fighter) {
    CallRegistered<&sound::PlaySimpleSound>(int32_t{6}, int32_t{1});
    int16_t weight = 0;
    if (GuestPtr<fight::FighterLinkRecord> link = fighter->link7C) weight = link->weight;
    weight = weight < kWeightFloor ? kWeightFloor : weight > kWeightCeiling ? kWeightCeiling : weight;
    const float d = std::sqrt(static_cast<float>(weight) * LoadFloat(kStrengthFactor));
    GuestStackFrame frame(16);
    GuestPtr<Float4> p = frame.Alloc<Float4>();
    const GuestAddress m = FighterBankMatrix(fighter, kImpactBone);
    *p = Float4{LoadFloat(m + 48), LoadFloat(m + 52), LoadFloat(m + 56), LoadFloat(kOne)};
    SpawnImpactRingTask(p, d);
    SpawnImpactQuadTask(p, d);
    const float e = d <= LoadFloat(kOne) ? d : std::sqrt(d - (d - LoadFloat(kOne)) * LoadFloat(kHalf));
    GuestPtr<EffectKindGlobals> kinds = EffectKinds();
    for (uint32_t b = 0; b < 2; ++b) {
        if (kinds->liveEffectTaskCount >= kLiveEffectTaskLimit) continue;
        GuestPtr<TaskNode> spawned = framework::SpawnTask(
            PoolRoot(), kImpactBurstFlags, 1, kImpactBurstLabels[b], GUEST_ADDRESS_OF(StartStageGroundBurst),
            GUEST_ADDRESS_OF(UpdateParticleBurst), GUEST_ADDRESS_OF(EndParticleBurst));
        if (!spawned) continue;
        Store32(spawned.Address(), framework::kGenericTaskDescriptorAddress);
        kinds->liveEffectTaskCount = kinds->liveEffectTaskCount + 1;
        CopyTemplate(spawned.Address(), kImpactBurstTemplate);
        GuestPtr<EffectKindTask> node(spawned.Address());
        node->speed = node->speed * e;
        node->point = *p;
        node->colour = StageColourWord();
        const int32_t count = ConvertToS32Saturating(static_cast<double>(static_cast<float>(node->count) * e));
        node->count = static_cast<int16_t>(count);
        if (b == 1) node->mode = 0;
    }
}
GUEST_ROUTINE_AT(0x821233A0, SpawnGroundImpactEffects);

// ---- the impact ring ----------------------------------------------------------------------

void SpawnImpactRingTask(GuestPtr<Float4> point, float strength) {
    GuestPtr<EffectKindGlobals> kinds = EffectKinds();
    if (kinds->liveEffectTaskCount >= kLiveEffectTaskLimit) return;
    GuestPtr<TaskNode> spawned = framework::SpawnTask(
        PoolRoot(), kImpactMeshFlags, 1, image::kImpactRingLabel, GUEST_ADDRESS_OF(StartImpactRing),
        GUEST_ADDRESS_OF(UpdateImpactRing), GUEST_ADDRESS_OF(EndImpactRing));
    if (!spawned) return;
    Store32(spawned.Address(), framework::kGenericTaskDescriptorAddress);
    kinds->liveEffectTaskCount = kinds->liveEffectTaskCount + 1;
    GuestPtr<ImpactRingTask> node(spawned.Address());
    node->counter = 0;
    node->centre = *point;
    node->rise = Float4{LoadFloat(kZero), LoadFloat(image::kRingRise) * std::sqrt(std::sqrt(strength)),
                        LoadFloat(kZero), LoadFloat(kZero)};
    node->riseChange = Float4{LoadFloat(kZero), LoadFloat(image::kRingRiseChange), LoadFloat(kZero), LoadFloat(kZero)};
    node->rimSpeed = LoadFloat(image::kRingRimSpeed);
    node->startRadius = strength * LoadFloat(kRingStartRadius);
    node->lifetime = kImpactRingLifetime;
    node->segments = kImpactRingSegments;
    node->byte101 = 0;
    node->strips = kImpactRingStrips;
}
GUEST_ROUTINE_AT(0x82123168, SpawnImpactRingTask);

void StartImpactRing(GuestPtr<ImpactRingTask> node) {
    const uint32_t segments = node->segments, strips = node->strips;
    const uint32_t perStrip = 2u * (segments + 1u);
    fight::PoolAlloc(EffectBlockPool(), RingVertexBytes(node), GuestPtr<be<uint32_t>>(node.Address() + 92));
    const GuestAddress vertices = node->draw.elements;
    if (vertices == 0) {
        // Departure: no vertex array: end without writing any (the console went on and
        // wrote the header and the mesh through address 0).
        node->hasVertices = 0;
        node->command = framework::kTaskCommandEnd;
        return;
    }
    WriteDrawHeader(node.Address(), static_cast<uint16_t>(perStrip * strips), kImpactRingDrawSlot);
    node->stampIndex = kImpactRingStamp;
    const float stepA = LoadFloat(kFullTurn) / static_cast<float>(segments);
    const float t = LoadFloat(image::kRingTextureRadius);
    const float stepT = t / static_cast<float>(strips);
    const uint32_t colour = StageColourWord();
    const Vec4 centre = native::Load(node->centre);
    for (uint32_t r = 0; r < strips; ++r) {
        for (uint32_t k = 0; k < 2u * segments; ++k) {
            GuestPtr<EffectElement> e = VertexAt(vertices, perStrip * r + k);
            framework::UnpackColour(GuestPtr<Float4>(e.Address() + offsetof(EffectElement, colour)), colour);
            e->colour.w = LoadFloat(kRingVertexAlpha);
            e->mark = k < 2 ? 1u : 0u;
            const float angle = static_cast<float>(k / 2) * stepA;
            const float c = framework::CosF(angle), s = framework::SinF(angle);
            Vec4 pos = centre;
            if (k % 2 == 0) {
                const float tr = t - static_cast<float>(r) * stepT;
                e->u = LoadFloat(kHalf) + tr * c;
                e->v = LoadFloat(kHalf) + tr * s;
                const float rad = r == 0 ? node->rimSpeed + node->startRadius : static_cast<float>(node->startRadius);
                pos.x = pos.x + rad * c;
                pos.z = pos.z + rad * s;
                if (r == 0) pos.y = pos.y + node->rise.y;
            } else {
                const float tr = t - static_cast<float>(r + 1) * stepT;
                e->u = LoadFloat(kHalf) + tr * c;
                e->v = LoadFloat(kHalf) + tr * s;
                pos.x = pos.x + node->startRadius * c;
                pos.z = pos.z + node->startRadius * s;
            }
            native::Store(e->position, pos);
        }
        // Close the strip: its first two vertices again at its end.
        for (uint32_t k = 0; k < 2; ++k) {
            GuestPtr<EffectElement> to = VertexAt(vertices, perStrip * r + 2u * segments + k);
            *to = *VertexAt(vertices, perStrip * r + k);
            to->mark = 0;
        }
    }
    node->hasVertices = 1;
}
GUEST_ROUTINE_AT(0x82121118, StartImpactRing);

namespace {

// A trail or rim vertex under the centre's height turns transparent at
// once; any other fades by the step.
void FadeRingVertex(GuestPtr<EffectElement> e, float centreY) {
    e->colour.w =
        static_cast<float>(e->position.y) < centreY ? LoadFloat(kZero) : e->colour.w - LoadFloat(kRingAlphaStep);
}

}  // namespace

void UpdateImpactRing(GuestPtr<ImpactRingTask> node) {
    if (node->hasVertices == 0) {
        node->command = framework::kTaskCommandEnd;
        return;
    }
    if (Frozen()) return;
    const int32_t count = node->counter + 1;
    node->counter = count;
    const uint32_t segments = node->segments, strips = node->strips;
    const uint32_t perStrip = 2u * (segments + 1u);
    const GuestAddress vertices = node->draw.elements;
    const float centreY = node->centre.y;
    // The trail: strip r follows strip r - 1 from frame r on.
    for (int32_t r = static_cast<int32_t>(strips) - 1; r >= 1; --r) {
        if (r > count) continue;
        for (uint32_t k = 0; k < perStrip; ++k) {
            GuestPtr<EffectElement> e = VertexAt(vertices, perStrip * static_cast<uint32_t>(r) + k);
            e->position = VertexAt(vertices, perStrip * static_cast<uint32_t>(r - 1) + k)->position;
            FadeRingVertex(e, centreY);
        }
    }
    // The rim: the inner edge takes the outer edge's place, the outer edge
    // flies on.
    for (uint32_t k = 1; k < perStrip; k += 2) {
        GuestPtr<EffectElement> e = VertexAt(vertices, k);
        e->position = VertexAt(vertices, k - 1)->position;
        FadeRingVertex(e, centreY);
    }
    const float stepA = LoadFloat(kFullTurn) / static_cast<float>(segments);
    const float speed = node->rimSpeed, rise = node->rise.y;
    for (uint32_t t = 0; t <= segments; ++t) {
        GuestPtr<EffectElement> e = VertexAt(vertices, 2u * t);
        const float angle = static_cast<float>(t) * stepA;
        e->position.x = e->position.x + framework::CosF(angle) * speed;
        e->position.y = e->position.y + rise;
        e->position.z = e->position.z + framework::SinF(angle) * speed;
        e->position.w = LoadFloat(kOne);
        FadeRingVertex(e, centreY);
    }
    const Vec4 r0 = native::Load(node->rise), dr = native::Load(node->riseChange);
    native::Store(node->rise, Vec4{r0.x + dr.x, r0.y + dr.y, r0.z + dr.z, r0.w + dr.w});
    if (node->lifetime < count) node->command = framework::kTaskCommandEnd;
    RequestDraw(node->stampIndex, node->draw.drawSlot);
}
GUEST_ROUTINE_AT(0x82121498, UpdateImpactRing);

void EndImpactRing(GuestPtr<ImpactRingTask> node) {
    if (node->draw.elements != 0)
        fight::PoolFree(EffectBlockPool(), RingVertexBytes(node), GuestPtr<be<uint32_t>>(node.Address() + 92));
    EffectKinds()->liveEffectTaskCount = EffectKinds()->liveEffectTaskCount - 1;
}
GUEST_ROUTINE_AT(0x82121798, EndImpactRing);

// ---- the impact square --------------------------------------------------------------------

void SpawnImpactQuadTask(GuestPtr<Float4> point, float size) {
    GuestPtr<EffectKindGlobals> kinds = EffectKinds();
    if (kinds->liveEffectTaskCount >= kLiveEffectTaskLimit) return;
    GuestPtr<TaskNode> spawned = framework::SpawnTask(
        PoolRoot(), kImpactMeshFlags, 1, image::kImpactQuadLabel, GUEST_ADDRESS_OF(StartImpactQuad),
        GUEST_ADDRESS_OF(UpdateImpactQuad), GUEST_ADDRESS_OF(EndImpactQuad));
    if (!spawned) return;
    Store32(spawned.Address(), framework::kGenericTaskDescriptorAddress);
    kinds->liveEffectTaskCount = kinds->liveEffectTaskCount + 1;
    GuestPtr<ImpactQuadTask> node(spawned.Address());
    node->counter = 0;
    node->centre = *point;
    node->size = size;
}
GUEST_ROUTINE_AT(0x821232C0, SpawnImpactQuadTask);

void StartImpactQuad(GuestPtr<ImpactQuadTask> node) {
    fight::PoolAlloc(EffectBlockPool(), kQuadVertices * kImpactVertexBytes,
                     GuestPtr<be<uint32_t>>(node.Address() + 92));
    const GuestAddress vertices = node->draw.elements;
    if (vertices == 0) {
        node->hasVertices = 0;
        return;
    }
    WriteDrawHeader(node.Address(), kQuadVertices, kImpactQuadDrawSlot);
    node->stampIndex = kImpactQuadStamp;
    node->growth = LoadFloat(kQuadGrowth);
    node->lifetime = kImpactQuadLifetime;
    node->hasVertices = 1;
    node->alpha = LoadFloat(kQuadStartAlpha);
    node->alphaStep = LoadFloat(kQuadAlphaStep);
    const Vec4 centre = native::Load(node->centre);
    const float size = node->size, grey = LoadFloat(kQuadGrey);
    for (uint32_t k = 0; k < kQuadVertices; ++k) {
        GuestPtr<EffectElement> e = VertexAt(vertices, k);
        const float u = static_cast<float>(k >> 1), v = static_cast<float>(k & 1);
        e->u = u;
        e->v = v;
        e->mark = k < 2 ? 1u : 0u;
        const Vec4 corner{(u - LoadFloat(kHalf)) * size, LoadFloat(kZero) * size, (v - LoadFloat(kHalf)) * size,
                          LoadFloat(kOne) * size};
        Vec4 pos{corner.x + centre.x, corner.y + centre.y, corner.z + centre.z, corner.w + centre.w};
        pos.w = LoadFloat(kOne);
        native::Store(e->position, pos);
        e->colour = Float4{grey, grey, grey, LoadFloat(kQuadVertexAlpha)};
    }
}
GUEST_ROUTINE_AT(0x82121810, StartImpactQuad);

void UpdateImpactQuad(GuestPtr<ImpactQuadTask> node) {
    if (node->hasVertices == 0) {
        node->command = framework::kTaskCommandEnd;
        return;
    }
    if (Frozen()) return;
    const float growth = node->growth, grey = LoadFloat(kQuadGrey), alpha = node->alpha;
    for (uint32_t k = 0; k < kQuadVertices; ++k) {
        GuestPtr<EffectElement> e = VertexAt(node->draw.elements, k);
        e->position.x = e->position.x + (k < 2 ? -growth : growth);
        e->position.z = e->position.z + (k % 2 == 0 ? -growth : growth);
        e->colour = Float4{grey, grey, grey, alpha};
    }
    node->alpha = alpha - node->alphaStep;
    RequestDraw(node->stampIndex, node->draw.drawSlot);
    const int32_t before = node->counter;
    node->counter = before + 1;
    if (node->lifetime < before) node->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE_AT(0x82121A38, UpdateImpactQuad);

void EndImpactQuad(GuestPtr<ImpactQuadTask> node) {
    if (node->draw.elements != 0)
        fight::PoolFree(EffectBlockPool(), static_cast<uint32_t>(node->draw.elementCount) * kImpactVertexBytes,
                        GuestPtr<be<uint32_t>>(node.Address() + 92));
    EffectKinds()->liveEffectTaskCount = EffectKinds()->liveEffectTaskCount - 1;
}
GUEST_ROUTINE_AT(0x82121BC0, EndImpactQuad);

}  // namespace game::effects
