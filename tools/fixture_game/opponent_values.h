// The computer opponent's values of the fixture game that the game keeps in
// its image where no address of theirs is known: made up by role, so that an
// opponent at the fight's level walks in from afar, strikes and guards close
// up and steps back when it is too close. They lie in a block of the
// fixture's own stretch of the image (computer_files.cpp writes it), which
// the window program and the headless world read into the opponent's named
// places before the game's boot, as they read the result screens' values.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/opponent/cpu_records.h"
#include "guest/kit.h"

namespace fixture {

// The distances that part the opponent's bands (the fight's distance between
// the fighters, the same for every character): band 1 within reach of a
// strike, band 2 a step away, band 3 the fight's opening distance, band 4
// far, band 5 beyond. The fifth float of a row is not read.
inline constexpr float kOpponentBandLimits[5] = {1.3f, 2.2f, 3.4f, 5.0f, 0.0f};
inline constexpr uint32_t kOpponentBandTableBytes = 20u * game::opponent::kCpuCharacterCount;

// The reach of an action in the opponent's data (its 16-bit reach word)
// times this is a distance: a reach of 1000 is one unit of the fight.
inline constexpr float kOpponentReachScale = 0.001f;

// The block (a page of its own below the viewer's values): the letters
// 'CPUV', the byte counts of the host record and of the band table, then the
// record word by word and the band table (five floats a character), which
// the record's band table address names.
inline constexpr uint32_t kOpponentValuesAddress = 0x82667000;
inline constexpr uint32_t kOpponentValuesMagic = 0x43505556;  // "CPUV"
inline constexpr uint32_t kOpponentValuesHeader = 16;
static_assert(sizeof(game::opponent::CpuImageData) % 4 == 0);
inline constexpr uint32_t kOpponentBandTableAddress =
    (kOpponentValuesAddress + kOpponentValuesHeader + sizeof(game::opponent::CpuImageData) + 15u) & ~15u;
static_assert(kOpponentBandTableAddress + kOpponentBandTableBytes <= kOpponentValuesAddress + 0x1000);
// After the band table: the action objects' class tables (two words a class,
// in the objects' order), which the record's class words name.
inline constexpr uint32_t kOpponentClassTablesAddress =
    (kOpponentBandTableAddress + kOpponentBandTableBytes + 15u) & ~15u;
static_assert(kOpponentClassTablesAddress + 8u * game::opponent::kCpuActionObjectCount <=
              kOpponentValuesAddress + 0x1000);

// The opponent's image values by role; the band table is the block's.
inline game::opponent::CpuImageData OpponentValues() {
    using namespace game::opponent;
    CpuImageData values;
    CpuImageData& v = values;
    // Chances are out of 100; the round-robin draws scale into that range.
    v.fullChance = 100.0f;
    v.drawScale = 100.0f;
    v.drawScaleAlt = 100.0f;
    // An opponent's reaction to a hit it takes: a sidestep about half the time.
    v.reactionThreshold = 50.0f;
    v.opponentWindowTime = 0.0f;
    v.characterRuleDistance = 3.0f;

    // The attack roll by level: the chance to strike per distance band
    // (columns 2..6 for bands 1..5), rising with the level; a little more
    // when the opponent is open (columns 9, 13, 15, 16, 17).
    for (int32_t level = 0; level <= kCpuMaxLevel; ++level) {
        float* p = v.attackParams[level];
        const float rise = static_cast<float>(level) * 2.0f;
        p[2] = 30.0f + rise;  // within reach
        p[3] = 4.0f + rise;   // a step away
        p[4] = 2.0f;
        p[5] = 0.0f;
        p[6] = 0.0f;
        p[9] = 5.0f;
        p[13] = 5.0f;
        p[15] = 5.0f;
        p[16] = 10.0f;
        p[17] = 5.0f;
    }
    v.attackStartValue = 10.0f;
    v.attackFactor7 = 1.0f;
    v.attackBonus13 = 0.0f;
    v.attackRuleDistance29 = 3.0f;
    for (float& bar : v.attackVetoBars) bar = 0.0f;

    // The movement choice by level: the chance to move per band (columns 0..3
    // for bands 1..4, 4 beyond), column 6 when the fighter is guarding, and
    // the urge a think step without movement adds (column 8, taken off the
    // urge: a negative value makes standing still ever more restless).
    for (int32_t level = 0; level <= kCpuMaxLevel; ++level) {
        float* p = v.moveParams[level];
        p[0] = 30.0f;
        p[1] = 70.0f;
        p[2] = 85.0f;
        p[3] = 95.0f;
        p[4] = 100.0f;
        p[6] = 0.0f;
        p[8] = -0.5f;
    }
    v.moveUrgeAfterEscape = 0.0f;
    v.moveUrgeStep = 5.0f;
    // Where a movement goes, by band (out of 100): close up it mostly steps
    // back, a step away it mostly closes in, farther it walks in. The fixture's
    // fighters have no sidestep (the keypad's up and down, directions 1 and 2),
    // so no movement goes aside.
    constexpr int32_t kToward = 4, kAway = 8;
    const int32_t directions[kCpuMoveWeightSlots] = {kToward, kAway, 0, 0, 0, 0, 0, 0};
    for (int32_t k = 0; k < kCpuMoveWeightSlots; ++k) v.moveDirections[k] = directions[k];
    const uint8_t weights[kCpuMoveWeightRows][2] = {
        {100, 0},  // no band yet: in
        {30, 70},  // within reach
        {85, 15},  // a step away
        {100, 0},  // the opening distance
        {100, 0},  // far
        {100, 0},  // beyond
        {100, 0},  // (not a band)
        {30, 70},  // the opponent's special rule
    };
    for (int32_t row = 0; row < kCpuMoveWeightRows; ++row)
        for (int32_t k = 0; k < 2; ++k) v.moveWeights[row][k] = weights[row][k];

    // The search for an action: its reach, in the fight's units, is tried
    // against the distance, within one unit near and half a unit close up.
    v.reachScale = kOpponentReachScale;
    v.reachSkipThreshold = 0.0f;
    v.reachRangeStep = 1.0f;
    v.reachNearLimit = 2.0f;
    v.reachAdd8 = 0.5f;
    v.reachAdd67Near = 0.25f;
    v.reachAdd67Far = 0.5f;
    v.sequenceRandomRange = 1.0f;
    v.halfFrame = 0.5f;
    // The band index of a fighter (no band value is known: every fighter is
    // in band 1 of the actions' own-band bits).
    v.bandFirst = 0.5f;
    v.bandStep = 1.0f;
    v.bandNegativeScale = 1.0f;

    // The tactic decision: the chance per effective level to think again, the
    // same at every level (the game's own rules for the higher levels, their
    // reactions, still tell the levels apart there).
    for (int32_t level = 0; level <= kCpuMaxLevel; ++level) v.levelChances[level] = 20.0f;
    for (float& t : v.tacticThresholds) t = 50.0f;

    // The edge probe: a ring of one unit; the edge counts from a value of 0.5.
    v.edgeProbeRadius = 1.0f;
    v.edgeProbeAngleStep = 0.125f;
    v.edgeThreshold = 0.5f;

    v.bandLimitTable = kOpponentBandTableAddress;
    return values;
}

// The host-side values of the opponent, for the window program and the
// headless world to set before the boot runs: copied from the image's block
// word by word (each word big-endian there). False (nothing set) when the
// image holds none or a block of other sizes.
inline bool ApplyOpponentValues() {
    using game::opponent::CpuImageData;
    if (guest::Load32(kOpponentValuesAddress) != kOpponentValuesMagic) return false;
    if (guest::Load32(kOpponentValuesAddress + 4) != sizeof(CpuImageData) ||
        guest::Load32(kOpponentValuesAddress + 8) != kOpponentBandTableBytes)
        return false;
    CpuImageData values;
    auto* bytes = reinterpret_cast<uint8_t*>(&values);
    for (uint32_t at = 0; at < sizeof values; at += 4) {
        const uint32_t word = guest::Load32(kOpponentValuesAddress + kOpponentValuesHeader + at);
        std::memcpy(bytes + at, &word, 4);
    }
    // A record that names a band table elsewhere is not the fixture's.
    if (values.bandLimitTable != kOpponentBandTableAddress) return false;
    game::opponent::g_cpuImageData = values;
    return true;
}

}  // namespace fixture
