// Object control: the shared block of the spawned effect objects (pool roots,
// slot bits, time scale, the effect work memory and its block pool), anchors,
// glows, spawn groups, the timed value transitions, the object command
// handlers, the fighters' state objects and mode object sets.
//
// A spawned object is passed around as its handle: the address the factories
// return (a task node of the effect system); its flags word is at handle +112
// and its linked object at handle +120 (whose flags are at its own +112).
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

struct FighterRecord;
struct CommandRecord;

// ---- guest records ----------------------------------------------------------------------

// What a fighter's state objects keep between frames (one per fighter index).
struct FighterSpawnRecord {
    be<uint32_t> state;     // +0x00  the state value seen last
    be<uint32_t> lasting;   // +0x04  the lasting object, 0 none
    be<uint32_t> replaced;  // +0x08  the replaced object, 0 none
    be<float> clock;        // +0x0C  frames since the state began
    be<uint32_t> glow;      // +0x10  glow work area, 0 none
};
static_assert(offsetof(FighterSpawnRecord, replaced) == 8 && offsetof(FighterSpawnRecord, clock) == 12);
static_assert(sizeof(FighterSpawnRecord) == 20);

// A spawn group's parameters: its glow colour, written once under guard bit 0.
struct SpawnGroupParams {
    framework::Float4 colour;  // +0x00
    be<uint32_t> guard;        // +0x10
};
static_assert(sizeof(SpawnGroupParams) == 20);

// Group B keeps two colours, under guard bits 1 and 2.
struct SpawnGroupParamsB {
    framework::Float4 colour;  // +0x00  weaker hits
    framework::Float4 strong;  // +0x10  the fighter's word +5564 at 4 or more
    be<uint32_t> guard;        // +0x20
};
static_assert(sizeof(SpawnGroupParamsB) == 36);

// The object-control block of the game image, 0x825776A8..0x82577853.
// A 64-bit word of the object slot bits, held as its two big-endian halves:
// the block then keeps 4-byte alignment and ends with its last word, where the
// online screens' prompt metrics begin.
struct SlotBitsWord {
    be<uint32_t> high;  // +0x0
    be<uint32_t> low;   // +0x4
    operator uint64_t() const { return uint64_t{high} << 32 | low; }
    SlotBitsWord& operator=(uint64_t value) {
        high = static_cast<uint32_t>(value >> 32);
        low = static_cast<uint32_t>(value);
        return *this;
    }
};
static_assert(sizeof(SlotBitsWord) == 8 && alignof(SlotBitsWord) == 4);

struct ObjectControlBlock {
    uint8_t cycleCountersB[33];          // +0x000  per character index
    uint8_t pad_021[3];                  // +0x021
    uint8_t cycleCountersA[33];          // +0x024
    uint8_t pad_045[3];                  // +0x045
    FighterSpawnRecord spawnRecords[2];  // +0x048  0x825776F0
    SlotBitsWord slotBits[4];            // +0x070  0x82577718 ObjectSlotBits
    be<uint32_t> poolTable[12];          // +0x090  0x82577738 ObjectPoolTable
    be<float> timeScale;                 // +0x0C0  0x82577768 ObjectTimeScale
    be<uint32_t> effectTextureSet;       // +0x0C4  0x8257776C EffectTextureSet
    be<uint32_t> effectDataResult;       // +0x0C8  0x82577770 EffectDataResult
    be<uint32_t> poolsReady;             // +0x0CC  0x82577774 PoolsReadyFlag
    // The spawn groups' parameter blocks, in the order H, B, D, A, G, E, F, C.
    SpawnGroupParams groupH;             // +0x0D0  0x82577778
    SpawnGroupParamsB groupB;            // +0x0E4
    SpawnGroupParams groupD;             // +0x108
    SpawnGroupParams groupA;             // +0x11C
    SpawnGroupParams groupG;             // +0x130
    SpawnGroupParams groupE;             // +0x144
    SpawnGroupParams groupF;             // +0x158
    SpawnGroupParams groupC;             // +0x16C
    uint8_t pad_180[16];                 // +0x180  the rest of the groups' 192 bytes
    be<float> groundObjectDirection[3];  // +0x190  0x82577838
    uint8_t pad_19C[4];                  // +0x19C
    be<uint32_t> currentAnchor;          // +0x1A0  0x82577848 CurrentAnchor
    be<uint32_t> trackedGlows[2];        // +0x1A4  0x8257784C TrackedGlowTable
};
static_assert(offsetof(ObjectControlBlock, cycleCountersA) == 0x24);
static_assert(offsetof(ObjectControlBlock, spawnRecords) == 0x48 && offsetof(ObjectControlBlock, slotBits) == 0x70);
static_assert(offsetof(ObjectControlBlock, poolTable) == 0x90 && offsetof(ObjectControlBlock, timeScale) == 0xC0);
static_assert(offsetof(ObjectControlBlock, effectTextureSet) == 0xC4);
static_assert(offsetof(ObjectControlBlock, effectDataResult) == 0xC8 &&
              offsetof(ObjectControlBlock, poolsReady) == 0xCC);
static_assert(offsetof(ObjectControlBlock, groupH) == 0xD0 && offsetof(ObjectControlBlock, pad_180) + 16 == 0xD0 + 192);
static_assert(offsetof(ObjectControlBlock, groundObjectDirection) == 0x190);
static_assert(offsetof(ObjectControlBlock, currentAnchor) == 0x1A0 &&
              offsetof(ObjectControlBlock, trackedGlows) == 0x1A4);
static_assert(sizeof(ObjectControlBlock) == 0x1AC);

inline constexpr GuestAddress kObjectControlBlockAddress = 0x825776A8;
inline GuestPtr<ObjectControlBlock> ObjectControl() { return GuestPtr<ObjectControlBlock>(kObjectControlBlockAddress); }

// The object system's state words after the shared scatter table record.
struct ObjectStateWords {
    be<int32_t> scatterCount;       // +0x00  0x82578FBC the shared scatter table (count, points)
    be<uint32_t> scatterPoints;     // +0x04
    be<int32_t> modeObjectRequest;  // +0x08  0x82578FC4 ModeObjectRequest
    be<int32_t> glowKind4Count;     // +0x0C  0x82578FC8 GlowKind4Count
    be<int32_t> character19WordA;   // +0x10  0x82578FCC
    be<int32_t> character19WordB;   // +0x14  0x82578FD0
};
static_assert(offsetof(ObjectStateWords, modeObjectRequest) == 8 && sizeof(ObjectStateWords) == 24);
inline constexpr GuestAddress kObjectStateWordsAddress = 0x82578FBC;
inline GuestPtr<ObjectStateWords> ObjectStates() { return GuestPtr<ObjectStateWords>(kObjectStateWordsAddress); }

// The character-19 variant word (-1: none chosen).
inline constexpr GuestAddress kCharacter19VariantAddress = 0x82521878;

// An anchor's work area.
struct AnchorObject {
    GuestPtr<FighterRecord> fighter;  // +0x00
    uint8_t pointSource[40];          // +0x04  a trail sampler, written by SetUpTrailSampler
    be<float> offset[3];              // +0x2C
    uint8_t pad_38[4];                // +0x38
    be<float> position[3];            // +0x3C
    uint8_t pad_48[4];                // +0x48
    be<int32_t> childCount;           // +0x4C
    be<int32_t> follow;               // +0x50  1: recompute every update
    be<uint32_t> node;                // +0x54
};
static_assert(offsetof(AnchorObject, offset) == 44 && offsetof(AnchorObject, position) == 60);
static_assert(offsetof(AnchorObject, childCount) == 76 && offsetof(AnchorObject, follow) == 80);
static_assert(sizeof(AnchorObject) == 88);

// A glow object's work area; its first 76 bytes are the draw descriptor the
// draw layers read.
struct GlowObject {
    uint8_t pad_00[14];               // +0x00
    uint8_t drawFlags;                // +0x0E  0x40: visible
    uint8_t pad_0F[37];               // +0x0F
    uint8_t sortKey;                  // +0x34
    uint8_t variantKey;               // +0x35  255 - variant
    uint8_t drawKind;                 // +0x36  5 or 8
    uint8_t pad_37;                   // +0x37
    be<float> baseSize;               // +0x38
    be<float> size;                   // +0x3C
    uint8_t pad_40[4];                // +0x40
    be<float> intensity;              // +0x44
    uint8_t byte48;                   // +0x48  1
    uint8_t byte49;                   // +0x49  2 (kinds 0..4)
    be<uint16_t> short4A;             // +0x4A  1
    be<uint32_t> kindWord;            // +0x4C
    uint8_t pad_50[8];                // +0x50
    be<int32_t> variant;              // +0x58
    be<int32_t> word5C;               // +0x5C  0 kind 3, 2 kinds 0, 1, 2, 4
    uint8_t pad_60[20];               // +0x60
    be<float> position[3];            // +0x74
    be<float> float80;                // +0x80  1.0
    be<float> params[4];              // +0x84
    uint8_t pad_94[64];               // +0x94
    be<int32_t> kind;                 // +0xD4
    be<int32_t> duration;             // +0xD8  frames, or -k: decay entry k - 1
    be<int32_t> registration;         // +0xDC  0: registered
    be<int32_t> tracked;              // +0xE0
    be<uint32_t> layerMask;           // +0xE4
    be<float> level;                  // +0xE8  decay mode
    be<float> factor;                 // +0xEC
    be<float> remaining;              // +0xF0  duration mode
    be<float> total;                  // +0xF4
    be<uint32_t> anchor;              // +0xF8
    be<float> baseParams[4];          // +0xFC
    GuestPtr<FighterRecord> fighter;  // +0x10C
    be<uint32_t> node;                // +0x110
    be<uint32_t> backReference;       // +0x114
    be<int32_t> frameCounter;         // +0x118
};
static_assert(offsetof(GlowObject, sortKey) == 52 && offsetof(GlowObject, baseSize) == 56);
static_assert(offsetof(GlowObject, intensity) == 68 && offsetof(GlowObject, byte48) == 72);
static_assert(offsetof(GlowObject, kindWord) == 76 && offsetof(GlowObject, variant) == 88);
static_assert(offsetof(GlowObject, position) == 116 && offsetof(GlowObject, params) == 132);
static_assert(offsetof(GlowObject, kind) == 212 && offsetof(GlowObject, registration) == 220);
static_assert(offsetof(GlowObject, level) == 232 && offsetof(GlowObject, remaining) == 240);
static_assert(offsetof(GlowObject, anchor) == 248 && offsetof(GlowObject, baseParams) == 252);
static_assert(offsetof(GlowObject, fighter) == 268 && offsetof(GlowObject, backReference) == 276);
static_assert(sizeof(GlowObject) == 284);

// The transition tables.
struct WideTransition {
    be<uint32_t> mode;         // +0x00  1 first leg, 2 second leg
    be<uint32_t> phase;        // +0x04  0 a single leg, 3 a pulse
    uint8_t pad_08[4];         // +0x08
    be<float> extra;           // +0x0C
    be<float> current;         // +0x10
    be<float> firstTarget;     // +0x14
    be<float> secondTarget;    // +0x18
    be<float> rate;            // +0x1C
    uint8_t pad_20[4];         // +0x20
    be<float> firstDuration;   // +0x24
    be<float> holdDuration;    // +0x28
    be<float> secondDuration;  // +0x2C
};
static_assert(offsetof(WideTransition, current) == 16 && offsetof(WideTransition, rate) == 28);
static_assert(offsetof(WideTransition, firstDuration) == 36 && sizeof(WideTransition) == 48);

struct FighterTransition {
    be<uint32_t> mode;         // +0x00  2 first leg, 1 second leg
    be<uint32_t> phase;        // +0x04
    be<float> current;         // +0x08
    be<float> secondTarget;    // +0x0C
    be<float> firstTarget;     // +0x10
    be<float> rate;            // +0x14
    uint8_t pad_18[4];         // +0x18
    be<float> firstDuration;   // +0x1C
    be<float> holdDuration;    // +0x20
    be<float> secondDuration;  // +0x24
    uint8_t pad_28[4];         // +0x28
};
static_assert(offsetof(FighterTransition, rate) == 20 && offsetof(FighterTransition, firstDuration) == 28);
static_assert(sizeof(FighterTransition) == 44);

inline constexpr GuestAddress kWideTransitionTableAddress = 0x82576CB0;
inline constexpr GuestAddress kFighterTransitionTableAddress = 0x82576D40;
inline GuestPtr<WideTransition> WideTransitionEntry(int32_t i) {
    return GuestPtr<WideTransition>(kWideTransitionTableAddress + 48u * static_cast<uint32_t>(i));
}
inline GuestPtr<FighterTransition> FighterTransitionEntry(int32_t i) {
    return GuestPtr<FighterTransition>(kFighterTransitionTableAddress + 44u * static_cast<uint32_t>(i));
}

// The intensity fade task's work area.
struct IntensityFade {
    be<float> start;   // +0x00
    be<float> target;  // +0x04
    be<float> t;       // +0x08
    be<float> step;    // +0x0C
    be<float> delay;   // +0x10
};
static_assert(sizeof(IntensityFade) == 20);

// The effect texture task's work area (the effect system reads it).
struct EffectTextureWork {
    uint8_t pad_00[10];                                      // +0x00
    uint8_t byte0A;                                          // +0x0A  1
    uint8_t pad_0B;                                          // +0x0B
    be<float> float0C;                                       // +0x0C  0.0
    be<uint32_t> slotBits;                                   // +0x10  address of ObjectSlotBits
    be<uint32_t> textureSet;                                 // +0x14
    uint8_t byte18, byte19, byte1A, pad_1B, byte1C, byte1D;  // +0x18  0, 40, 16, -, 0, 0
};
static_assert(offsetof(EffectTextureWork, slotBits) == 16 && offsetof(EffectTextureWork, byte1C) == 28);

// ---- image data -----------------------------------------------------------------------------
// Host memory: tables and constants of the game image whose address is not
// known, filled by the image loader or a test.

inline constexpr int kDecayEntryCount = 8;
inline constexpr int kVariantRowLength = 60;
inline constexpr int kColourSelectorCount = 64;

struct ObjectImageData {
    uint8_t cycleLimitsA[33] = {};
    uint8_t cycleLimitsB[33] = {};
    uint8_t cycleLimitsPad[2] = {};  // the bytes before the float, named so that a copy of the record is defined
    float renderPairK = 0.0f;
    // anchors
    GuestAddress pointVariantTable = 0;  // 32-byte entries (their address is what the point source keeps)
    GuestAddress variantIndexTable = 0;  // signed 16-bit entries, rows of 60
    uint32_t variantIndexCount = 0;      // entries the table holds
    uint32_t specialPoints[4] = {};      // points 30..33: their bones (also called FighterPointBones)
    // glows
    uint32_t glowKindWords[6] = {};
    float decayFactors[kDecayEntryCount] = {};
    float glowSize = 0.0f, kind3Size = 0.0f, blinkScale = 0.0f, layerThreshold = 0.0f, decayThreshold = 0.0f;
    float kind5A = 1.0f, kind5B = 1.0f, kind5C = 1.0f;
    uint16_t sortKeyA = 0, sortKeyB = 0;
    // spawn groups and state objects
    float groupK[9] = {};  // K1..K8 at 1..8
    float scatterR = 0.0f;
    // handlers
    int32_t pointObjectTypes[3] = {};
    int32_t targetPartKinds[14] = {};
    int32_t timedTypes[16] = {};
    int32_t timedCounts[16] = {};
    int32_t timedIndexes[16] = {};
    float timedScales[16] = {};
    float kind14Scale = 0.0f, selectedAScale = 0.0f, selectedBScale = 0.0f, returnDuration = 0.0f;
    float fadeTarget = 0.0f, fadeStep = 0.0f, fadeDelay = 0.0f, burstDuration = 0.0f;
    GuestAddress fadeDescriptor = 0, fadeName = 0;
    // state objects
    float t2[5] = {};  // T21..T25
    float t32 = 0.0f, lastingScale = 0.0f, replacedDuration = 0.0f, replacedScale = 0.0f;
    int16_t colourSelectors[kColourSelectorCount] = {};
    // mode object sets
    float anchorOffset19[3] = {};
    float colourC1[4] = {}, colourC2[4] = {};
    float k24 = 0.0f;
    // effect work memory
    int32_t effectDataDigit = 0;
    uint32_t effectDataWord = 0;
};
inline ObjectImageData g_objectImageData{};

// ---- shared control (pools, slot bits, cycle counters) -------------------------------------

void MarkObjectDead(GuestPtr<framework::TaskNode> node);
int32_t IsObjectLinkDone(GuestPtr<framework::TaskNode> node);
void ClearObjectLinkFlags(GuestAddress object);
void SetSlotBit(int32_t n);  // 0x8218C0A8
void EndObjectPoolTasks(int32_t poolIndex);
uint32_t GetObjectFreezeFlag();
// Clears the pool table, the texture set word and the slot bits, resets the
// time scale, rebuilds the shared scatter table and sets the render pair.
void ResetObjectControlState();  // 0x8218DFE8, also called InitObjectControl
GuestPtr<framework::TaskNode> PoolRoot(int32_t index);

// ---- transitions -------------------------------------------------------------------------------

void StartWideTransition(GuestPtr<FighterRecord> fighter, float duration, float target, float extra);
void StartWideReturn(GuestPtr<FighterRecord> fighter, float duration, float target, float extra);
void StartWidePulse(GuestPtr<FighterRecord> fighter, float firstDuration, float hold, float secondDuration,
                    float firstTarget, float secondTarget, float extra);
void StartFighterTransition(GuestPtr<FighterTransition> entry, float duration, float target);
void StartFighterReturn(GuestPtr<FighterTransition> entry, float duration, float target);
void StartFighterPulse(GuestPtr<FighterTransition> entry, float firstDuration, float hold, float secondDuration,
                       float firstTarget, float secondTarget);

// ---- state objects, work memory, mode object sets -----------------------------------------

// Named arena 8, the effect work memory: its state halfword is -1 while the
// memory mode has no such arena; the scene flow sets it to 2 before it sets
// the arena up, and the object master task's end clears it.
inline constexpr int32_t kEffectWorkArenaIndex = 8;
inline GuestPtr<framework::NamedArena> EffectWorkArena() { return flow::GetNamedArena(kEffectWorkArenaIndex); }
// The effect work memory of a freshly laid-out arena 8: the effect data area
// and the block pool behind it; the pool, or 0 when the arena is not in use or
// not empty. Also called CloseEventStreamRecord.
GuestAddress SetupEffectWorkMemory();  // 0x8218E678
// The object master task under `parent` and the pool roots under it. Also
// called SpawnEventStreamTask.
void StartObjectPoolRoots(GuestPtr<framework::TaskNode> parent, int32_t priority);  // 0x8218E750
// Readies the spotlight's opponent (no part of the game describes it yet).
void PrepareSpotlightOpponent(GuestAddress fighter);  // 0x8218E4B0
void ClearSpawnedObjects(GuestAddress fighter);       // 0x8218E510
void EndFamilyAObjects(GuestAddress fighter);
GuestPtr<framework::TaskNode> SpawnPooledObjectTask(int32_t rootIndex, int32_t priority, uint32_t flags,
                                                    uint32_t startRoutine, uint32_t updateRoutine,
                                                    uint32_t endRoutine);  // also called SpawnPoolObjectTask
void ClearObjectBackReference(GuestAddress record);
void MarkObjectPoolsReady(GuestPtr<framework::TaskNode> node);
void UpdateObjectControl(GuestPtr<framework::TaskNode> node);
void ClearObjectPoolTable(GuestPtr<framework::TaskNode> node);
void UpdateFighterPoolRoot(GuestPtr<framework::TaskNode> node);
void StartEffectTextureTask(GuestPtr<framework::TaskNode> node);
void UpdateEffectTextureTask(GuestPtr<framework::TaskNode> node);
void SpawnModeObjectSet(GuestAddress fighter);  // 0x8218E1B0

// ---- the fighter motion value ----------------------------------------------------------------

// The fighter's 16-bit motion value (+5816) from its current motion record.
void UpdateFighterMotionValue(
    GuestPtr<FighterRecord> fighter);  // 0x8218C1A0, also called UpdateEffectiveAttackLevel, GetFighterMotionSoundId
// A float query of the contact handling; always 0.0. Also called QueryContactStrength.
float ReturnZeroFloat();  // 0x8218DFD8

}  // namespace game::fight
