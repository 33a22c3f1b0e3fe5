// Anchor objects (fighter points later objects attach to) and glow objects
// (short-lived coloured draw nodes that fade or decay).
#include "game/fight/objects/object_anchors.h"

#include <cstring>

#include "game/doors/effects.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "zuk/log.h"

namespace game::fight {

using framework::Scheduler;
using framework::TaskNode;

namespace {

constexpr uint16_t kObjectSpawnFlags = 0x0380;
constexpr uint8_t kGlowVisible = 0x40;
constexpr int32_t kGlowKindCount = 6;

GuestAddress WorkOf(GuestPtr<TaskNode> node) { return node.Address() + framework::kTaskWorkOffset; }

GuestPtr<render::LightEnvironment> DrawOwner() {
    return GuestPtr<render::LightEnvironment>(Load32(render::kLightEnvironmentPointerAddress));
}

GuestPtr<TaskNode> SpawnObjectTask(int32_t root, int32_t priority, uint32_t start, uint32_t update, uint32_t end) {
    GuestPtr<TaskNode> node = framework::SpawnTask(PoolRoot(root), kObjectSpawnFlags, priority, 0, start, update, end);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    return node;
}

float ViewGlowFactor() { return render::CurrentViewRecord()->intensity; }

}  // namespace

// ---- anchors ------------------------------------------------------------------------------------

GuestPtr<AnchorObject> SpawnAnchorObject(GuestPtr<FighterRecord> fighter, int32_t pointId, int32_t follow,
                                         GuestAddress offset) {
    GuestPtr<TaskNode> node = SpawnObjectTask(1, 1, GUEST_ADDRESS_OF(effects::ResetObjectLink),
                                              GUEST_ADDRESS_OF(UpdateAnchorObject), GUEST_ADDRESS_OF(EndAnchorObject));
    if (!node) return GuestPtr<AnchorObject>();
    GuestPtr<AnchorObject> a(WorkOf(node));
    a->node = node.Address();
    a->fighter = fighter;
    const ObjectImageData& d = g_objectImageData;
    const uint32_t id = static_cast<uint16_t>(pointId);
    const int32_t n = static_cast<int32_t>(id & 0xFFF), v = static_cast<int32_t>(id & 0xF000);
    int32_t point = n;
    GuestAddress extra = 0;
    if (n < 30) {
        point = n + 2;
        if (n >= 21 && v != 0) {
            const int32_t row = kVariantRowLength * fighter->colourB + fighter->itemKind + (n == 21 ? 0 : 12);
            // Departure: the variant index is read only inside the image's table (the
            // console indexed it unchecked).
            if (row >= 0 && static_cast<uint32_t>(row) < d.variantIndexCount && d.variantIndexTable != 0) {
                const int32_t e = static_cast<int16_t>(Load16(d.variantIndexTable + 2u * static_cast<uint32_t>(row)));
                extra = d.pointVariantTable + 32u * static_cast<uint32_t>(e);
            } else {
                ZUK_LOG_WARN("game", "anchor point variant row {} is outside its table", row);
            }
        }
    } else if (n <= 33) {
        point = static_cast<int32_t>(d.specialPoints[n - 30]);
    }
    effects::SetUpTrailSampler(a.Address() + 4, static_cast<uint32_t>(point), extra, 0);
    for (int i = 0; i < 3; ++i) a->offset[i] = offset ? LoadFloat(offset + 4u * i) : 0.0f;
    if (follow == 0) {
        UpdateAnchorPosition(a);
        a->follow = 0;
    } else {
        a->follow = 1;
    }
    a->childCount = 0;
    ObjectControl()->currentAnchor = a.Address();
    return a;
}
GUEST_ROUTINE(SpawnAnchorObject);

void UpdateAnchorPosition(GuestPtr<AnchorObject> a) {
    const GuestAddress routine = Load32(a.Address() + 36);
    const GuestAddress bones = a->fighter->boneMatrices.get();
    if (bones == 0) {
        // Departure: a fighter without bone matrices has no point to sample (the
        // console read the bone through the null page): the point is the
        // origin, so the anchor stands at its offset.
        for (int i = 0; i < 3; ++i) a->position[i] = a->offset[i].get();
        return;
    }
    CallGuest<void>(routine, a.Address() + 4, a.Address() + 60, 0u, 0u, bones);
    for (int i = 0; i < 3; ++i) a->position[i] = a->position[i] + a->offset[i];
}
GUEST_ROUTINE(UpdateAnchorPosition);

GuestAddress GetCurrentAnchor() { return ObjectControl()->currentAnchor; }
GUEST_ROUTINE(GetCurrentAnchor);

void ClearCurrentAnchor() { ObjectControl()->currentAnchor = 0; }
GUEST_ROUTINE(ClearCurrentAnchor);

GuestAddress CountAnchorChild() {
    const GuestAddress current = ObjectControl()->currentAnchor;
    if (current) {
        GuestPtr<AnchorObject> a(current);
        a->childCount = a->childCount + 1;
    }
    return current;
}
GUEST_ROUTINE(CountAnchorChild);

void UpdateAnchorObject(GuestPtr<TaskNode> node) {
    if (IsObjectLinkDone(node) != 0) return;
    GuestPtr<AnchorObject> a(WorkOf(node));
    if (a->follow != 0) UpdateAnchorPosition(a);
    if (a->childCount == 0 && ObjectControl()->currentAnchor != a.Address())
        Scheduler()->current->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(UpdateAnchorObject);

void EndAnchorObject(GuestPtr<TaskNode>) {
    if (ObjectControl()->currentAnchor == Scheduler()->currentWork) ClearCurrentAnchor();
}
GUEST_ROUTINE(EndAnchorObject);

// ---- glows ---------------------------------------------------------------------------------------

namespace {

uint32_t GlowLayerMask(int32_t kind, GuestPtr<FighterRecord> fighter) {
    if (kind == 5) return 0x80000007;
    // A kind-2 glow without a fighter takes fighter 0's layer.
    if (kind == 2) return fighter && fighter->fighterIndex == 1 ? 0x80000004 : 0x80000002;
    return 0x80000006;
}

}  // namespace

namespace {

// Departure: only kinds 0..5 and the decay table's entries exist: anything else makes
// no glow (the console indexed both tables unchecked).
bool GlowArgumentsValid(int32_t kind, int32_t duration) {
    if (kind < 0 || kind >= kGlowKindCount) {
        ZUK_LOG_WARN("game", "glow kind {} does not exist", kind);
        return false;
    }
    if (duration < 0 && -static_cast<int64_t>(duration) - 1 >= kDecayEntryCount) {
        ZUK_LOG_WARN("game", "glow decay entry {} does not exist", -static_cast<int64_t>(duration) - 1);
        return false;
    }
    return true;
}

}  // namespace

GuestPtr<GlowObject> SpawnGlowObject(GuestAddress position, GuestAddress params, int32_t duration, int32_t kind,
                                     GuestPtr<FighterRecord> fighter, int32_t tracked, GuestAddress backRef) {
    const ObjectImageData& d = g_objectImageData;
    if (!GlowArgumentsValid(kind, duration)) return GuestPtr<GlowObject>();
    GuestAddress anchor = 0;
    if (kind != 5 && position == 0) {
        anchor = CountAnchorChild();
        if (anchor == 0) return GuestPtr<GlowObject>();
        position = anchor + offsetof(AnchorObject, position);
    }
    int32_t root = kind <= 2 ? 1 : 6;
    if (fighter) root = fighter->fighterIndex + (kind <= 2 ? 2 : 7);
    GuestPtr<TaskNode> node =
        SpawnObjectTask(root, 2, 0, GUEST_ADDRESS_OF(UpdateGlowObject), GUEST_ADDRESS_OF(EndGlowObject));
    if (!node) {
        // Departure: the count raised on the anchor is taken back: the console left it
        // raised, so the anchor never ended until its pool did.
        if (anchor) GuestPtr<AnchorObject>(anchor)->childCount = GuestPtr<AnchorObject>(anchor)->childCount - 1;
        return GuestPtr<GlowObject>();
    }
    GuestPtr<GlowObject> g(WorkOf(node));
    GlowObject& w = *g;
    w.kind = kind;
    w.kindWord = d.glowKindWords[kind];
    w.duration = duration;
    w.frameCounter = 0;
    if (duration >= 0) {
        w.remaining = static_cast<float>(duration);
        w.total = static_cast<float>(duration);
    } else {
        w.level = 1.0f;
        w.factor = d.decayFactors[-duration - 1];
    }
    w.anchor = anchor;
    w.node = node.Address();
    w.backReference = backRef;
    w.tracked = tracked;
    w.fighter = fighter;
    for (int i = 0; i < 4; ++i) {
        const float p = LoadFloat(params + 4u * i);
        w.params[i] = p;
        w.baseParams[i] = p;
    }
    w.baseSize = d.glowSize;
    w.byte48 = 1;
    w.short4A = 1;
    const uint32_t mask = GlowLayerMask(kind, fighter);
    if (kind == 5) {
        w.size = d.glowSize;
        w.drawFlags = static_cast<uint8_t>(w.drawFlags | kGlowVisible);
        w.drawKind = 5;
        w.sortKey = static_cast<uint8_t>(d.sortKeyA);
        w.intensity = 1.0f;
    } else {
        int32_t v = 2;
        if (kind == 4) {
            GuestPtr<ObjectStateWords> words = ObjectStates();
            v = words->glowKind4Count & 1;
            words->glowKind4Count = words->glowKind4Count + 1;
        }
        w.size = kind == 4 ? 0.0f : kind == 3 ? d.kind3Size : d.glowSize;
        w.variant = v;
        w.variantKey = static_cast<uint8_t>(255 - v);
        w.drawKind = 8;
        w.byte49 = 2;
        w.sortKey = static_cast<uint8_t>(d.sortKeyB);
        w.word5C = kind == 3 ? 0 : 2;
        for (int i = 0; i < 3; ++i) w.position[i] = LoadFloat(position + 4u * i);
        w.float80 = 1.0f;
        w.drawFlags = static_cast<uint8_t>(w.drawFlags | kGlowVisible);
    }
    w.registration = render::LinkLightToSets(DrawOwner(), GuestPtr<render::LightRecord>(g.Address()), mask);
    w.layerMask = mask;
    if (kind >= 3) w.drawFlags = static_cast<uint8_t>(w.drawFlags & ~kGlowVisible);
    if (flow::GetGameState()->short0A != 0 && frontend::GetFrontEndObject() != 0)
        CallRegistered<&effects::SpawnTrackedObjectSprite>(node);
    return g;
}
GUEST_ROUTINE(SpawnGlowObject);

void UpdateGlowObject(GuestPtr<TaskNode> node) {
    if (IsObjectLinkDone(node) != 0) return;
    GuestPtr<GlowObject> g(WorkOf(node));
    GlowObject& w = *g;
    const ObjectImageData& d = g_objectImageData;
    if (w.registration != 0) {
        Scheduler()->current->command = framework::kTaskCommandEnd;
        return;
    }
    const int32_t kind = w.kind;
    if (kind >= 3 && w.fighter) {
        const GuestAddress shown = w.fighter->mainDisplayTask.Address();
        if (shown != 0 && Load8(shown + 103) != 0) w.drawFlags = static_cast<uint8_t>(w.drawFlags | kGlowVisible);
        else w.drawFlags = static_cast<uint8_t>(w.drawFlags & ~kGlowVisible);
    }
    if (w.anchor != 0) {
        GuestPtr<AnchorObject> a(w.anchor);
        if (a->follow != 0)
            for (int i = 0; i < 3; ++i) w.position[i] = a->position[i];
    }
    if (kind == 5) {
        const float r = framework::RandomFloatTaus();
        w.params[0] = framework::WrapFloat(w.params[0] + d.kind5C / (d.kind5A * (1.0f + r) * d.kind5B), d.kind5C);
    }
    if (kind == 1 || kind == 4) {
        const int32_t bit = kind == 1 ? 2 : 4;
        if (w.frameCounter & bit) {
            w.params[1] = 0.0f;
            w.params[2] = w.baseParams[2] * d.blinkScale;
        } else {
            w.params[1] = w.baseParams[1];
            w.params[2] = w.baseParams[2];
        }
        w.frameCounter = w.frameCounter + 1;
    }
    const bool timed = w.duration >= 0;
    const float f = timed ? w.remaining / w.total : static_cast<float>(w.level);
    w.intensity = f * ViewGlowFactor();
    if (kind <= 2 || kind == 5) {
        const float layer0 = DrawOwner()->factorB[0];
        w.size = layer0 > d.layerThreshold ? f * d.glowSize : 0.0f;
    }
    if (timed) {
        const float next = w.remaining - ObjectControl()->timeScale;
        w.remaining = next;
        if (next > 0.0f) return;
    } else {
        const float next = w.level * w.factor;
        if (next > d.decayThreshold) {
            w.level = next;
            return;
        }
    }
    Scheduler()->current->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(UpdateGlowObject);

void EndGlowObject(GuestPtr<TaskNode> node) {
    GuestPtr<GlowObject> g(WorkOf(node));
    GlowObject& w = *g;
    if (w.anchor != 0) {
        GuestPtr<AnchorObject> a(w.anchor);
        a->childCount = a->childCount - 1;
    }
    if (w.tracked != 0 && w.fighter) {
        be<uint32_t>& entry = ObjectControl()->trackedGlows[w.fighter->fighterIndex];
        if (entry == g.Address()) entry = 0;
    }
    if (w.registration == 0)
        render::UnlinkLightFromSets(DrawOwner(), GuestPtr<render::LightRecord>(g.Address()), w.layerMask,
                                    GuestPtr<render::LightLink>());
    if (w.kind == 4) ObjectStates()->glowKind4Count = ObjectStates()->glowKind4Count - 1;
    if (w.backReference != 0 && Load32(w.backReference) == g.Address()) Store32(w.backReference, 0);
}
GUEST_ROUTINE(EndGlowObject);

void ClearTrackedGlows() {
    ObjectControl()->trackedGlows[0] = 0;
    ObjectControl()->trackedGlows[1] = 0;
}
GUEST_ROUTINE(ClearTrackedGlows);

void FadeOutGlowObject(GuestPtr<GlowObject> glow) {
    GlowObject& w = *glow;
    if (w.duration >= 0) {
        w.level = w.remaining / w.total;
        w.duration = -1;
    }
    w.factor = 0.0f;
}
GUEST_ROUTINE(FadeOutGlowObject);

void SpawnTrackedGlow(GuestPtr<FighterRecord> fighter, int32_t pointId, int32_t colourId, int32_t duration,
                      int32_t kind) {
    pointId = static_cast<int16_t>(pointId);
    colourId = static_cast<int16_t>(colourId);
    duration = static_cast<int16_t>(duration);
    kind = static_cast<int16_t>(kind);
    if (!GlowArgumentsValid(kind, duration)) return;
    GuestStackFrame frame(32);
    auto colour = frame.Alloc<Float4>();
    auto position = frame.Alloc<Float4>();
    effects::ColourCodeToHsva(colour, colourId, {}, fighter);
    const GuestAddress found = effects::GetFighterPointCodePosition(position, pointId, fighter);
    if (pointId == 35 && found == 0) return;
    GuestPtr<GlowObject> glow =
        SpawnGlowObject(pointId == 35 ? 0 : position.Address(), colour.Address(), duration, kind, fighter, 1, 0);
    be<uint32_t>& entry = ObjectControl()->trackedGlows[fighter->fighterIndex];
    if (entry != 0) FadeOutGlowObject(GuestPtr<GlowObject>(entry));
    entry = glow.Address();
}
GUEST_ROUTINE(SpawnTrackedGlow);

}  // namespace game::fight
