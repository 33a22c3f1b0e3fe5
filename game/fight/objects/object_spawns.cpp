// The spawn groups, the object command handlers and the fighters' state
// objects: what spawns the fight's effect objects through the factories.
#include "game/fight/objects/object_spawns.h"

#include <array>
#include <initializer_list>

#include "game/doors/effects.h"
#include "game/fight/collision/collision_parts.h"
#include "game/fight/ground/ground.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_anchors.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/view_setup.h"
#include "game/render/view_records.h"
#include "zuk/log.h"

namespace game::fight {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr int32_t kSecondIndexDefault = 193;
constexpr int32_t kTimedKindCount = 16;

bool Recording() { return flow::GetGameState()->eventStreamMode == 1; }

GuestAddress PartBlockOf(GuestPtr<FighterRecord> f) { return f.Address() + offsetof(FighterRecord, partBlock); }

// The working vectors of one spawn group, on the guest stack.
struct GroupVectors {
    GuestStackFrame frame{64};
    GuestPtr<Float4> centre = frame.Alloc<Float4>();
    GuestPtr<Float4> second = frame.Alloc<Float4>();
    GuestPtr<Float4> direction = frame.Alloc<Float4>();
    GuestPtr<Float4> colour = frame.Alloc<Float4>();
    GroupVectors() {
        centre->w = 1.0f;
        second->w = 1.0f;
    }
    void Centroid(GuestPtr<FighterRecord> f, int32_t kind) {
        ComputePartCentroid(PartBlockOf(f), kind, centre, second);
    }
    // centre - second (forward) or second - centre, normalised.
    void Motion(bool forward) {
        if (forward) framework::Vec3Sub(direction, centre, second);
        else framework::Vec3Sub(direction, second, centre);
        CallRegistered<&effects::NormaliseOrRandomDirection>(direction);
    }
    void Random() {
        const float r = g_objectImageData.scatterR;
        const float x = framework::RandomFloatTaus() * r - 1.0f;
        const float y = framework::RandomFloatTaus() * r - 1.0f;
        const float z = framework::RandomFloatTaus() * r - 1.0f;
        direction->x = x;
        direction->y = y;
        direction->z = z;
    }
};

// Writes a group's colour on its first call.
void InitGroupColour(SpawnGroupParams& p, float a, float b, float c) {
    if (p.guard & 1u) return;
    p.colour = Float4{a, b, c, 1.0f};
    p.guard = static_cast<uint32_t>(p.guard) | 1u;
}

// Constant i of the image's object-group table.
float GroupConstant(int i) { return g_objectImageData.groupK[i]; }

void GroupObjects(GroupVectors& v, std::initializer_list<std::array<int32_t, 4>> objects) {
    for (const auto& o : objects)
        effects::ObjectFactoryA(o[0], o[1], 1.0f, o[2], o[3], v.direction.Address(), v.centre.Address(), 0, 0, 0);
}

void FinishGroup(GroupVectors& v, const Float4& colour, int32_t glowKind, int32_t number, GuestPtr<FighterRecord> f,
                 int32_t value) {
    *v.colour = colour;
    SpawnGlowObject(v.centre.Address(), v.colour.Address(), 16, glowKind, GuestPtr<FighterRecord>(), 0, 0);
    if (Recording()) effects::RecordSpawnEvent(number, f, value);
}

int32_t PresetVariant(GuestPtr<FighterRecord> f) { return f->word15BC >= 4 ? 1 : 0; }

}  // namespace

// ---- spawn groups ---------------------------------------------------------------------------------

void SpawnEffectGroupA(GuestPtr<FighterRecord> f, int32_t value) {
    SpawnGroupParams& p = ObjectControl()->groupA;
    InitGroupColour(p, GroupConstant(1), 1.0f, 1.0f);
    GroupVectors v;
    v.Centroid(f, value);
    v.Motion(true);
    GroupObjects(v, {{10, 3, -1, -1}, {37, 2, -1, 18}, {36, 3, -1, 18}, {4, 16, -1, -1}});
    FinishGroup(v, p.colour, 1, 3, f, value);
}
GUEST_ROUTINE_AT(0x8218D2D8, SpawnEffectGroupA);

void SpawnEffectGroupB(GuestPtr<FighterRecord> f, int32_t value) {
    PickCharacter19Variant(f, value);
    SpawnGroupParamsB& p = ObjectControl()->groupB;
    if (!(p.guard & 2u)) {
        p.colour = Float4{GroupConstant(3), 1.0f, 1.0f, 1.0f};
        p.guard = static_cast<uint32_t>(p.guard) | 2u;
    }
    if (!(p.guard & 4u)) {
        p.strong = Float4{GroupConstant(4), 1.0f, 1.0f, 1.0f};
        p.guard = static_cast<uint32_t>(p.guard) | 4u;
    }
    GroupVectors v;
    v.Centroid(f, value);
    v.Motion(true);
    const int32_t variant = PresetVariant(f);
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(),
                                                 static_cast<uint32_t>(variant));
    FinishGroup(v, variant ? p.strong : p.colour, 0, 0, f, value);
}
GUEST_ROUTINE_AT(0x8218CFC8, SpawnEffectGroupB);

void SpawnEffectGroupC(GuestPtr<FighterRecord> f, int32_t value) {
    SpawnGroupParams& p = ObjectControl()->groupC;
    InitGroupColour(p, GroupConstant(1), 1.0f, 1.0f);
    GroupVectors v;
    v.Centroid(f, value);
    v.Random();
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(), 3);
    FinishGroup(v, p.colour, 0, 6, f, value);
}
GUEST_ROUTINE_AT(0x8218D838, SpawnEffectGroupC);

void SpawnEffectGroupD(GuestPtr<FighterRecord> f, int32_t value) {
    SpawnGroupParams& p = ObjectControl()->groupD;
    InitGroupColour(p, GroupConstant(2), 1.0f, 1.0f);
    GroupVectors v;
    v.Centroid(f, value);
    v.Motion(false);
    GroupObjects(v, {{10, 3, -1, -1}, {37, 2, -1, 17}, {36, 3, -1, 17}, {4, 16, -1, -1}});
    FinishGroup(v, p.colour, 1, 2, f, value);
}
GUEST_ROUTINE_AT(0x8218D140, SpawnEffectGroupD);

void SpawnEffectGroupE(GuestPtr<FighterRecord> f, int32_t value) {
    SpawnGroupParams& p = ObjectControl()->groupE;
    if (!(p.guard & 1u)) {
        p.colour = Float4{0.0f, 0.0f, 1.0f, 1.0f};
        p.guard = static_cast<uint32_t>(p.guard) | 1u;
    }
    GroupVectors v;
    v.Centroid(f, 3);
    v.Random();
    GroupObjects(v, {{5, 1, -1, -1}, {6, 16, -1, -1}});
    FinishGroup(v, p.colour, 0, 4, f, value);
}
GUEST_ROUTINE_AT(0x8218D578, SpawnEffectGroupE);

void SpawnEffectGroupF(GuestPtr<FighterRecord> f, int32_t value) {
    SpawnGroupParams& p = ObjectControl()->groupF;
    InitGroupColour(p, GroupConstant(5), GroupConstant(6), GroupConstant(7));
    GroupVectors v;
    v.Centroid(f, 3);
    v.Random();
    GroupObjects(v, {{50, 1, -1, -1}, {51, 16, -1, -1}});
    FinishGroup(v, p.colour, 0, 5, f, value);
}
GUEST_ROUTINE_AT(0x8218D6D0, SpawnEffectGroupF);

void SpawnEffectGroupG(GuestPtr<FighterRecord> f, int32_t value) {
    SpawnGroupParams& p = ObjectControl()->groupG;
    InitGroupColour(p, GroupConstant(8), GroupConstant(6), GroupConstant(7));
    GroupVectors v;
    v.Centroid(f, value);
    v.Motion(false);
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(), 3);
    FinishGroup(v, p.colour, 0, 1, f, value);
}
GUEST_ROUTINE_AT(0x8218D470, SpawnEffectGroupG);

void SpawnEffectGroupH(GuestPtr<FighterRecord> f, int32_t value) {
    SpawnGroupParams& p = ObjectControl()->groupH;
    InitGroupColour(p, GroupConstant(3), 1.0f, 1.0f);
    GroupVectors v;
    // The bone's translation row in the fighter's current bone-matrix set.
    const GuestAddress set = f.Address() + offsetof(FighterRecord, boneSets) +
                             (static_cast<uint32_t>(static_cast<int32_t>(f->boneSetIndex)) << 14);
    const GuestAddress bone = set + 64u * static_cast<uint32_t>(value);
    v.centre->x = LoadFloat(bone + 48);
    v.centre->y = LoadFloat(bone + 52);
    v.centre->z = LoadFloat(bone + 56);
    v.Random();
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(), 0);
    FinishGroup(v, p.colour, 0, 7, f, value);
}
GUEST_ROUTINE_AT(0x8218CEA0, SpawnEffectGroupH);

void PickCharacter19Variant(GuestPtr<FighterRecord> f, int32_t value) {
    if (f->characterId != 19 || static_cast<int32_t>(Load32(kCharacter19VariantAddress)) != -1) return;
    const uint32_t u = static_cast<uint32_t>(value);
    if (u >= 16) return;
    int32_t variant;
    switch (u) {
        case 4:
        case 8:
        case 10:
            variant = 7;
            break;
        case 5:
        case 9:
        case 11:
            variant = 11;
            break;
        case 6:
        case 12:
        case 14:
            variant = 15;
            break;
        case 7:
        case 13:
        case 15:
            variant = 19;
            break;
        case 3:
            variant = (framework::TausNext() & 1u) ? 15 : 19;
            break;
        default:
            variant = (framework::TausNext() & 1u) ? 7 : 11;
            break;
    }
    Store32(kCharacter19VariantAddress, static_cast<uint32_t>(variant));
}
GUEST_ROUTINE(PickCharacter19Variant);

// ---- object command handlers -------------------------------------------------------------------

namespace {

// A negative time is the rest of the current motion.
float MotionTime(GuestPtr<FighterRecord> f, int32_t time) {
    if (time < 0) return GetFighterMotionFloat16(f) - GetFighterMotionFloat8(f);
    return static_cast<float>(time);
}

float AtLeastOneFrame(float t) { return t > 0.0f ? t : 1.0f; }

}  // namespace

void SetModeObjectRequest(GuestAddress, int32_t value) { ObjectStates()->modeObjectRequest = value; }
GUEST_ROUTINE_AT(0x8218C098, SetModeObjectRequest);

void SpawnGroundObject(GuestPtr<FighterRecord> f) {
    const GuestAddress body = f->boneMatrices;
    // Departure: a fighter without its body record has no place on the ground yet (the
    // console read the null page).
    if (body == 0) return;
    const float x = LoadFloat(body + 944), z = LoadFloat(body + 952);
    const float y = GetGroundPlane(x, z, GuestPtr<Float4>(), 0, 0);
    GuestStackFrame frame(16);
    auto position = frame.Alloc<Float4>();
    *position = Float4{x, y, z, 0.0f};
    effects::ObjectFactoryA(16, 64, 1.0f, -1, -1,
                            kObjectControlBlockAddress + offsetof(ObjectControlBlock, groundObjectDirection),
                            position.Address(), 0, 0, 0);
}
GUEST_ROUTINE(SpawnGroundObject);

GuestAddress SpawnSelectedObjectA(GuestPtr<FighterRecord> f, int32_t maskSelector, int32_t time, int32_t selector,
                                  int32_t secondIndex, uint32_t extraFlags) {
    const float t = AtLeastOneFrame(MotionTime(f, time));
    if (selector == 0) {
        if (secondIndex == kSecondIndexDefault) secondIndex = 124;
        return effects::ObjectFactoryB(24, 8, t, -1, secondIndex, 0, 0, f.Address(), maskSelector, extraFlags, 1.0f, 0);
    }
    if (selector == 1)
        return effects::ObjectFactoryB(23, 24, t, -1, secondIndex, 0, 0, f.Address(), maskSelector, extraFlags,
                                       g_objectImageData.selectedAScale, 0);
    return 0;
}
GUEST_ROUTINE(SpawnSelectedObjectA);

void SpawnSelectedObjectB(GuestPtr<FighterRecord> f, int32_t maskSelector, int32_t time, int32_t selector,
                          int32_t secondIndex, uint32_t extraFlags) {
    const float t = static_cast<float>(time);
    if (selector == 0) {
        if (secondIndex == kSecondIndexDefault) secondIndex = 128;
        effects::ObjectFactoryB(17, 1, t, -1, secondIndex, 0, 0, f.Address(), maskSelector, extraFlags, 1.0f, 0);
    } else if (selector == 1) {
        if (secondIndex == kSecondIndexDefault) secondIndex = 64;
        effects::ObjectFactoryB(18, 1, t, -1, secondIndex, 0, 0, f.Address(), maskSelector, extraFlags,
                                g_objectImageData.selectedBScale, 0);
    }
}
GUEST_ROUTINE(SpawnSelectedObjectB);

void SpawnObjectAtFighterPoint(GuestPtr<FighterRecord> f, int32_t objectIndex, int32_t pointId) {
    // Departure: only the three point-object types exist (the console indexed the table unchecked).
    if (objectIndex < 0 || objectIndex >= 3) {
        ZUK_LOG_WARN("game", "point object {} does not exist", objectIndex);
        return;
    }
    GuestStackFrame frame(16);
    auto position = frame.Alloc<Float4>();
    const GuestAddress found = effects::GetFighterPointCodePosition(position, pointId, f);
    if (pointId == 35 && found == 0) return;
    effects::ObjectFactoryA(g_objectImageData.pointObjectTypes[objectIndex], 1, 1.0f, -1, -1, 0,
                            pointId == 35 ? 0 : position.Address(), 0, f.Address(), 0);
}
GUEST_ROUTINE(SpawnObjectAtFighterPoint);

void SpawnHitSparks(GuestPtr<FighterRecord> target, int32_t attackerKind, int32_t targetKind) {
    PickCharacter19Variant(target, targetKind);
    GuestPtr<FighterRecord> attacker = target->opponent;
    GroupVectors v;
    v.Centroid(attacker, attackerKind);
    v.Motion(true);
    v.Centroid(target, targetKind);
    const uint32_t variant = static_cast<uint32_t>(PresetVariant(target));
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(), variant);
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(), variant);
    if (targetKind < 0 || targetKind > 13) return;
    v.Centroid(target, g_objectImageData.targetPartKinds[targetKind]);
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(), variant);
    CallRegistered<&effects::SpawnObjectAtPoint>(v.centre.Address(), v.direction.Address(), variant);
}
GUEST_ROUTINE(SpawnHitSparks);

void EndFighterObjectsAndReturn(GuestPtr<FighterRecord> f) {
    if (!f) return;
    EndObjectPoolTasks(f->fighterIndex + 2);
    StartFighterReturn(FighterTransitionEntry(f->fighterIndex), g_objectImageData.returnDuration, 1.0f);
}
GUEST_ROUTINE(EndFighterObjectsAndReturn);

GuestAddress SpawnTimedObject(GuestPtr<FighterRecord> f, int32_t maskSelector, int32_t time, int32_t kind,
                              int32_t secondIndex, float size, uint32_t extraFlags) {
    // Departure: only the 16 timed-object kinds have table entries (the console read
    // past the tables).
    if (kind < 0 || kind >= kTimedKindCount) {
        ZUK_LOG_WARN("game", "timed object kind {} does not exist", kind);
        return 0;
    }
    const ObjectImageData& d = g_objectImageData;
    const float t = AtLeastOneFrame(MotionTime(f, time));
    if (secondIndex == kSecondIndexDefault) secondIndex = d.timedIndexes[kind];
    int32_t count = ConvertToS32Saturating(static_cast<float>(static_cast<float>(d.timedCounts[kind]) * size));
    if (count < 4) count = 4;
    float scale = d.timedScales[kind];
    if (kind == 14 && f->appearanceSelector == 0) scale = d.kind14Scale;
    return effects::ObjectFactoryB(d.timedTypes[kind], count, t, -1, secondIndex, 0, 0, f.Address(), maskSelector,
                                   extraFlags, scale, 0);
}
GUEST_ROUTINE_AT(0x8218DBA0, SpawnTimedObject);

void StartIntensityFadeBurst(GuestPtr<FighterRecord> f) {
    const ObjectImageData& d = g_objectImageData;
    GuestPtr<TaskNode> root = PoolRoot(f ? f->fighterIndex + 7 : 6);
    GuestPtr<TaskNode> node = framework::SpawnTask(root, 0, -1, d.fadeName, 0, 0, 0);
    if (node) {
        node->descriptor = GuestPtr<framework::TaskDescriptor>(d.fadeDescriptor);
        GuestPtr<IntensityFade> w(node.Address() + framework::kTaskWorkOffset);
        w->start = render::CurrentViewRecord()->intensity;
        w->target = d.fadeTarget;
        w->t = 0.0f;
        w->step = d.fadeStep;
        w->delay = d.fadeDelay;
    }
    GuestStackFrame frame(16);
    auto position = frame.Alloc<Float4>();
    effects::GetFighterPointCodePosition(position, 0, f);
    effects::ObjectFactoryB(53, 8, d.burstDuration, -1, 8, 0, position.Address(), f.Address(), 0, 0, 1.0f, 0);
    effects::GetFighterPointCodePosition(position, 12, f);
    effects::ObjectFactoryB(54, 64, d.burstDuration, -1, 8, 0, position.Address(), f.Address(), 0, 0, 1.0f, 0);
}
GUEST_ROUTINE(StartIntensityFadeBurst);

void UpdateIntensityFade(GuestPtr<TaskNode> node) {
    IntensityFade& w = *GuestPtr<IntensityFade>(node.Address() + framework::kTaskWorkOffset);
    if (w.delay > 0.0f) {
        w.delay = w.delay - 1.0f;
        return;
    }
    const float t = w.t;
    render::SetIntensityAndAlpha(render::CurrentViewRecord(), (1.0f - t) * w.start + t * w.target);
    float next = t + w.step;
    if (next > 1.0f) next = 1.0f;
    w.t = next;
}
GUEST_ROUTINE(UpdateIntensityFade);

// ---- the fighters' state objects -------------------------------------------------------------------

namespace {

// Lets an object go: its link marks are cleared, the object itself runs on.
void ReleaseStateObject(be<uint32_t>& word) {
    const GuestAddress object = word;
    if (object == 0) return;
    Store32(object + 112, Load32(object + 112) & ~0x800u);
    if (GuestAddress linked = Load32(object + 120)) Store32(linked + 112, Load32(linked + 112) & ~0x10000u);
    word = 0;
}

bool Fires(float k, float moment) { return !(k > moment) && moment < k + 1.0f; }

}  // namespace

void UpdateFighterStateObjects(GuestPtr<FighterRecord> f) {
    const int32_t i = f->fighterIndex;
    const GuestAddress recordAddress =
        kObjectControlBlockAddress + offsetof(ObjectControlBlock, spawnRecords) + sizeof(FighterSpawnRecord) * i;
    FighterSpawnRecord& r = *GuestPtr<FighterSpawnRecord>(recordAddress);
    const uint32_t s = static_cast<uint16_t>(f->shortVariables[19]);
    if (r.state != s) {
        ReleaseStateObject(r.lasting);
        ReleaseStateObject(r.replaced);
        if (r.glow != 0) {
            FadeOutGlowObject(GuestPtr<GlowObject>(r.glow));
            r.glow = 0;
        }
        r.clock = 0.0f;
        r.state = s;
    }
    const ObjectImageData& d = g_objectImageData;
    const float k = r.clock;
    const GuestAddress lastingWord = recordAddress + offsetof(FighterSpawnRecord, lasting);
    const GuestAddress replacedWord = recordAddress + offsetof(FighterSpawnRecord, replaced);
    auto lasting = [&](int32_t second) {
        r.lasting = effects::ObjectFactoryB(23, 16, d.scatterR, -1, second, 0, 0, f.Address(), 7, 0x00100100,
                                            d.lastingScale, lastingWord);
    };
    auto replaced = [&](int32_t second, int32_t lane, bool release) {
        if (release) ReleaseStateObject(r.replaced);
        r.replaced = effects::ObjectFactoryB(48, 1, d.replacedDuration, -1, second, 0, 0, f.Address(), lane, 0x00180000,
                                             d.replacedScale, replacedWord);
    };
    auto colourLasting = [&](int32_t second) {
        const int32_t colour = f->colourB;
        // The colour table is read only inside its entries.
        if (colour < 0 || colour >= kColourSelectorCount) {
            ZUK_LOG_WARN("game", "state object colour {} is outside its table", colour);
            return;
        }
        r.lasting = effects::ObjectFactoryB(48, 1, d.replacedDuration, -1, second, 0, 0, f.Address(),
                                            d.colourSelectors[colour], 0x00180000, d.replacedScale, lastingWord);
    };
    auto anchoredGlow = [&](int32_t colourId) {
        SpawnAnchorObject(f, 21, 1, 0);
        GuestStackFrame frame(16);
        auto colour = frame.Alloc<Float4>();
        effects::ColourCodeToHsva(colour, colourId, {}, f);
        r.glow = SpawnGlowObject(0, colour.Address(), -5, 2, f, 0, recordAddress + offsetof(FighterSpawnRecord, glow))
                     .Address();
    };
    switch (s) {
        case 1:
            if (Fires(k, 0.0f)) lasting(120);
            break;
        case 2: {
            if (Fires(k, 0.0f)) lasting(72);
            const int32_t lanes[5] = {48, 12, 0, 40, 41};
            for (int j = 0; j < 5; ++j)
                if (Fires(k, d.t2[j])) replaced(72, lanes[j], true);
            break;
        }
        case 3:
            if (Fires(k, 0.0f)) lasting(56);
            if (Fires(k, d.scatterR)) replaced(56, 44, false);
            if (Fires(k, d.t32)) replaced(56, 43, true);
            break;
        case 4:
        case 5:
            if (Fires(k, 0.0f)) {
                if (f->characterId != 25) colourLasting(s == 4 ? 120 : 72);
                anchoredGlow(s == 4 ? 120 : 72);
            }
            break;
        case 6:
            if (Fires(k, 0.0f) && f->characterId != 25) colourLasting(56);
            break;
        default:
            break;
    }
    r.clock = r.clock + 1.0f;
}
GUEST_ROUTINE(UpdateFighterStateObjects);

}  // namespace game::fight
