// The light environment: the records of lights, of their links into the
// sixteen light sets and of the environment that holds the set lists, the link
// pool, the per-set factors, the fog and the per-set results of the light
// evaluation. Elsewhere in the game these records and their routines are called
// "draw layers" (a light is a "draw descriptor", a link a "draw node").
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::render {

struct LightLink;

// ---- set selectors ------------------------------------------------------------------

// A LightSetSelector: bit 31 clear, a set number (0..15); bit 31 set, a mask
// whose bits 0..15 name sets. 0x80000000 is the empty mask.
inline constexpr uint32_t kLightSetMaskForm = 0x80000000u;
inline constexpr uint32_t kLightSetCount = 16;
// Only sets 0..3 take links.
inline constexpr uint32_t kLinkableSetMask = 0xF;
inline constexpr uint32_t kLightEnvironmentMark = 0x1713AD07u;

// ---- records ------------------------------------------------------------------------

struct LightRecord {
    GuestPtr<LightRecord> next;                   // +0x00  next light of the light list
    GuestPtr<LightRecord> prev;                   // +0x04  0 at the head
    be<uint16_t> sets;                            // +0x08  bit i: linked into set i
    uint8_t hold;                                 // +0x0A  non-zero: the next step keeps +32..+48
    uint8_t lastAnimationKind;                    // +0x0B
    uint8_t animationKind;                        // +0x0C  1: an animation task
    uint8_t pad_0D;                               // +0x0D
    uint8_t flags;                                // +0x0E  0x40 enabled, 0x80 active
    char name[9];                                 // +0x0F
    GuestPtr<framework::TaskNode> animationTask;  // +0x18
    GuestPtr<LightLink> linkRing;                 // +0x1C  newest link of the light
    be<float> currentRange;                       // +0x20  current parameters: copies of +76..+92
    be<float> currentPitch;                       // +0x24
    be<float> currentYaw;                         // +0x28
    be<uint32_t> currentLevel;                    // +0x2C  key light: non-zero makes it camera-relative
    be<uint32_t> currentCurve;                    // +0x30
    uint8_t lightClass;                           // +0x34  the sort key's high byte
    uint8_t keyLevel;                             // +0x35  255 - level for classes 2 and 3
    uint8_t type;                                 // +0x36
    uint8_t keyLow;                               // +0x37
    be<float> slotWeight;                         // +0x38
    be<float> mainWeight;                         // +0x3C
    be<float> intensity;                          // +0x40
    be<float> intensityScale;                     // +0x44  signed
    uint8_t unscaled;                             // +0x48  non-zero: not scaled by factor B
    uint8_t directionMode;                        // +0x49
    uint8_t pad_4A[2];                            // +0x4A
    be<float> param0;                             // +0x4C  range intensity, inner fraction, or two flag bytes (type 6)
    be<float> pitch;                              // +0x50  GameAngle
    be<float> yaw;                                // +0x54  GameAngle
    be<uint32_t> level;                           // +0x58  0..255
    be<uint32_t> curve;                           // +0x5C  distance-curve number of a point light
    be<uint32_t> typeWord60;                      // +0x60  partner light (9, 10), sector turn (7), last elevation (key)
    be<float> typeFloat64;                        // +0x64  strength (9), sector radius x (7), last turn (key)
    be<float> typeFloat68;                        // +0x68  yaw offset (9), sector radius z (7)
    be<float> typeFloat6C;                        // +0x6C  sector half-width (7), last facing value (key)
    be<float> amplitude;                          // +0x70  animation amplitude
    framework::Float4 basePosition;               // +0x74
    framework::Float4 baseColour;                 // +0x84  hue, saturation, value, alpha
    framework::Float4 direction;                  // +0x94
    framework::Float4 position;                   // +0xA4  current position
    framework::Float4 colour;                     // +0xB4  current colour, hsv
    framework::Float4 rgb;                        // +0xC4  current colour, red, green, blue, alpha

    // The four bytes at +52 read as one big-endian word.
    uint32_t SortKey() const {
        return (uint32_t{lightClass} << 24) | (uint32_t{keyLevel} << 16) | (uint32_t{type} << 8) | keyLow;
    }
};
static_assert(offsetof(LightRecord, sets) == 8 && offsetof(LightRecord, hold) == 10);
static_assert(offsetof(LightRecord, lastAnimationKind) == 11 && offsetof(LightRecord, animationKind) == 12);
static_assert(offsetof(LightRecord, flags) == 14 && offsetof(LightRecord, name) == 15);
static_assert(offsetof(LightRecord, animationTask) == 24 && offsetof(LightRecord, linkRing) == 28);
static_assert(offsetof(LightRecord, currentRange) == 32 && offsetof(LightRecord, currentPitch) == 36);
static_assert(offsetof(LightRecord, currentYaw) == 40 && offsetof(LightRecord, currentLevel) == 44);
static_assert(offsetof(LightRecord, currentCurve) == 48 && offsetof(LightRecord, lightClass) == 52);
static_assert(offsetof(LightRecord, keyLevel) == 53 && offsetof(LightRecord, type) == 54);
static_assert(offsetof(LightRecord, keyLow) == 55 && offsetof(LightRecord, slotWeight) == 56);
static_assert(offsetof(LightRecord, mainWeight) == 60 && offsetof(LightRecord, intensity) == 64);
static_assert(offsetof(LightRecord, intensityScale) == 68 && offsetof(LightRecord, unscaled) == 72);
static_assert(offsetof(LightRecord, directionMode) == 73 && offsetof(LightRecord, param0) == 76);
static_assert(offsetof(LightRecord, pitch) == 80 && offsetof(LightRecord, yaw) == 84);
static_assert(offsetof(LightRecord, level) == 88 && offsetof(LightRecord, curve) == 92);
static_assert(offsetof(LightRecord, typeWord60) == 96 && offsetof(LightRecord, typeFloat64) == 100);
static_assert(offsetof(LightRecord, typeFloat68) == 104 && offsetof(LightRecord, typeFloat6C) == 108);
static_assert(offsetof(LightRecord, amplitude) == 112 && offsetof(LightRecord, basePosition) == 116);
static_assert(offsetof(LightRecord, baseColour) == 132 && offsetof(LightRecord, direction) == 148);
static_assert(offsetof(LightRecord, position) == 164 && offsetof(LightRecord, colour) == 180);
static_assert(offsetof(LightRecord, rgb) == 196);
static_assert(sizeof(LightRecord) == 212);

inline constexpr uint8_t kLightEnabled = 0x40;
inline constexpr uint8_t kLightActive = 0x80;

struct LightLink {
    uint8_t taken;                     // +0x00  1 once taken from the free list
    uint8_t set;                       // +0x01  the set whose list holds the link
    be<uint16_t> merged;               // +0x02  0x0100: merged into a slot as a further light
    be<uint32_t> key;                  // +0x04  copy of the light's sort key
    be<float> strength0;               // +0x08  I0
    be<float> strength1;               // +0x0C  I1
    be<float> attenuation;             // +0x10
    be<uint32_t> level;                // +0x14  copy of the light's level
    GuestPtr<LightLink> next;          // +0x18  set list or free list
    GuestPtr<LightLink> prev;          // +0x1C  0 at the head
    framework::Float4 colour;          // +0x20  weighted colour
    GuestPtr<LightRecord> light;       // +0x30
    GuestPtr<LightLink> ringNext;      // +0x34  next link of the same light
    GuestPtr<LightLink> ringPrev;      // +0x38
    GuestPtr<LightLink> strengthNext;  // +0x3C  the evaluation's strength order
};
static_assert(offsetof(LightLink, merged) == 2 && offsetof(LightLink, key) == 4);
static_assert(offsetof(LightLink, strength0) == 8 && offsetof(LightLink, strength1) == 12);
static_assert(offsetof(LightLink, attenuation) == 16 && offsetof(LightLink, level) == 20);
static_assert(offsetof(LightLink, next) == 24 && offsetof(LightLink, prev) == 28);
static_assert(offsetof(LightLink, colour) == 32 && offsetof(LightLink, light) == 48);
static_assert(offsetof(LightLink, ringNext) == 52 && offsetof(LightLink, ringPrev) == 56);
static_assert(offsetof(LightLink, strengthNext) == 60);
static_assert(sizeof(LightLink) == 64);

// One of a set's four light slots.
struct LightSlot {
    GuestPtr<LightLink> link;  // +0x00  primary light at the last evaluation
    be<float> fade;            // +0x04  0..1
    be<float> step;            // +0x08
};
static_assert(sizeof(LightSlot) == 12);

// The evaluation's result for one set.
struct LightOutputBlock {
    framework::Float4 keyDirection;      // +0x00
    framework::Float4 slotDirection[4];  // +0x10
    framework::Float4 keyColour;         // +0x50
    framework::Float4 slotColour[4];     // +0x60
    framework::Float4 ambient;           // +0xA0
    framework::Float4 tint;              // +0xB0  w always 0
};
static_assert(offsetof(LightOutputBlock, slotDirection) == 16 && offsetof(LightOutputBlock, keyColour) == 80);
static_assert(offsetof(LightOutputBlock, slotColour) == 96 && offsetof(LightOutputBlock, ambient) == 160);
static_assert(offsetof(LightOutputBlock, tint) == 176);
static_assert(sizeof(LightOutputBlock) == 192);

// The smoothed main light of one set.
struct MainLightRecord {
    GuestPtr<LightLink> link;  // +0x00  current main light
    be<uint32_t> cutRequest;   // +0x04
    be<float> cutPhase;        // +0x08
    be<float> elevation;       // +0x0C
    be<float> turn;            // +0x10
    be<float> fade;            // +0x14
    be<float> step;            // +0x18
    be<float> facing;          // +0x1C
};
static_assert(offsetof(MainLightRecord, cutPhase) == 8 && offsetof(MainLightRecord, facing) == 28);
static_assert(sizeof(MainLightRecord) == 32);

struct LightEnvironment {
    GuestPtr<LightLink> heads[16];         // +0x000  set lists, descending sort key
    GuestPtr<LightRecord> firstLight;      // +0x040  lights in at least one set, newest first
    GuestPtr<LightLink> linkPool;          // +0x044
    GuestPtr<LightLink> freeLink;          // +0x048
    be<int32_t> linkCount;                 // +0x04C
    be<uint32_t> linksInUse;               // +0x050
    be<uint32_t> lightsAdded;              // +0x054
    be<uint32_t> mark;                     // +0x058  kLightEnvironmentMark
    be<uint32_t> fogEnable;                // +0x05C
    be<float> fogNear;                     // +0x060
    be<float> fogFar;                      // +0x064
    be<float> fogNearScaled;               // +0x068
    be<float> fogFarScaled;                // +0x06C
    framework::Float4 fogColour;           // +0x070  handed to the view
    be<float> fogNearFraction;             // +0x080
    be<float> fogFarFraction;              // +0x084
    uint8_t pad_088[4];                    // +0x088
    be<float> factorB[16];                 // +0x08C
    be<float> factorA[16];                 // +0x0CC
    be<float> factorC[16];                 // +0x10C
    be<uint32_t> brightnessEnable;         // +0x14C
    be<uint32_t> brightnessSets;           // +0x150
    be<uint32_t> markedSets;               // +0x154
    be<uint32_t> characterSceneFlag;       // +0x158  set to 1 on the first frame of a character scene
    be<float> lightLevel;                  // +0x15C
    be<float> facingBase;                  // +0x160
    be<float> facingMax;                   // +0x164
    be<float> facingRange;                 // +0x168
    be<float> elevationTerm;               // +0x16C
    be<float> shadeStrength;               // +0x170
    LightSlot slots[16][4];                // +0x174
    uint8_t pad_474[0x534 - 0x474];        // +0x474
    framework::Float4 fogHsv;              // +0x534
    uint8_t pad_544[0x5F0 - 0x544];        // +0x544
    framework::Float4 references[16];      // +0x5F0
    framework::Float4 scratch;             // +0x6F0
    framework::Float4 mainDirections[16];  // +0x700
    framework::Float4 keyColours[16];      // +0x800
    LightOutputBlock outputs[16];          // +0x900
    framework::Float4 shadeColours[16];    // +0x1500
    be<float> guardValues[16];             // +0x1600
    be<float> mainFades[16];               // +0x1640
    MainLightRecord mainLights[16];        // +0x1680
    be<uint32_t> requestedSets;            // +0x1880  LightSetSelector
    be<float> glare[16];                   // +0x1884
};
static_assert(offsetof(LightEnvironment, firstLight) == 64 && offsetof(LightEnvironment, linkPool) == 68);
static_assert(offsetof(LightEnvironment, freeLink) == 72 && offsetof(LightEnvironment, linkCount) == 76);
static_assert(offsetof(LightEnvironment, linksInUse) == 80 && offsetof(LightEnvironment, lightsAdded) == 84);
static_assert(offsetof(LightEnvironment, mark) == 88 && offsetof(LightEnvironment, fogEnable) == 92);
static_assert(offsetof(LightEnvironment, fogNear) == 96 && offsetof(LightEnvironment, fogFar) == 100);
static_assert(offsetof(LightEnvironment, fogNearScaled) == 104 && offsetof(LightEnvironment, fogFarScaled) == 108);
static_assert(offsetof(LightEnvironment, fogColour) == 112 && offsetof(LightEnvironment, fogNearFraction) == 128);
static_assert(offsetof(LightEnvironment, fogFarFraction) == 132 && offsetof(LightEnvironment, factorB) == 140);
static_assert(offsetof(LightEnvironment, factorA) == 204 && offsetof(LightEnvironment, factorC) == 268);
static_assert(offsetof(LightEnvironment, brightnessEnable) == 332 && offsetof(LightEnvironment, brightnessSets) == 336);
static_assert(offsetof(LightEnvironment, markedSets) == 340 && offsetof(LightEnvironment, lightLevel) == 348);
static_assert(offsetof(LightEnvironment, characterSceneFlag) == 0x158);
static_assert(offsetof(LightEnvironment, facingBase) == 352 && offsetof(LightEnvironment, facingMax) == 356);
static_assert(offsetof(LightEnvironment, facingRange) == 360 && offsetof(LightEnvironment, elevationTerm) == 364);
static_assert(offsetof(LightEnvironment, shadeStrength) == 368 && offsetof(LightEnvironment, slots) == 372);
static_assert(offsetof(LightEnvironment, fogHsv) == 1332 && offsetof(LightEnvironment, references) == 1520);
static_assert(offsetof(LightEnvironment, scratch) == 1776 && offsetof(LightEnvironment, mainDirections) == 1792);
static_assert(offsetof(LightEnvironment, keyColours) == 2048 && offsetof(LightEnvironment, outputs) == 2304);
static_assert(offsetof(LightEnvironment, shadeColours) == 5376 && offsetof(LightEnvironment, guardValues) == 5632);
static_assert(offsetof(LightEnvironment, mainFades) == 5696 && offsetof(LightEnvironment, mainLights) == 5760);
static_assert(offsetof(LightEnvironment, requestedSets) == 6272 && offsetof(LightEnvironment, glare) == 6276);
static_assert(sizeof(LightEnvironment) == 6340);

// ---- globals of the game image ------------------------------------------------------------

// Both words hold the address of the one environment (also called the
// draw-layer owner and the layer set).
inline constexpr GuestAddress kLightEnvironmentPointerAddress = 0x825301F8;
inline constexpr GuestAddress kDrawLightEnvironmentPointerAddress = 0x825301FC;
// Three floats: the reference position used when none is given.
inline constexpr GuestAddress kDefaultLightReferenceAddress = 0x82530204;
// 16-bit entries by light type; the low byte is the class of that type.
inline constexpr GuestAddress kLightTypeClassTableAddress = 0x82530210;

// The environment record itself has no known place in the image: it lives in
// the lights' data page, and the two words above are pointed at it by
// PlaceLightEnvironment.
inline constexpr GuestAddress kLightEnvironmentAddress = framework::kLightDataPage;
// The light animation task descriptor (four routine words) and its name.
inline constexpr GuestAddress kLightAnimationDescriptorAddress = framework::kLightDataPage + 0x1900;
inline constexpr GuestAddress kLightAnimationNameAddress = framework::kLightDataPage + 0x1910;
static_assert(kLightEnvironmentAddress + sizeof(LightEnvironment) <= kLightAnimationDescriptorAddress);

inline GuestPtr<LightEnvironment> LightEnvironmentPointer() {
    return GuestPtr<LightEnvironment>(Load32(kLightEnvironmentPointerAddress));
}
inline GuestPtr<LightEnvironment> DrawLightEnvironmentPointer() {
    return GuestPtr<LightEnvironment>(Load32(kDrawLightEnvironmentPointerAddress));
}
// An angle's fractional part: x minus x truncated toward zero (-0.25 stays,
// 1.75 becomes 0.75).
inline float FractionalTurn(float x) { return x - __builtin_truncf(x); }

inline uint8_t LightTypeClass(uint32_t type) {
    return static_cast<uint8_t>(Load16(kLightTypeClassTableAddress + 2 * type));
}

// ---- host-side: image constants ------------------------------------------------------------
// Host memory, not guest memory. Read-only data of the game image whose
// addresses are not known, by role; the image loader or a test fills them.
struct LightImageData {
    // Environment set-up and step.
    float fogLower = 0.0f;              // L
    float fogUpper = 0.0f;              // U, also the fog default of the reset
    float lightLevel = 0.0f;            // +348 after a reset
    float shadeStrengthCeiling = 0.0f;  // upper bound of +368 after a reset
    float facingMaxStart = 0.0f;        // +356 after every step
    float facingThreshold = 0.0f;       // T of the view-dependent light
    float yawOffsetFactor = 0.0f;       // K1
    float scaleFactor = 0.0f;           // K2
    // The slot of the view's render object that takes the fog (near, far and
    // fractions; colour; enable). No description gives it.
    uint32_t renderObjectFogSlot = 0;
    // Animation.
    float flickerRates[3] = {0, 0, 0};  // p0, p1, p3 (p2 advances at 0.5)
    float flickerPitch = 0.0f;          // kPitch
    float flickerYaw = 0.0f;            // kYaw
    float cameraRates[3] = {0, 0, 0};   // p0, p1, p3 of the camera-relative flicker
    float cameraPitch = 0.0f;
    float cameraYaw = 0.0f;
    float modulation = 0.0f;          // kSat
    float saturationOffset = 0.0f;    // kSat0
    float pointRates[3] = {0, 0, 0};  // p0, p1, p2 of the moving point light
    float pointAmplitude = 0.0f;      // kPos
    float pointUp1 = 0.0f, pointDown1 = 0.0f, pointUp2 = 0.0f, pointDown2 = 0.0f;
    float pointValueLimit = 0.0f;  // vMax
    float viewForwardAxis[4] = {0, 0, 0, 0};
    // The evaluation's distance curves (a, b, k2, unused) and their number.
    const float (*distanceCurves)[4] = nullptr;
    uint32_t distanceCurveCount = 0;
    // Evaluation: common steps.
    float defaultLevel = 0.0f;  // G
    float colourFallback = 0.0f;
    float directionFallback = 0.0f;
    float setColourFallback = 0.0f;
    // Evaluation: attenuation and light slots.
    float unmergedWeight = 0.0f;  // W0
    float attenuationMax = 0.0f;  // also the exposure's upper distance bound x6
    float sectorBase = 0.0f;      // k0
    float sectorSlope = 0.0f;     // k1
    float fadeStep0 = 0.0f;       // s0, also the rim amplitude r2
    float stepFactor = 0.0f;      // s1
    float stepOffset = 0.0f;      // s2, the least blend factor
    float stepTarget = 0.0f;      // s3
    float stepRate = 0.0f;        // s4
    float backFactor = 0.0f;      // kb, also the start of a cut
    float deadY = 0.0f;           // yd, also the key light's snap length ks
    // Evaluation: main light.
    float mainWeight0 = 0.0f;                                              // w0
    float rampPhase = 0.0f;                                                // p
    float combineFactor = 0.0f, combineOffset = 0.0f;                      // p1, p2
    float mainStep0 = 0.0f, mainStepFactor = 0.0f, mainStepOffset = 0.0f;  // u0, u1, u2
    float elevationLimit = 0.0f;                                           // e0
    float cutStep = 0.0f;                                                  // c0
    float facingFloor = 0.0f;                                              // f0
    float facingTerms[4] = {0, 0, 0, 0};                                   // g1..g4
    float elevationFactor = 0.0f;                                          // h0
    float restartLevel = 0.0f;                                             // kr
    // Evaluation: key light.
    float keyIntensity = 0.0f;       // ki
    float keyBlendCeiling = 0.0f;    // kc
    float keyElevation = 0.0f;       // ke
    float keyHalf = 0.0f;            // kh
    float overbrightCeiling = 0.0f;  // kw
    float keyTurnLimit = 0.0f;       // kt
    float colourDifference = 0.0f;   // kg
    // Evaluation: shade colour (sc1..sc6; sc3 is also the key light's kd and
    // sc1 the exposure's x7), rim (r0..r6 without r2) and exposure (x0..x10
    // without x6 and x7). Index 0 is unused.
    float shade[7] = {0, 0, 0, 0, 0, 0, 0};
    float rim[7] = {0, 0, 0, 0, 0, 0, 0};
    float exposure[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
inline LightImageData g_lightImageData;

// ---- routines: light animation tasks -------------------------------------------------------------

// The work area of a light animation task (from +80 of the node).
struct LightAnimationWork {
    be<uint32_t> routine;            // +0x50  called every frame
    GuestPtr<LightRecord> light;     // +0x54
    framework::Float4 baseColour;    // +0x58  types 6 and 8
    framework::Float4 basePosition;  // +0x68  type 8
    be<uint32_t> params[5];          // +0x78  the light's +76..+92 at the start
    be<float> mainWeight;            // +0x8C  type 8
    be<float> phase[4];              // +0x90
    be<float> amplitude;             // +0xA0
};
static_assert(offsetof(LightAnimationWork, light) == 4 && offsetof(LightAnimationWork, baseColour) == 8);
static_assert(offsetof(LightAnimationWork, basePosition) == 24 && offsetof(LightAnimationWork, params) == 40);
static_assert(offsetof(LightAnimationWork, mainWeight) == 60 && offsetof(LightAnimationWork, phase) == 64);
static_assert(offsetof(LightAnimationWork, amplitude) == 80);

}  // namespace game::render
