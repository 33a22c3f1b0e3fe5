// The fixture image's mode table as the game reads it: each mode's start,
// update and end routines, checked against what the roads expect of them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/flow/scene_records.h"
#include "tests/determinism/image_file.h"

namespace fixture_image {

// A mode and the routines its entry should name (0 for none).
struct ExpectedMode {
    int32_t mode;
    guest::GuestAddress start, update, end;
};

// The game's own lookup: the first entry of the mode's id, else the end
// entry's (id -1).
inline guest::GuestAddress FindModeEntry(const ImageFile& image, int32_t mode) {
    guest::GuestAddress at = game::flow::kModeTableAddress;
    for (int n = 0; n < 256; ++n, at += sizeof(game::flow::ModeTableEntry)) {
        const int32_t id = static_cast<int32_t>(image.Word(at));
        if (id == mode || id == -1) break;
    }
    return at;
}

// Each mode has an entry of its own, naming the routines expected of it.
template <size_t N>
void ExpectModeEntries(const ImageFile& image, const ExpectedMode (&modes)[N]) {
    using game::flow::ModeTableEntry;
    for (const ExpectedMode& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        const guest::GuestAddress at = FindModeEntry(image, m.mode);
        ASSERT_EQ(static_cast<int32_t>(image.Word(at)), m.mode) << "the mode has an entry of its own";
        EXPECT_EQ(image.Word(at + offsetof(ModeTableEntry, start)), m.start);
        EXPECT_EQ(image.Word(at + offsetof(ModeTableEntry, update)), m.update);
        EXPECT_EQ(image.Word(at + offsetof(ModeTableEntry, end)), m.end);
    }
}

}  // namespace fixture_image
