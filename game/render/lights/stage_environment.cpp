// The stage environment.
#include "game/render/lights/stage_environment.h"

#include <cmath>
#include <cstring>

#include "game/framework/fade.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/lights/light_environment.h"
#include "zuk/log.h"

namespace game::render {

namespace {

// The environment items' fields land in these light record fields (by role):
// byte A the animation kind, the kind byte the type, the sort key the class,
// the level byte the key's low byte, the scale the intensity scale, the mark
// byte the unscaled byte, the order byte the direction mode, value F param0,
// the angle fractions pitch and yaw, the flag word the level word, pair P the
// curve and the word after it, value G the type float at +0x64, vector Q the
// type words from +0x60, value E the amplitude, vector W the base position and
// vector V the base colour.
constexpr uint8_t kLevelByteFull = 255;
constexpr uint8_t kLevelByteHalf = 128;

GuestPtr<LightEnvironment> LayerSet() { return LightEnvironmentPointer(); }
StageEnvironmentPage& Page() { return *StageEnvironment(); }
GuestAddress DefaultRecord() { return kStageEnvironmentPage + offsetof(StageEnvironmentPage, defaultRecord); }

// x minus x truncated to a signed 32-bit integer.
float AngleFraction(float x) { return x - static_cast<float>(ConvertToS32Saturating(static_cast<double>(x))); }

// Exact comparisons: a value that is not a number never equals.
bool OverrideIsNeutral(const EnvironmentOverride& o) {
    return o.firstRange == 0.0f && o.firstStrength == 1.0f && o.secondRange == 0.0f && o.secondStrength == 1.0f &&
           o.colour[0] == 1.0f && o.colour[1] == 1.0f && o.colour[2] == 1.0f;
}

float ClampRange(float r) {
    const float lower = g_environmentImageData.rangeLower, upper = g_environmentImageData.rangeUpper;
    if (lower > r) r = lower;  // a value that is not a number passes unchanged
    if (r > upper) r = upper;
    return r;
}

// A strength clamped to 0..1 and its scaled copy.
void StoreStrength(be<float>& fraction, be<float>& scaled, float strength) {
    const float t = framework::ClampFloat(strength, 0.0f, 1.0f);
    fraction = t;
    scaled = t * g_environmentImageData.strengthScale;
}

void SetLayerFloatSlots() {
    SetFloatSlots140(LayerSet(), kLightSetMaskForm | 0x1u, 1.0f);
    SetFloatSlots140(LayerSet(), kLightSetMaskForm | 0x6u, 1.0f);
}

// Takes the pool's first free light record; 0 when none is left (logged once).
GuestPtr<LightRecord> TakeDescriptor() {
    StageEnvironmentPage& p = Page();
    GuestPtr<LightRecord> d = p.freeHead;
    if (!d) {
        // Departure: the console wrote through address 0 once the pool was empty.
        if (p.poolExhaustedLogged == 0u) {
            ZUK_LOG_WARN("io", "Stage environment needs more than its {} light records; the rest are not built",
                         kEnvironmentPoolSize);
            p.poolExhaustedLogged = 1u;
        }
        return d;
    }
    p.freeHead = GuestPtr<LightRecord>(Load32(d.Address()));
    return d;
}

void Remember(be<GuestAddress>& primary, be<uint32_t>& primaryMask, be<GuestAddress>& secondary,
              be<uint32_t>& secondaryMask, GuestPtr<LightRecord> d, uint32_t mask) {
    if ((mask & 0xF) == 1) {
        primary = d.Address();
        primaryMask = mask;
    } else {
        secondary = d.Address();
        secondaryMask = mask;
    }
}

}  // namespace

// ---- the environment ----------------------------------------------------------------

void ApplyStageEnvironment(GuestAddress record, float, float) {
    StageEnvironmentPage& p = Page();
    p.state.current = GuestPtr<EnvironmentRecord>(record);
    const EnvironmentRecord& r = *GuestPtr<EnvironmentRecord>(record);
    if (r.mode == 2) {
        BuildEnvironmentItems();
        GuestPtr<EnvironmentState> state(kStageEnvironmentPage + offsetof(StageEnvironmentPage, state));
        ApplyEnvironmentDistanceCue(state);
        ApplyEnvironmentColour(state);
        EnvironmentConstants& k = p.constants;
        k.flagWord = uint32_t{r.cueFlag} << 16;
        const EnvironmentOverride& o = p.state.override;
        if (OverrideIsNeutral(o)) {
            k.firstRange = r.firstRange;
            k.secondRange = r.secondRange;
            k.firstStrengthComplement = 1.0f - r.firstStrength;
            k.secondStrengthComplement = 1.0f - r.secondStrength;
            k.cueColour[0] = r.cueColour.x;
            k.cueColour[1] = r.cueColour.y;
            k.cueColour[2] = r.cueColour.z;
        } else {
            k.firstRange = o.firstRange;
            k.secondRange = o.secondRange;
            k.firstStrengthComplement = o.firstStrength;
            k.secondStrengthComplement = o.secondStrength;
            for (int i = 0; i < 3; ++i) k.cueColour[i] = o.colour[i];
        }
    }
    p.state.current = GuestPtr<EnvironmentRecord>(DefaultRecord());
    SetLayerFloatSlots();
}
GUEST_ROUTINE(ApplyStageEnvironment);

void ApplyStageEnvironmentEntry(uint32_t, GuestAddress record) { ApplyStageEnvironment(record, 0.0f, 0.0f); }
GUEST_ROUTINE(ApplyStageEnvironmentEntry);

void StoreEnvironmentOverride(GuestAddress entry) {
    std::memcpy(
        HostPtr(kStageEnvironmentPage + offsetof(StageEnvironmentPage, state) + offsetof(EnvironmentState, override)),
        HostPtr(entry), sizeof(EnvironmentOverride));
}
GUEST_ROUTINE(StoreEnvironmentOverride);

void ResetStageEnvironment() { Page().state.current = GuestPtr<EnvironmentRecord>(DefaultRecord()); }
GUEST_ROUTINE(ResetStageEnvironment);

void ApplyEnvironmentDistanceCue(GuestPtr<EnvironmentState> state) {
    LightEnvironment& l = *LayerSet();
    EnvironmentRecord& r = *state->current;
    l.fogColour = r.cueColour;
    if (r.cueFlag == 0) {
        l.fogEnable = 0u;
        return;
    }
    const float threshold = g_environmentImageData.rangeThreshold;
    if (r.firstRange < threshold && r.secondRange < threshold) {
        r.cueFlag = uint16_t{0};
        l.fogEnable = 0u;
        return;
    }
    l.fogEnable = 1u;
    const EnvironmentOverride& o = state->override;
    const GuestAddress layerSet = LayerSet().Address();
    if (OverrideIsNeutral(o)) {
        SetDistanceCueRanges(layerSet, r.firstRange, r.secondRange, r.firstStrength, r.secondStrength);
        l.fogColour = r.cueColour;
    } else {
        SetDistanceCueRanges(layerSet, o.firstRange, o.secondRange, o.firstStrength, o.secondStrength);
        l.fogColour = framework::Float4{o.colour[0], o.colour[1], o.colour[2], 1.0f};
    }
}
GUEST_ROUTINE(ApplyEnvironmentDistanceCue);

void SetDistanceCueRanges(GuestAddress layerSet, float firstRange, float secondRange, float firstStrength,
                          float secondStrength) {
    GuestPtr<LightEnvironment> l(layerSet);
    l->fogNear = ClampRange(firstRange);
    l->fogFar = ClampRange(secondRange);
    SetDistanceCueNearStrength(layerSet, firstStrength);
    SetDistanceCueFarStrength(layerSet, secondStrength);
}
GUEST_ROUTINE(SetDistanceCueRanges);

void SetDistanceCueNearStrength(GuestAddress layerSet, float strength) {
    GuestPtr<LightEnvironment> l(layerSet);
    StoreStrength(l->fogNearFraction, l->fogNearScaled, strength);
}
GUEST_ROUTINE(SetDistanceCueNearStrength);

void SetDistanceCueFarStrength(GuestAddress layerSet, float strength) {
    GuestPtr<LightEnvironment> l(layerSet);
    StoreStrength(l->fogFarFraction, l->fogFarScaled, strength);
}
GUEST_ROUTINE(SetDistanceCueFarStrength);

void ApplyEnvironmentColour(GuestPtr<EnvironmentState> state) {
    EnvironmentState& s = *state;
    const EnvironmentRecord& r = *s.current;
    s.colourValues[0] = framework::WrapFloat(r.colourValues[0], g_environmentImageData.colourReduction);
    s.colourValues[1] = r.colourValues[1];
    s.colourValues[2] = r.colourValues[2];
    GuestPtr<framework::Float4> colour(framework::kFadeEnvironmentColourAddress);
    framework::HsvToRgba(colour, s.colourValues[0], s.colourValues[1], s.colourValues[2], s.colourValues[3]);
    colour->w = 1.0f;
    for (int i = 0; i < 3; ++i) Page().constants.colourValues[i] = r.colourValues[i];
}
GUEST_ROUTINE(ApplyEnvironmentColour);

// ---- the items ---------------------------------------------------------------------

void ResetEnvironmentDescriptorPool() {
    StageEnvironmentPage& p = Page();
    const GuestAddress first = kStageEnvironmentPage + offsetof(StageEnvironmentPage, pool);
    for (uint32_t i = 0; i < kEnvironmentPoolSize; ++i) {
        const GuestAddress next = i + 1 < kEnvironmentPoolSize ? first + (i + 1) * sizeof(LightRecord) : 0u;
        Store32(first + i * sizeof(LightRecord), next);
    }
    p.freeHead = GuestPtr<LightRecord>(first);
    p.poolExhaustedLogged = 0u;
}
GUEST_ROUTINE(ResetEnvironmentDescriptorPool);

void BuildEnvironmentItems() {
    StageEnvironmentPage& p = Page();
    ResetLightEnvironment(LayerSet());
    ResetEnvironmentDescriptorPool();
    GuestPtr<EnvironmentRecord> record = p.state.current;
    // Departure: the count is a byte, but the record has room for 32 items before its
    // colour values: more are not taken (the console read into the colours).
    uint32_t count = record->itemCount;
    if (count > kEnvironmentItemCapacity) {
        ZUK_LOG_WARN("io", "Stage environment record names {} items; the first {} are taken", count,
                     kEnvironmentItemCapacity);
        count = kEnvironmentItemCapacity;
    }
    EnvironmentRemembered& m = p.remembered;
    for (uint32_t j = count; j-- > 0;) {
        const EnvironmentItem& item = record->items[j];
        GuestPtr<LightRecord> d = TakeDescriptor();
        if (!d) break;
        ClearLightRecord(d);
        CopyLightName(d, record.Address() + offsetof(EnvironmentRecord, items) + j * sizeof(EnvironmentItem) +
                             offsetof(EnvironmentItem, name));
        LightRecord& l = *d;
        std::memcpy(&l.baseColour, item.v, sizeof l.baseColour);
        l.basePosition = framework::Float4{item.w[0], item.w[1], item.w[2], 1.0f};
        l.type = item.kind;
        l.lightClass = LightTypeClass(item.kind);
        l.directionMode = item.orderByte;
        l.curve = item.pairP[0];
        l.typeWord60 = item.pairP[1];
        l.animationKind = item.byteA;
        l.amplitude = item.valueE;
        const uint32_t w = item.orderWord;
        const uint32_t mask = item.layerMask;
        const GuestAddress da = d.Address();
        switch (item.kind) {
            case 1:
                if (w != 0) {
                    l.level = 1u;
                    l.pitch = 0.0f;
                    l.yaw = 0.0f;
                    l.param0 = item.valueF;
                    l.keyLow = kLevelByteFull;
                    l.intensityScale = 1.0f;
                    l.unscaled = 1;
                    l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
                } else {
                    InitEnvironmentItemKind1(da, item.firstAngle, item.secondAngle, item.valueF);
                }
                break;
            case 2:
                if (w == 0)
                    Remember(m.kind2Primary, m.kind2PrimaryMask, m.kind2Secondary, m.kind2SecondaryMask, d, mask);
                InitEnvironmentItemKind2(da, 0, 0, 0, item.orderByte, item.flagByte, item.firstAngle, item.secondAngle,
                                         1.0f);
                l.level = w;
                break;
            case 4:
                l.intensityScale = 1.0f;
                l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
                break;
            case 5:
                Remember(m.kind5Primary, m.kind5PrimaryMask, m.kind5Secondary, m.kind5SecondaryMask, d, mask);
                l.intensityScale = 1.0f;
                l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
                break;
            case 6: {
                if (w == 0)
                    Remember(m.kind2Primary, m.kind2PrimaryMask, m.kind2Secondary, m.kind2SecondaryMask, d, mask);
                InitEnvironmentItemKind6(da, 0, 0, w & 0xFF, item.firstAngle, item.secondAngle, 1.0f);
                const uint8_t* f = reinterpret_cast<const uint8_t*>(&item.valueF);
                l.directionMode = f[0];
                uint8_t* flags = reinterpret_cast<uint8_t*>(&l.param0);
                flags[0] = f[0] != 0 ? 1 : 0;
                flags[1] = f[1] != 0 ? 1 : 0;
                break;
            }
            case 7:
                InitEnvironmentItemKind7(da, 0, 0, 0, w & 0xFF, 0, 0, item.firstAngle, item.secondAngle, 1.0f);
                std::memcpy(&l.typeWord60, item.q, sizeof item.q);
                break;
            case 8:
                l.level = w & 0xFF;
                l.intensityScale = 1.0f;
                l.param0 = item.valueF;
                l.directionMode = 2;
                std::memcpy(&l.typeFloat64, &item.valueG, 4);
                l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
                break;
            case 9: {
                GuestPtr<LightRecord> second = TakeDescriptor();
                if (!second) break;  // the pair needs two records
                // The second record starts clear too: taken from the pool it still
                // holds the free list's word and the previous build's fields.
                ClearLightRecord(second);
                float g;
                uint32_t bits = item.valueG;
                std::memcpy(&g, &bits, 4);
                SetupLightPair(d, second, item.firstAngle, item.secondAngle, 1.0f, g);
                LinkLightToSets(LayerSet(), second, mask);
                break;
            }
            default:
                break;  // kind 3 and unknown kinds: the common fields only
        }
        LinkLightToSets(LayerSet(), d, mask);
    }
    SetLayerFloatSlots();
}
GUEST_ROUTINE(BuildEnvironmentItems);

void InitEnvironmentItemKind1(GuestAddress descriptor, float firstAngle, float secondAngle, float valueF) {
    LightRecord& l = *GuestPtr<LightRecord>(descriptor);
    l.type = 1;
    l.lightClass = LightTypeClass(1);
    l.intensityScale = 1.0f;
    l.param0 = valueF;
    l.keyLow = kLevelByteFull;
    l.level = 0u;
    l.pitch = AngleFraction(firstAngle);
    l.yaw = AngleFraction(secondAngle);
    l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
}
GUEST_ROUTINE(InitEnvironmentItemKind1);

void InitEnvironmentItemKind2(GuestAddress descriptor, uint32_t, uint32_t, uint32_t, uint32_t order, uint32_t flag,
                              float firstAngle, float secondAngle, float scale) {
    LightRecord& l = *GuestPtr<LightRecord>(descriptor);
    l.type = 2;
    l.lightClass = LightTypeClass(2);
    l.intensityScale = scale;
    l.param0 = 1.0f;
    l.keyLow = kLevelByteHalf;
    l.level = flag & 0xFF;
    l.directionMode = static_cast<uint8_t>(order);
    l.pitch = AngleFraction(firstAngle);
    l.yaw = AngleFraction(secondAngle);
    l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
}
GUEST_ROUTINE(InitEnvironmentItemKind2);

void InitEffectItemKind2(GuestAddress descriptor, uint32_t, uint32_t, uint32_t, uint32_t order, float firstAngle,
                         float secondAngle, float scale) {
    LightRecord& l = *GuestPtr<LightRecord>(descriptor);
    l.type = 2;
    l.lightClass = LightTypeClass(2);
    l.intensityScale = scale;
    l.param0 = 1.0f;
    l.keyLow = kLevelByteHalf;
    l.level = order & 0xFF;
    l.directionMode = 0;
    l.pitch = AngleFraction(firstAngle);
    l.yaw = AngleFraction(secondAngle);
    l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
}
GUEST_ROUTINE_AT(0x820FF090, InitEffectItemKind2);

void InitEnvironmentItemKind6(GuestAddress descriptor, uint32_t, uint32_t, uint32_t tint, float firstOffset,
                              float secondOffset, float size) {
    LightRecord& l = *GuestPtr<LightRecord>(descriptor);
    l.lightClass = LightTypeClass(6);
    l.keyLevel = static_cast<uint8_t>(~tint);
    l.type = 6;
    l.intensityScale = size;
    l.directionMode = 1;
    l.param0 = 1.0f;
    l.pitch = AngleFraction(firstOffset);
    l.yaw = AngleFraction(secondOffset);
    // The tint in the flag word's top byte.
    reinterpret_cast<uint8_t*>(&l.level)[0] = static_cast<uint8_t>(tint);
    l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
}
GUEST_ROUTINE_AT(0x820FF130, InitEnvironmentItemKind6);

void InitEnvironmentItemKind7(GuestAddress descriptor, uint32_t, uint32_t, uint32_t, uint32_t order, uint32_t,
                              GuestAddress valueE, float firstAngle, float secondAngle, float scale) {
    LightRecord& l = *GuestPtr<LightRecord>(descriptor);
    l.type = 7;
    l.lightClass = LightTypeClass(7);
    l.intensityScale = scale;
    l.level = order & 0xFF;
    l.directionMode = 0;
    l.pitch = AngleFraction(firstAngle);
    l.yaw = AngleFraction(secondAngle);
    if (valueE != 0) std::memcpy(&l.amplitude, HostPtr(valueE), 4);
    l.flags = static_cast<uint8_t>(l.flags | kLightEnabled);
}
GUEST_ROUTINE(InitEnvironmentItemKind7);

GuestAddress GetEnvironmentKind5Item(GuestAddress remembered, int32_t selector) {
    const EnvironmentRemembered& m = *GuestPtr<EnvironmentRemembered>(remembered);
    return selector == 1 ? m.kind5Secondary : m.kind5Primary;
}
GUEST_ROUTINE(GetEnvironmentKind5Item);

GuestAddress GetEnvironmentKind2Item(GuestAddress remembered, int32_t selector) {
    const EnvironmentRemembered& m = *GuestPtr<EnvironmentRemembered>(remembered);
    return selector == 1 ? m.kind2Secondary : m.kind2Primary;
}
GUEST_ROUTINE(GetEnvironmentKind2Item);

}  // namespace game::render
