// A stage ground set up in guest memory for the fight tests.
#pragma once

#include <stdexcept>

#include "game/fight/ground/ground.h"
#include "support/ground_data.h"

namespace ground_testing {

using guest::GuestAddress;

// Puts the little-endian data at `at` and sets the stage's ground up from it
// (the stage's colour words are written from the stage tables as they stand);
// answers whether the flags rose.
// `size` is what the stage loader says the data holds (all of it by default).
inline bool SetUpGround(GuestAddress at, const std::vector<uint8_t>& littleEndian, size_t size = SIZE_MAX) {
    WriteGuest(at, littleEndian);
    game::fight::SetUpStageGround(at, static_cast<uint32_t>(size == SIZE_MAX ? littleEndian.size() : size));
    return game::fight::IsGroundDataActive() != 0;
}

// A stage ground in place for a scope: the image constants filled and the
// grid of `layout` set up in guest memory; the constants cleared at the end.
class GroundScope {
public:
    static constexpr GuestAddress kDataAddress = 0x2F000000;
    explicit GroundScope(const GridLayout& layout) {
        FillGroundImageData();
        if (!SetUpGround(kDataAddress, BuildGroundData(layout, false))) throw std::runtime_error("ground refused");
    }
    ~GroundScope() {
        game::fight::ClearGroundFlags();
        g_groundImageData = game::fight::GroundImageData{};
    }
    GroundScope(const GroundScope&) = delete;
    GroundScope& operator=(const GroundScope&) = delete;
};

}  // namespace ground_testing
