// The link chains of the game image turned into world matrices for a
// model's node controllers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::fight {

struct ModelControllerBlock;

// One entry of the chain table (ChainTable): the chain's links.
struct ChainEntry {
    be<int32_t> linkCount;  // +0x00
    be<uint32_t> links;     // +0x04  guest address of the ChainLink records
};
static_assert(offsetof(ChainEntry, links) == 4);
static_assert(sizeof(ChainEntry) == 8);

// One link of a chain: its parent element, its translation and its angles.
struct ChainLink {
    be<int32_t> parent;        // +0x00  element of the matrix array
    be<float> translation[3];  // +0x04
    be<float> angles[3];       // +0x10  about x, y, z, in turns
};
static_assert(offsetof(ChainLink, translation) == 4 && offsetof(ChainLink, angles) == 16);
static_assert(sizeof(ChainLink) == 28);

// The chain table in the game image, indexed by chain number.

// Builds elements 1..n of `matrices` from chain `chain` (element 0, the root,
// is the caller's) and runs the model's node controllers on them. Also called
// PoseModelIntoMatrices.
void BuildChainMatrices(GuestPtr<fight::ModelControllerBlock> block, int32_t chain,
                        GuestPtr<framework::Matrix44> matrices, int32_t hold);  // 0x8216bef8

}  // namespace game::fight
