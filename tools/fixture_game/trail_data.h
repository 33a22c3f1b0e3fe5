// The fixture game's fighter trails: the tables and constants the trail
// objects, their histories and ribbons read, shared by the generator (which
// writes them into the game image), the headless fight (which fills the
// trails' host-side record from the image before the game starts) and the
// tests (which read the same bytes back), and the trail commands the fixture
// fighters' moves run.
//
// The trails' tables (the bone of each trail slot, the point pairs the hand
// and foot slots sample, the five trail styles with their colour sets, the
// saturation and alpha factors by trail state, the timed object types) are
// tables of the game image whose place is not known: the game keeps them in
// its host-side record (`g_trailImageData`). The fixture keeps them in a
// block of its own stretch of the image, `kTrailValuesAddress`: its magic
// word, the record's word count, the record's words as the game's build lays
// them out, and from `kTrailTablesOffset` on the tables the record points at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "game/records/fighter_record.h"

namespace fixture::trails {

using Bytes = std::vector<uint8_t>;

// The block, below the viewer's values in the fixture's stretch.
inline constexpr uint32_t kTrailValuesAddress = 0x82664000;
inline constexpr uint32_t kTrailValuesSize = 0x800;
inline constexpr uint32_t kTrailValuesMagic = 0x54524C31;  // "TRL1"
inline constexpr uint32_t kTrailTablesOffset = 0x100;

static_assert(sizeof(game::effects::TrailImageData) % 4 == 0 &&
              std::is_trivially_copyable_v<game::effects::TrailImageData>);
inline constexpr uint32_t kRecordWords = sizeof(game::effects::TrailImageData) / 4;
inline constexpr uint32_t kHeadBytes = 8;
static_assert(kHeadBytes + 4 * kRecordWords <= kTrailTablesOffset);

inline constexpr uint32_t kSlots = game::fight::kTrailSlotCount;  // 15
inline constexpr uint32_t kStyles = 5;
inline constexpr uint32_t kFactors = 11;  // by trail state 0..8 (+1), and the special state (10)
inline constexpr uint32_t kGateColours = 16;

// The tables in the block, by offset.
inline constexpr uint32_t kBoneTableOffset = kTrailTablesOffset;                             // 15 words
inline constexpr uint32_t kTimedTypesOffset = kBoneTableOffset + 4 * kSlots;                 // 15 words
inline constexpr uint32_t kPointPairsOffset = (kTimedTypesOffset + 4 * kSlots + 15) & ~15u;  // 2 x 32 bytes
inline constexpr uint32_t kEndPointsOffset = kPointPairsOffset + 64;                         // 2 x 16 bytes
inline constexpr uint32_t kStyleRecordsOffset = kEndPointsOffset + 32;                       // 5 x 16 bytes
inline constexpr uint32_t kColourSetTableOffset = kStyleRecordsOffset + 16 * kStyles;        // 5 words (+ pad)
inline constexpr uint32_t kColourSetsOffset = kColourSetTableOffset + 32;                    // 5 x 4 x 16 bytes
inline constexpr uint32_t kSaturationOffset = kColourSetsOffset + 64 * kStyles;              // 11 floats
inline constexpr uint32_t kAlphaOffset = kSaturationOffset + 4 * kFactors;                   // 11 floats
inline constexpr uint32_t kAlphaAltOffset = kAlphaOffset + 4 * kFactors;                     // 11 floats
inline constexpr uint32_t kSlotGateOffset = kAlphaAltOffset + 4 * kFactors;                  // 16 bytes
inline constexpr uint32_t kFrameOffset = (kSlotGateOffset + kGateColours + 15) & ~15u;       // one 64-byte frame
inline constexpr uint32_t kTablesEnd = kFrameOffset + 64;
static_assert(kTablesEnd <= kTrailValuesSize);

// The fighters' bones the slots follow: the root, the hands (17 right,
// 21 left) and the feet (16 right, 20 left), as the fixture's skeleton
// numbers them.
inline constexpr uint32_t kRootBone = 1, kRightHand = 17, kLeftHand = 21, kRightFoot = 16, kLeftFoot = 20;

// The trail slots the fixture's moves arm, by role.
inline constexpr int16_t kJabSlot = 2;    // the right hand: a band that follows the trail state, smoothed
inline constexpr int16_t kKickSlot = 4;   // the right foot: a band measured on the motion, second style
inline constexpr int16_t kJumpSlot = 13;  // the root's end points: an edge ribbon in the third style
inline constexpr int16_t kLandSlot = 5;   // the left foot: an edge ribbon in the glowing style
inline constexpr int16_t kFallSlot = 3;   // the left hand: a wide band

// ---- byte helpers -------------------------------------------------------------------

inline void PutWord(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}
inline void PutHalf(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
inline void PutFloat(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutWord(b, at, v);
}
inline void PutFloats(Bytes& b, size_t at, std::initializer_list<float> fs) {
    for (float f : fs) PutFloat(b, at, f), at += 4;
}
inline uint32_t GetWord(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// ---- the values -----------------------------------------------------------------------

// The record's values: the tables of the block, the colour sets' hues taken
// from the trail (no hue marker -1: a set's own hue stays when the trail
// names none), and a fade of an eighth a frame (a quarter for a trail
// measured on its motion).
inline game::effects::TrailImageData MakeTrailImageData() {
    game::effects::TrailImageData d{};
    const uint32_t base = kTrailValuesAddress;
    d.boneTable = base + kBoneTableOffset;
    d.boneTableColour27 = base + kBoneTableOffset;
    d.pointPairs = base + kPointPairsOffset;
    d.endPoints = base + kEndPointsOffset;
    d.styleRecords = base + kStyleRecordsOffset;
    d.colourSets = base + kColourSetTableOffset;
    d.saturationFactors = base + kSaturationOffset;
    d.alphaFactors = base + kAlphaOffset;
    d.alphaFactorsAlt = base + kAlphaAltOffset;
    d.timedTypes = base + kTimedTypesOffset;
    d.timedTypesColour27 = base + kTimedTypesOffset;
    d.noHueMarker = -1.0f;
    d.burstScale = 1.5f;
    d.bandPeakArcLength = 0.4f;  // a band is widest two fifths along its length
    d.slotGate = base + kSlotGateOffset;
    d.slotGateCount = kGateColours;
    d.fadeStep = -0.125f;
    d.fadeStepMotion = -0.25f;
    d.bandWidthA = 0.08f;
    d.bandWidthB = 0.16f;
    return d;
}

// The tables, in a block of kTrailValuesSize bytes (only the table part is written).
inline void PutTrailTables(Bytes& b) {
    const uint32_t base = kTrailValuesAddress;
    // Slots 0..1 and 6..12 follow the root, 2..5 the hands and feet, 13
    // and 14 the root's end points.
    const uint32_t bones[kSlots] = {kRootBone, kRootBone, kRightHand, kLeftHand, kRightFoot,
                                    kLeftFoot, kRootBone, kRootBone,  kRootBone, kRootBone,
                                    kRootBone, kRootBone, kRootBone,  kRootBone, kRootBone};
    for (uint32_t s = 0; s < kSlots; ++s) PutWord(b, kBoneTableOffset + 4 * s, bones[s]);
    // The lane a slot's timed objects take: the lane of the slot's bone
    // (lane n + 2 follows bone n + 2), lane 0 for the root's slots.
    for (uint32_t s = 0; s < kSlots; ++s) PutWord(b, kTimedTypesOffset + 4 * s, bones[s] >= 2 ? bones[s] - 2 : 0u);
    // The hand slots' pair: a point at the knuckles and one up the forearm;
    // the foot slots': the toes and the heel (in the bone's frame).
    PutFloats(b, kPointPairsOffset, {0.0f, 0.1f, 0.0f, 0.05f, 0.0f, -0.15f, 0.0f});
    PutFloats(b, kPointPairsOffset + 32, {0.0f, 0.08f, 0.1f, 0.05f, 0.0f, 0.0f, -0.08f});
    // The root's end points: below and above the hips.
    PutFloats(b, kEndPointsOffset, {0.0f, -0.2f, 0.0f, 1.0f, 0.0f, 0.3f, 0.0f, 1.0f});
    // One frame, the whole sprite.
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (uint32_t k = 0; k < 4; ++k) PutFloats(b, kFrameOffset + 16 * k, {corners[k][0], corners[k][1]});
    // The styles: the glow sprite's draw slot (3) for the first two, the
    // spark's (0) for the third, the flash's (5) for the fourth and the
    // ring's (4) for the fifth; the third and fifth run through two and
    // three phases of the draw slot.
    const uint16_t slots[kStyles] = {3, 3, 0, 5, 4};
    const uint16_t frames[kStyles] = {1, 1, 2, 1, 3};
    for (uint32_t s = 0; s < kStyles; ++s) {
        const size_t at = kStyleRecordsOffset + 16 * s;
        PutWord(b, at, base + kFrameOffset);
        PutHalf(b, at + 4, slots[s]);
        PutHalf(b, at + 6, 1);  // one variant
        PutHalf(b, at + 12, frames[s]);
    }
    // The colour sets: four HSVA entries each (the edge's inner and outer
    // colours at the head, then at the tail); hue -1 takes the trail's.
    for (uint32_t s = 0; s < kStyles; ++s) {
        const uint32_t set = kColourSetsOffset + 64 * s;
        PutWord(b, kColourSetTableOffset + 4 * s, base + set);
        const float hue = s == 2 ? -1.0f : 0.1f + 0.15f * static_cast<float>(s);
        PutFloats(b, set, {hue, 0.6f, 1.0f, 0.9f, hue, 0.8f, 0.9f, 0.7f, hue, 0.5f, 0.7f, 0.2f, hue, 0.7f, 0.6f, 0.0f});
    }
    // Saturation and alpha by trail state: fuller as the state rises.
    for (uint32_t i = 0; i < kFactors; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kFactors - 1);
        PutFloat(b, kSaturationOffset + 4 * i, 0.5f + 0.5f * t);
        PutFloat(b, kAlphaOffset + 4 * i, 0.6f + 0.4f * t);
        PutFloat(b, kAlphaAltOffset + 4 * i, 0.4f + 0.5f * t);
    }
    // Slot 1's gate: open (2) for every colour number.
    for (uint32_t c = 0; c < kGateColours; ++c) b[kSlotGateOffset + c] = 2;
}

// The block of the trails' values, as the image holds it.
inline Bytes TrailValuesBlock() {
    Bytes b(kTrailValuesSize, 0);
    const game::effects::TrailImageData d = MakeTrailImageData();
    PutWord(b, 0, kTrailValuesMagic);
    PutWord(b, 4, kRecordWords);
    uint32_t words[kRecordWords];
    std::memcpy(words, &d, sizeof d);
    for (uint32_t n = 0; n < kRecordWords; ++n) PutWord(b, kHeadBytes + 4 * size_t{n}, words[n]);
    PutTrailTables(b);
    return b;
}

// Fills the record from a block of the trails' values at `blockAddress`;
// the reason when the bytes hold none or a table of the record lies outside
// the block (the record is then left alone).
inline std::optional<std::string> ReadTrailValuesBlock(const uint8_t* block, size_t size, uint32_t blockAddress,
                                                       game::effects::TrailImageData& out) {
    if (size < kHeadBytes) return std::string("the block is shorter than its head");
    if (GetWord(block) != kTrailValuesMagic) return std::string("the block has no trails' values");
    const uint32_t count = GetWord(block + 4);
    if (count != kRecordWords)
        return "the block holds a record of " + std::to_string(count) + " words where " + std::to_string(kRecordWords) +
               " are read";
    if (kHeadBytes + 4 * size_t{kRecordWords} > size) return std::string("the record runs past the bytes given");
    uint32_t words[kRecordWords];
    for (uint32_t n = 0; n < kRecordWords; ++n) words[n] = GetWord(block + kHeadBytes + 4 * size_t{n});
    game::effects::TrailImageData d;
    std::memcpy(static_cast<void*>(&d), words, sizeof d);
    // Every table the record names lies in the block, whole.
    const auto inside = [&](uint32_t address, uint32_t bytes) {
        return address == 0 ||
               (address >= blockAddress && address - blockAddress <= size && bytes <= size - (address - blockAddress));
    };
    const std::pair<uint32_t, uint32_t> tables[] = {{d.boneTable, 4 * kSlots},
                                                    {d.boneTableColour27, 4 * kSlots},
                                                    {d.pointPairs, 64},
                                                    {d.endPoints, 32},
                                                    {d.styleRecords, 16 * kStyles},
                                                    {d.colourSets, 4 * kStyles},
                                                    {d.saturationFactors, 4 * kFactors},
                                                    {d.alphaFactors, 4 * kFactors},
                                                    {d.alphaFactorsAlt, 4 * kFactors},
                                                    {d.timedTypes, 4 * kSlots},
                                                    {d.timedTypesColour27, 4 * kSlots},
                                                    {d.slotGate, d.slotGateCount}};
    for (const auto& [address, bytes] : tables)
        if (!inside(address, bytes)) return std::string("a table of the record lies outside the block");
    if (d.colourSets != 0)
        for (uint32_t s = 0; s < kStyles; ++s) {
            const uint32_t set = GetWord(block + (d.colourSets - blockAddress) + 4 * s);
            if (!inside(set, 64)) return std::string("a colour set of the record lies outside the block");
        }
    out = d;
    return std::nullopt;
}

// ---- the trail commands -----------------------------------------------------------------

// A trail command of a move's timed entries: the command number (1000, or
// 1024 for a smoothed trail), the slot, its life in frames (0x7FFF: to the
// motion's end), the samples it grows to, the mode (0 follows the trail
// state, 1 an edge ribbon, 2 and 3 bands, 6 the glowing edge) and the hue.
using Words = std::vector<int16_t>;
inline Words TrailCommand(bool smoothed, int16_t slot, int16_t life, int16_t target, int16_t mode, int16_t hue) {
    return {static_cast<int16_t>(smoothed ? 1024 : 1000), slot, life, target, mode, hue};
}
// The release of one slot's trail (the trail fades out from there).
inline Words DetachTrailCommand(int16_t slot) { return {1004, slot}; }
// The release of every slot's trail.
inline Words DetachAllTrailsCommand() { return {1004}; }

// The fixture moves' trails, as timed entries (a frame of the move's clock
// and the command then run), by the move's number (fighter_motions.h): the
// jab an edge ribbon after the hand that follows the trail state, smoothed
// (slot 2), released before its end; the kick a band after the foot that
// follows the trail state, measured on the motion (slot 4, which takes the
// second style); the jump an edge ribbon from the hips in the third style
// (slot 13) and, as it lands, a glowing edge after the left foot, smoothed
// (slot 5); the fall a wide band after the left hand, smoothed (slot 3); the
// get-up a timed object instead of a ribbon (mode 8: the slot's timed type,
// slot 6).
inline constexpr int16_t kToMotionEnd = 0x7FFF;
inline constexpr int16_t kFighterHue = 255, kGreyHue = 193;
inline std::vector<std::pair<int16_t, Words>> MoveTrails(int move) {
    switch (move) {
        case 4:  // the jab
            return {{0, TrailCommand(true, kJabSlot, 10, 8, 0, kFighterHue)}, {10, DetachTrailCommand(kJabSlot)}};
        case 5:  // the kick
            return {{2, TrailCommand(false, kKickSlot, kToMotionEnd, 12, 0, kFighterHue)}};
        case 9:  // the jump
            return {{0, TrailCommand(false, kJumpSlot, 14, 10, 4, 40)},
                    {12, TrailCommand(true, kLandSlot, 8, 6, 6, kGreyHue)}};
        case 7:  // the fall
            return {{0, TrailCommand(true, kFallSlot, 16, 12, 3, 120)}, {24, DetachAllTrailsCommand()}};
        case 8:  // the get-up
            return {{0, TrailCommand(false, 6, 12, -1, 8, kGreyHue)}};
        default:
            return {};
    }
}

}  // namespace fixture::trails
