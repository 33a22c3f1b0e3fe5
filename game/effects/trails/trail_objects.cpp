// The fighter trail objects: started and re-armed by the trail commands,
// grown toward their target length, faded out once their life is over, and
// detached by the release commands.
#include "game/effects/trails/trail_objects.h"

#include <algorithm>

#include "game/effects/effect_scratch.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_curves.h"
#include "game/effects/trails/trail_history.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trail_ribbons.h"
#include "game/effects/trails/trail_style.h"
#include "game/effects/trails/trails.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_spawns.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

inline constexpr uint32_t kTrailObjectFlags = 0x0380;
inline constexpr int32_t kTrailObjectPriority = 8;

// Departure: the slot's entry, or null (logged) for a slot outside 0..14: the console
// indexed the table with whatever the motion data gave.
GuestPtr<TrailSlotEntry> CheckedSlot(GuestPtr<fight::FighterRecord> fighter, int32_t slot, const char* what) {
    GuestPtr<TrailSlotEntry> entry = TrailSlotOf(fighter, slot);
    if (!entry && fighter) ZUK_LOG_WARN("game", "{}: trail slot {} does not exist", what, slot);
    return entry;
}

void ReleaseHeld(GuestPtr<TrailObject> t) {
    if (t->heldObjectA) fight::ClearObjectLinkFlags(t->heldObjectA.Address());
    if (t->heldObjectB) fight::ClearObjectLinkFlags(t->heldObjectB.Address());
    t->heldObjectA = GuestPtr<TaskNode>();
    t->heldObjectB = GuestPtr<TaskNode>();
}

void ClearSlotIfMine(GuestPtr<TrailObject> t, GuestPtr<TaskNode> node) {
    GuestPtr<TrailSlotEntry> entry = TrailSlotOf(t->fighter, t->slot);
    if (entry && entry->object.Address() == node.Address()) entry->object = GuestPtr<TaskNode>();
}

void StepToward(GuestPtr<TrailObject> t) {
    const int16_t n = t->pointCount, target = t->targetPoints;
    if (n < target) t->pointCount = static_cast<int16_t>(n + 1);
    else if (n > target) t->pointCount = static_cast<int16_t>(n - 1);
}

// Either start routine: keep the slot's object (ending its ribbon of the other
// kind) or create one, then give it a ribbon of the wanted kind.
GuestPtr<TaskNode> StartRibbonTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life, int32_t target,
                                    int32_t style, int32_t hueCode, int32_t flags, float scale, bool band,
                                    float width) {
    GuestPtr<TrailSlotEntry> entry = CheckedSlot(fighter, slot, band ? "band trail" : "edge trail");
    if (!entry) return {};
    GuestPtr<TaskNode> obj = entry->object;
    if (obj) {
        GuestPtr<TrailObject> t = TrailObjectOf(obj);
        GuestPtr<TaskNode> other = band ? t->edgeRibbon : t->bandRibbon;
        GuestPtr<TaskNode> same = band ? t->bandRibbon : t->edgeRibbon;
        if (other) {
            fight::MarkObjectDead(other);
            if (band) t->edgeRibbon = GuestPtr<TaskNode>();
            else t->bandRibbon = GuestPtr<TaskNode>();
        } else if (!same) {
            obj = GuestPtr<TaskNode>();  // no ribbon: the slot counts as empty
        }
    }
    if (obj) {
        ArmTrail(obj, life, target, style, hueCode, flags, scale);
    } else {
        obj = CreateTrailObject(fighter, slot, life, target, style, hueCode, flags, scale);
        if (!obj) return {};
    }
    GuestPtr<TrailObject> t = TrailObjectOf(obj);
    if (band ? t->bandRibbon : t->edgeRibbon) return band ? t->bandRibbon : t->edgeRibbon;
    return band ? CreateBandRibbon(obj, width) : CreateEdgeRibbon(obj);
}

// The ring-0 curve (and for an edge ribbon the tapered curve) of n samples
// from head index h; answers the number of curve points.
int32_t BuildCurve(GuestPtr<Float4> out, GuestPtr<TaskNode> history, int32_t h, int32_t n, uint32_t flags,
                   bool tapered) {
    GuestPtr<Float4> control(EffectScratch().Address() + offsetof(EffectScratchPage, trailControlPoints));
    if (tapered) GatherTaperedTrailPoints(control, history, h, n, flags);
    else GatherTrailPoints(control, history, h, n, 0, flags);
    if (flags & kTrailSmoothing) return EvaluateNaturalSpline(out, control, n, 6);
    return fight::SampleSplineCurve(out.Address(), control.Address(), n - 1, 8, 0);
}

}  // namespace

GuestAddress StartTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life, int32_t target,
                        int32_t mode, int32_t hueCode, int32_t flags, float scale) {
    const TrailImageData& d = g_trailImageData;
    slot = static_cast<int16_t>(slot);
    if (!CheckedSlot(fighter, slot, "trail")) return 0;
    int32_t m = static_cast<int16_t>(mode);
    if (slot == 1) {
        const int32_t colour = fighter->colourB;
        // A colour number past the gate table opens no gate.
        const int32_t gate = colour >= 0 && static_cast<uint32_t>(colour) < d.slotGateCount && d.slotGate != 0
                                 ? static_cast<int8_t>(Load8(d.slotGate + static_cast<uint32_t>(colour)))
                                 : 0;
        if (gate < 2) return 0;
    }
    if (m == 0 || m == -1) {
        flags |= kTrailFollowsState;
        if (slot == 4 || slot == 5) {
            flags |= kTrailFollowsState | kTrailSecondStyle;
            life = static_cast<int32_t>(static_cast<uint32_t>(life) | 0xFFFF8000u);
            m = 2;
        } else {
            m = 1;
        }
    } else if (m == -2) {
        m = 1;
    }
    if (m >= 8) {
        const int32_t code = TrailTimedType(fighter, slot);
        const int32_t n = life & 0x7FFF;
        int32_t hue = hueCode;
        if (static_cast<int16_t>(hueCode) == 193) {
            const int32_t k = m - 8;
            hue = k < 16 ? static_cast<int16_t>(fight::g_objectImageData.timedIndexes[k]) : hueCode;
        }
        fight::SpawnTimedObject(fighter, code, n == 0x7FFF ? -1 : n, m - 8, hue, 1.0f, 0);
        return 0;
    }
    GuestPtr<TaskNode> ribbon;
    switch (m) {
        case 1:
            ribbon = StartEdgeRibbonTrail(fighter, slot, life, target, 0, hueCode, flags, scale);
            break;
        case 2:
            ribbon = StartBandRibbonTrail(fighter, slot, life, target, 1, hueCode, flags, scale, d.bandWidthA);
            break;
        case 3:
            ribbon = StartBandRibbonTrail(fighter, slot, life, target, 1, hueCode, flags, scale, d.bandWidthB);
            break;
        case 6:
            ribbon = StartEdgeRibbonTrail(fighter, slot, life, target, 3, 193, flags,
                                          scale * g_spawnedImageData.polarScaleU);  // MidFactor
            break;
        default:
            ribbon = StartEdgeRibbonTrail(fighter, slot, life, target, 2, hueCode, flags, scale);
            break;
    }
    return ribbon.Address();
}
GUEST_ROUTINE(StartTrail);

GuestPtr<TaskNode> StartEdgeRibbonTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                        int32_t target, int32_t style, int32_t hueCode, int32_t flags, float scale) {
    return StartRibbonTrail(fighter, slot, life, target, style, hueCode, flags, scale, false, 0.0f);
}
GUEST_ROUTINE(StartEdgeRibbonTrail);

GuestPtr<TaskNode> StartBandRibbonTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                        int32_t target, int32_t style, int32_t hueCode, int32_t flags, float scale,
                                        float width) {
    return StartRibbonTrail(fighter, slot, life, target, style, hueCode, flags, scale, true, width);
}
GUEST_ROUTINE(StartBandRibbonTrail);

GuestPtr<TaskNode> CreateTrailObject(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life, int32_t target,
                                     int32_t style, int32_t hueCode, int32_t flags, float scale) {
    GuestPtr<TrailSlotEntry> entry = CheckedSlot(fighter, slot, "trail object");
    if (!entry) return {};
    GuestPtr<TaskNode> root = entry->history;
    if (!root) root = CreateTrailHistory(fighter, slot);
    if (!root) return {};
    GuestPtr<TaskNode> node =
        framework::SpawnTask(root, kTrailObjectFlags, kTrailObjectPriority, 0, GUEST_ADDRESS_OF(ResetObjectLink),
                             GUEST_ADDRESS_OF(UpdateTrailObject), GUEST_ADDRESS_OF(EndTrailObject));
    if (!node) return {};
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    node->command = framework::kTaskCommandEndWhenChildless;
    GuestPtr<TrailObject> t = TrailObjectOf(node);
    t->fighter = fighter;
    t->slot = static_cast<int16_t>(slot);
    t->lastTrailState = 0xFFFF;
    t->heldObjectA = GuestPtr<TaskNode>();
    t->heldObjectB = GuestPtr<TaskNode>();
    t->edgeRibbon = GuestPtr<TaskNode>();
    t->bandRibbon = GuestPtr<TaskNode>();
    ArmTrail(node, life, target, style, hueCode, flags, scale);
    t->headIndex = static_cast<int16_t>(GetTrailHistoryIndex(root));
    t->pointCount = 1;
    entry->object = node;
    return node;
}
GUEST_ROUTINE(CreateTrailObject);

void ArmTrail(GuestPtr<TaskNode> objectNode, int32_t life, int32_t target, int32_t style, int32_t hueCode,
              int32_t flags, float scale) {
    const TrailImageData& d = g_trailImageData;
    GuestPtr<TrailObject> t = TrailObjectOf(objectNode);
    GuestPtr<fight::FighterRecord> f = t->fighter;
    ReleaseHeld(t);
    t->spawnScale = scale;
    t->alphaScale = scale;
    t->slotPhase = 0u;
    t->intensity = 1.0f;
    const int32_t n = life & 0x7FFF;
    float frames = static_cast<float>(n);
    uint32_t trailFlags = static_cast<uint32_t>(flags);
    // Departure: a fighter without a current motion has no end frame to measure to: such
    // a life lasts one frame (the console read through the null slot).
    const bool hasMotion = f && f->currentSlot;
    if ((life & 0x8000) == 0) {
        if (n == 0x7FFF)
            frames = hasMotion ? fight::GetFighterMotionFloat16(f) - fight::GetFighterMotionFloat8(f) : 1.0f;
        t->fadeStep = d.fadeStep;
    } else {
        if (n == 0x7FFF && !hasMotion) {
            frames = 1.0f;
        } else if (n == 0x7FFF) {
            float at = fight::GetFighterActionValue(f);
            if (at >= 0.0f) at = at + (t->slot == 4 || t->slot == 5 ? 2.0f : 1.0f);
            else at = fight::GetFighterMotionFloat16(f);
            frames = at - fight::GetFighterMotionFloat8(f);
        }
        trailFlags |= kTrailFrozenAfterLife;
        t->fadeStep = d.fadeStepMotion;
    }
    if (!(frames > 0.0f)) frames = 1.0f;
    t->life = frames;
    t->flags = trailFlags;
    const int32_t wanted = static_cast<int16_t>(target);
    t->targetPoints = static_cast<int16_t>(wanted < 0 ? 10 : std::min(wanted, 14));
    RefreshTrailStyle(t, f, trailFlags, 1, style, hueCode);
}
GUEST_ROUTINE(ArmTrail);

void UpdateTrailObject(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    if (fight::IsObjectLinkDone(current) != 0) return;
    GuestPtr<TrailObject> t = TrailObjectOf(current);
    GuestPtr<fight::FighterRecord> f = t->fighter;
    const uint32_t flags = t->flags;
    RefreshTrailStyle(t, f, flags, 0, 0, 0);
    GuestPtr<TaskNode> history = current->parent;
    if ((flags & kTrailFrozenAfterLife) == 0) {
        t->headIndex = static_cast<int16_t>(GetTrailHistoryIndex(history));
        if (t->life > 0.0f) StepToward(t);
        else if (t->pointCount >= 1) t->pointCount = static_cast<int16_t>(std::max(t->pointCount - 2, 0));
    } else if (t->life > 0.0f) {
        t->headIndex = static_cast<int16_t>(GetTrailHistoryIndex(history));
        StepToward(t);
    }
    GuestPtr<StyleRecord> style(t->style);
    const int32_t n = t->pointCount;
    const uint32_t slotByte =
        static_cast<uint8_t>((style ? static_cast<uint32_t>(style->drawSlot) : 0u) + t->slotPhase);
    const float alpha = t->alphaScale * t->intensity;
    GuestPtr<Float4> colours(t.Address() + offsetof(TrailObject, colours));
    if (GuestPtr<TaskNode> edge = t->edgeRibbon) {
        GuestPtr<EffectScratchPage> s = EffectScratch();
        GuestPtr<Float4> curveA(s.Address() + offsetof(EffectScratchPage, trailCurveA));
        GuestPtr<Float4> curveB(s.Address() + offsetof(EffectScratchPage, trailCurveB));
        int32_t k = 0;
        if (n >= 3) {
            k = BuildCurve(curveA, history, t->headIndex, n, flags, false);
            BuildCurve(curveB, history, t->headIndex, n, flags, true);
            NormalizeArcLength(curveA, k);
        }
        FillEdgeRibbon(edge, curveA, curveB, k, colours, slotByte, alpha);
    }
    if (GuestPtr<TaskNode> band = t->bandRibbon) {
        const int32_t k =
            n >= 3 ? BuildCurve(GuestPtr<Float4>(GetBandCurve(band)), history, t->headIndex, n, flags, false) : 0;
        SetBandRibbonInput(band, k, colours, slotByte, alpha);
    }
    const uint32_t phase = t->slotPhase + 1u;
    t->slotPhase = style && phase >= static_cast<uint32_t>(style->frameCount) ? 0u : phase;
    t->life = t->life - fight::ObjectControl()->timeScale;
    if (t->life <= 0.0f) {
        ClearSlotIfMine(t, current);
        const float faded = t->intensity + t->fadeStep;
        if (t->pointCount < 1 || faded <= 0.0f) current->command = framework::kTaskCommandEnd;
        else t->intensity = faded;
        ReleaseHeld(t);
    }
}
GUEST_ROUTINE(UpdateTrailObject);

void EndTrailObject(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    GuestPtr<TrailObject> t = TrailObjectOf(current);
    ClearSlotIfMine(t, current);
    ReleaseHeld(t);
}
GUEST_ROUTINE(EndTrailObject);

void DetachTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot) {
    GuestPtr<TrailSlotEntry> entry = CheckedSlot(fighter, static_cast<int16_t>(slot), "detach");
    if (!entry || !entry->object) return;
    GuestPtr<TrailObject> t = TrailObjectOf(entry->object);
    entry->object = GuestPtr<TaskNode>();
    t->life = 0.0f;
    t->fadeStep = g_trailImageData.fadeStep;
}
GUEST_ROUTINE(DetachTrail);

void DetachAllTrails(GuestPtr<fight::FighterRecord> fighter) {
    for (int32_t s = 0; s < fight::kTrailSlotCount; ++s) DetachTrail(fighter, s);
}
GUEST_ROUTINE(DetachAllTrails);

}  // namespace game::effects
