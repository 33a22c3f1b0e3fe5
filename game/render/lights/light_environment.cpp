// The light environment: set-up, the link pool, linking lights into sets and
// unlinking them, light records and the per-set parameters.
#include "game/render/lights/light_environment.h"

#include <cmath>
#include <cstring>

#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/lights/light_animation.h"
#include "game/render/lights/light_records.h"
#include "game/framework/task.h"

namespace game::render {

namespace {

// The sets a selector names, as a bit mask over 0..15; an index of 16 or more
// names none.
uint32_t SelectorSets(uint32_t selector) {
    if (selector & kLightSetMaskForm) return selector & 0xFFFF;
    return selector < kLightSetCount ? (1u << selector) : 0u;
}

uint32_t LowestBit(uint32_t mask) { return static_cast<uint32_t>(__builtin_ctz(mask)); }

}  // namespace

void PlaceLightEnvironment() {
    Store32(kLightEnvironmentPointerAddress, kLightEnvironmentAddress);
    Store32(kDrawLightEnvironmentPointerAddress, kLightEnvironmentAddress);
    GuestPtr<framework::TaskDescriptor> descriptor(kLightAnimationDescriptorAddress);
    descriptor->start = GUEST_ADDRESS_OF(LightAnimationStart);
    descriptor->update = GUEST_ADDRESS_OF(LightAnimationUpdate);
    descriptor->end = GUEST_ADDRESS_OF(LightAnimationEnd);
    descriptor->hook = 0;
    // The task name is not kept by the task system; its text is image data
    // no description gives, so the name stays empty.
    Store8(kLightAnimationNameAddress, 0);
}

uint32_t MaskToBitIndex(uint32_t selector) {
    if (!(selector & kLightSetMaskForm)) return selector;
    uint32_t m = selector & 0xFFFF;
    // An empty mask answers set 0.
    return m == 0 ? 0 : LowestBit(m);
}
GUEST_ROUTINE_AT(0x821FA860, MaskToBitIndex);

void ClearLightRecord(GuestPtr<LightRecord> light) {
    std::memset(HostPtr(light.Address()), 0, sizeof(LightRecord));
    light->slotWeight = 1.0f;
    light->mainWeight = 1.0f;
    light->typeWord60 = 0;  // 0.0
    light->typeFloat64 = 1.0f;
    light->typeFloat68 = 1.0f;
    light->typeFloat6C = 1.0f;
    light->direction = framework::Float4{0.0f, -1.0f, 0.0f, 0.0f};
}
GUEST_ROUTINE_AT(0x821F9870, ClearLightRecord);

void CopyLightName(GuestPtr<LightRecord> light, GuestAddress name) {
    uint32_t k = 0;
    for (; k < 8; ++k) {
        char c = static_cast<char>(Load8(name + k));
        if (c == 0) break;
        light->name[k] = c;
    }
    light->name[k] = 0;
}
GUEST_ROUTINE_AT(0x821F98E8, CopyLightName);

void SetupPairedLight(GuestPtr<LightRecord> light, GuestPtr<LightRecord> partner, uint32_t, uint32_t, uint32_t,
                      uint32_t level, float pitch, float yaw, float scale) {
    LightRecord& l = *light;
    l.intensityScale = scale;
    l.level = level;
    l.keyLevel = static_cast<uint8_t>(255 - level);
    l.directionMode = 0;
    l.typeWord60 = partner.Address();
    l.pitch = FractionalTurn(pitch);
    l.yaw = FractionalTurn(yaw);
    if (l.type < 4) l.keyLow = 0x80;
    l.flags |= kLightEnabled;
}
GUEST_ROUTINE(SetupPairedLight);

void SetupLightPair(GuestPtr<LightRecord> first, GuestPtr<LightRecord> second, float pitch, float yaw, float scale,
                    float strength) {
    first->type = 9;
    first->lightClass = LightTypeClass(9);
    SetupPairedLight(first, second, 0, 0, 0, 0, pitch, yaw, scale);
    first->typeFloat64 = strength;
    second->lightClass = LightTypeClass(10);
    second->type = 10;
    SetupPairedLight(second, first, 0, 0, 0, 1, pitch, yaw, scale);
}
GUEST_ROUTINE_AT(0x821F9CF8, SetupLightPair);

namespace {

void SetFactor(be<float> (&field)[16], uint32_t selector, float value) {
    for (uint32_t m = SelectorSets(selector); m != 0; m &= m - 1) field[LowestBit(m)] = value;
}

}  // namespace

void SetFloatSlots140(GuestPtr<LightEnvironment> env, uint32_t selector, float value) {
    SetFactor(env->factorB, selector, value);
}
GUEST_ROUTINE(SetFloatSlots140);

void SetFloatSlots268(GuestPtr<LightEnvironment> env, uint32_t selector, float value) {
    SetFactor(env->factorC, selector, value);
}
GUEST_ROUTINE_AT(0x821FA8E8, SetFloatSlots268);

void MarkLightSets(GuestPtr<LightEnvironment> env, uint32_t selector) {
    if (selector > kLightSetMaskForm) {
        env->markedSets = env->markedSets | (selector & 0xFFFF);
    } else if (!(selector & 32)) {
        env->markedSets = env->markedSets | (1u << (selector & 31));
    }
}
GUEST_ROUTINE(MarkLightSets);

void RequestLightSetUpdate(GuestPtr<LightEnvironment> env, GuestPtr<framework::Float4> position, uint32_t selector) {
    GuestAddress p = position ? position.Address() : kDefaultLightReferenceAddress;
    // Departure: sets 16 and up have no reference position or request bit: an index of
    // 16 or more changes nothing (the console wrote past the sixteen
    // references into the fields behind them).
    uint32_t m = SelectorSets(selector);
    LightEnvironment& e = *env;
    for (; m != 0; m &= m - 1) {
        uint32_t i = LowestBit(m);
        framework::Float4& r = e.references[i];
        if (static_cast<float>(r.w) <= 0.0f) {
            r.x = static_cast<float>(r.x) + LoadFloat(p);
            r.y = static_cast<float>(r.y) + LoadFloat(p + 4);
            r.z = static_cast<float>(r.z) + LoadFloat(p + 8);
            r.w = 1.0f;
        }
        e.requestedSets = e.requestedSets | (1u << i);
    }
}
GUEST_ROUTINE(RequestLightSetUpdate);

void AddToLightSetGlare(GuestPtr<LightEnvironment> env, uint32_t selector, float value) {
    // Departure: the empty mask counts as set 0; an index of 16 or more changes nothing
    // (the console added to whatever lay 4 x index bytes behind the glare
    // values).
    uint32_t m = selector == kLightSetMaskForm ? 1u : SelectorSets(selector);
    LightEnvironment& e = *env;
    for (; m != 0; m &= m - 1) {
        uint32_t i = LowestBit(m);
        e.glare[i] = static_cast<float>(static_cast<double>(e.glare[i]) + static_cast<double>(value));
    }
}
GUEST_ROUTINE(AddToLightSetGlare);

void ClearLightSetReferences(GuestPtr<LightEnvironment> env) {
    std::memset(HostPtr(env.Address() + offsetof(LightEnvironment, references)), 0, sizeof(env->references));
}
GUEST_ROUTINE(ClearLightSetReferences);

uint32_t Vec4HasNaN(GuestPtr<framework::Float4> v) {
    const framework::Float4& f = *v;
    return std::isnan(static_cast<float>(f.x)) || std::isnan(static_cast<float>(f.y)) ||
                   std::isnan(static_cast<float>(f.z)) || std::isnan(static_cast<float>(f.w))
               ? 1u
               : 0u;
}
GUEST_ROUTINE(Vec4HasNaN);

void InitLightEnvironment(GuestPtr<LightEnvironment> env) {
    std::memset(HostPtr(env.Address()), 0, offsetof(LightEnvironment, references));
    env->mark = kLightEnvironmentMark;
}
GUEST_ROUTINE(InitLightEnvironment);

void StopLightAnimation(GuestPtr<LightRecord> light) {
    GuestAddress t = light->animationTask.Address();
    // Only a plausible node of the game heap is ended.
    if (t != 0 && t >= 0x00100000 && t < 0x08000000 && (t & 3) == 0) {
        GuestPtr<framework::TaskNode> task(t);
        task->wordC = 0;
        task->state = framework::kTaskStateFinish;
    }
    light->animationTask = nullptr;
}
GUEST_ROUTINE(StopLightAnimation);

void ResetLightEnvironment(GuestPtr<LightEnvironment> env) {
    LightEnvironment& e = *env;
    if (e.mark != kLightEnvironmentMark) {
        GuestPtr<LightLink> pool = e.linkPool;
        int32_t count = e.linkCount;
        std::memset(HostPtr(env.Address()), 0, offsetof(LightEnvironment, references));
        e.linkPool = pool;
        e.linkCount = count;
        e.mark = kLightEnvironmentMark;
    }
    for (GuestPtr<LightRecord> light = e.firstLight; light;) {
        GuestPtr<LightRecord> next = light->next;
        StopLightAnimation(light);
        light->animationKind = 0;
        light->sets = 0;
        light->linkRing = nullptr;
        light->prev = nullptr;
        light->next = nullptr;
        light = next;
    }
    e.firstLight = nullptr;
    e.linksInUse = 0;
    e.lightsAdded = 0;
    int32_t count = e.linkCount;
    GuestPtr<LightLink> pool = e.linkPool;
    if (pool && count > 0) {
        e.freeLink = pool;
        for (int32_t k = 0; k < count; ++k) {
            LightLink& link = pool[k];
            link.prev = k == 0 ? GuestPtr<LightLink>(nullptr) : pool + (k - 1);
            link.next = k + 1 < count ? pool + (k + 1) : GuestPtr<LightLink>(nullptr);
            link.taken = 0;
            link.set = 0;
            link.ringNext = nullptr;
            link.ringPrev = nullptr;
        }
    } else {
        e.freeLink = nullptr;
    }
    for (auto& head : e.heads) head = nullptr;
    e.fogNear = g_lightImageData.fogUpper;
    e.fogFar = g_lightImageData.fogUpper;
    RgbToHsv(GuestPtr<framework::Float4>(env.Address() + offsetof(LightEnvironment, fogHsv)), 0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < kLightSetCount; ++i) {
        e.factorB[i] = 1.0f;
        e.factorA[i] = 1.0f;
        e.factorC[i] = 1.0f;
    }
    e.lightLevel = g_lightImageData.lightLevel;
    e.shadeStrength = framework::ClampFloat(1.0f, 0.0f, g_lightImageData.shadeStrengthCeiling);
}
GUEST_ROUTINE(ResetLightEnvironment);

int32_t AttachLightLinkPool(GuestPtr<LightEnvironment> env, GuestPtr<LightLink> pool, int32_t count) {
    if (!pool || (pool.Address() & 3) != 0) return -1;
    env->linkPool = pool;
    env->linkCount = count;
    ResetLightEnvironment(env);
    return 0;
}
GUEST_ROUTINE_AT(0x821FABA0, AttachLightLinkPool);

void AddLinkToLightRing(GuestPtr<LightLink> link) {
    GuestPtr<LightRecord> light = link->light;
    if (!light) return;
    GuestPtr<LightLink> head = light->linkRing;
    if (!head) {
        link->ringNext = link;
        link->ringPrev = link;
    } else {
        GuestPtr<LightLink> last = head->ringPrev;
        link->ringNext = head;
        link->ringPrev = last;
        last->ringNext = link;
        head->ringPrev = link;
    }
    light->linkRing = link;
}
GUEST_ROUTINE(AddLinkToLightRing);

int32_t LinkLightToSets(GuestPtr<LightEnvironment> env, GuestPtr<LightRecord> light, uint32_t mask) {
    LightEnvironment& e = *env;
    LightRecord& l = *light;
    uint32_t old = l.sets;
    uint32_t candidates = mask & ~old & kLinkableSetMask;
    l.keyLevel = (l.lightClass == 2 || l.lightClass == 3) ? static_cast<uint8_t>(255 - l.level) : 0;
    uint32_t key = l.SortKey();
    uint32_t made = 0;
    for (uint32_t m = candidates; m != 0; m &= m - 1) {
        uint32_t i = LowestBit(m);
        GuestPtr<LightLink> link = e.freeLink;
        if (!link) continue;
        e.freeLink = link->next;
        if (e.freeLink) e.freeLink->prev = nullptr;
        GuestPtr<LightLink> head = e.heads[i];
        if (!head || head->light->SortKey() <= key) {
            link->next = head;
            link->prev = nullptr;
            if (head) head->prev = link;
            e.heads[i] = link;
        } else {
            GuestPtr<LightLink> after = head;
            while (after->next && after->next->light->SortKey() > key) after = after->next;
            GuestPtr<LightLink> before = after->next;
            link->next = before;
            link->prev = after;
            after->next = link;
            if (before) before->prev = link;
        }
        link->light = light;
        link->set = static_cast<uint8_t>(i);
        link->taken = 1;
        AddLinkToLightRing(link);
        e.linksInUse = e.linksInUse + 1;
        made |= 1u << i;
    }
    if (made == 0) return -1;
    l.sets = static_cast<uint16_t>(old | made);
    if (old == 0) {
        l.next = e.firstLight;
        if (e.firstLight) e.firstLight->prev = light;
        e.firstLight = light;
        e.lightsAdded = e.lightsAdded + 1;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821FAC38, LinkLightToSets);

int32_t UnlinkLightFromSets(GuestPtr<LightEnvironment> env, GuestPtr<LightRecord> light, uint32_t selector,
                            GuestPtr<LightLink> link) {
    if (!light && !link) return 0;
    LightEnvironment& e = *env;
    uint32_t sets;
    if (link) {
        if (link->set >= kLightSetCount) return -1;
        sets = 1u << link->set;
        light = link->light;
    } else {
        sets = SelectorSets(selector);
    }
    for (; sets != 0; sets &= sets - 1) {
        uint32_t i = LowestBit(sets);
        GuestPtr<LightLink> head = e.heads[i];
        if (!head) return -1;
        GuestPtr<LightLink> victim = link;
        if (!victim) {
            for (victim = head; victim && victim->light != light; victim = victim->next) {}
            if (!victim) return -1;
        }
        GuestPtr<LightLink> prev = victim->prev;
        GuestPtr<LightLink> next = victim->next;
        if (prev) prev->next = next;
        if (next) next->prev = prev;
        if (head == victim) e.heads[i] = next;
        victim->prev = nullptr;
        victim->next = e.freeLink;
        if (e.freeLink) e.freeLink->prev = victim;
        e.freeLink = victim;
        e.linksInUse = e.linksInUse - 1;
        if (GuestPtr<LightRecord> owner = victim->light) {
            GuestPtr<LightLink> ringPrev = victim->ringPrev;
            GuestPtr<LightLink> ringNext = victim->ringNext;
            ringPrev->ringNext = ringNext;
            ringNext->ringPrev = ringPrev;
            if (owner->linkRing == victim) owner->linkRing = ringNext;
        }
        if (!light) continue;
        LightRecord& l = *light;
        l.sets = static_cast<uint16_t>(l.sets & ~(1u << i));
        if (l.sets == 0) {
            GuestPtr<LightRecord> lp = l.prev;
            GuestPtr<LightRecord> ln = l.next;
            if (lp) {
                lp->next = ln;
            } else {
                e.firstLight = ln;
            }
            if (ln) ln->prev = lp;
            l.next = nullptr;
            l.prev = nullptr;
            l.sets = 0;
            l.linkRing = nullptr;
        }
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821FADC0, UnlinkLightFromSets);

}  // namespace game::render
