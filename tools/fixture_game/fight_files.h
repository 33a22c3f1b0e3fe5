// The fixture game's fight files beside the fighters and the stage: the
// computer opponent's data, the fight's sound packs, the HUD's files and the
// effect data the motion events name. Each is written from the format the
// game's reader reads and built here, by itself, so that the readers' tests
// read the very bytes the data folder holds; effect_files.cpp,
// fight_sounds.cpp, hud_files.cpp and opponent_files.cpp put them in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_data.h"
#include "game/opponent/cpu_records.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

// ---- the computer opponent's data ---------------------------------------------------------------

// The pad inputs of an opponent sequence word (operation 1): bit k of the
// operand stands for the k-th input mask of the sequence interpreter.
enum OpponentInput : uint16_t {
    kOpponentUp = 1u << 2,       // the up direction
    kOpponentBack = 1u << 4,     // the left direction
    kOpponentForward = 1u << 6,  // the right direction
    kOpponentDown = 1u << 8,     // the down direction
    kOpponentPunch = 1u << 10,   // the first action button
    kOpponentKick = 1u << 11,    // the second action button
    kOpponentGuard = 1u << 12,   // the third action button
};

// One made-up action of the opponent: a name for CONTENTS.txt, its inputs
// held for a number of frames each, and the reach it is chosen at.
struct OpponentMove {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> inputs;  // (inputs, frames), in order
    uint16_t reach;
};

inline const std::vector<OpponentMove>& OpponentMoves() {
    static const std::vector<OpponentMove> moves = {
        {"walk in", {{kOpponentForward, 24}}, 4000},   {"jab", {{kOpponentPunch, 6}, {0, 10}}, 800},
        {"kick", {{kOpponentKick, 6}, {0, 14}}, 1000}, {"guard", {{kOpponentGuard, 30}}, 1200},
        {"step back", {{kOpponentBack, 16}}, 600},     {"jump", {{kOpponentUp, 8}, {0, 20}}, 2000},
    };
    return moves;
}

// The weight every made-up action has in every behaviour set (its high byte
// is what makes an action a candidate).
inline constexpr uint16_t kOpponentMoveWeight = 0x3200;

// The opponent's data file: an offset table of the sequence words (entry 0),
// the action table (1), two entries the opponent does not read (2, 3), the
// weight table (4) and the move list's references (5: 22 nested entries, 6: 8
// pages), all empty pages and moves: the move list has nothing to show.
inline Bytes OpponentDataFile() {
    using namespace game::opponent;
    const std::vector<OpponentMove>& moves = OpponentMoves();
    Writer sequence;
    std::vector<uint16_t> starts;
    for (const OpponentMove& m : moves) {
        starts.push_back(static_cast<uint16_t>(sequence.size() / 4));
        for (const auto& [inputs, frames] : m.inputs) sequence.U32(0x00010000u | inputs).U32(frames);
        sequence.U32(0x00050005u);  // the sequence's end
    }
    Writer actions;
    actions.U32(static_cast<uint32_t>(moves.size()));
    for (size_t n = 0; n < moves.size(); ++n) {
        Bytes entry(kCpuActionEntrySize, 0);
        SetBe16(entry, 2, starts[n]);
        SetBe16(entry, kCpuActionReachOffset, moves[n].reach);
        actions.Raw(entry);
    }
    Bytes weights(kCpuWeightTableBytes, 0);
    for (uint32_t set = 0; set < kCpuWeightTableBytes / (2u * kCpuMaxCandidates); ++set)
        for (size_t n = 0; n < moves.size(); ++n)
            SetBe16(weights, 2 * (set * kCpuMaxCandidates + n), kOpponentMoveWeight);
    std::vector<Bytes> moveRefs(kCpuMoveRefCount, Bytes(4, 0)), pageRefs(kCpuPageRefCount, Bytes(8, 0));
    return OffsetTableBlock({sequence.Take(), actions.Take(), Bytes(4, 0), Bytes{}, weights, OffsetTableBlock(moveRefs),
                             OffsetTableBlock(pageRefs)});
}

// The data numbers the fixture gives a data file (a fighter's record names
// its file by number; 0 until the fight sets one).
inline constexpr int kOpponentDataNumbers[] = {0, 1, 2};

}  // namespace fixture
