// The character viewer's values in the fixture game that no image address
// holds: its text pages' and voice list's layout, the free look's rates and
// bounds, and the formats they print with, in a block of the fixture's own
// stretch of the image, which the headless world reads into the viewer's
// named places before the game's boot, as it reads the result screens'.
// viewer_files.cpp writes the block with the viewer's menu.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/flow/viewer/character_viewer.h"
#include "guest/kit.h"

namespace fixture {

class FixtureGame;

// The block (a page of its own below the result screens' values): the
// letters 'VIEW', the byte counts of the two host records that follow, then
// the pages' record and the free look's, word by word.
inline constexpr uint32_t kViewerValuesAddress = 0x82666000;
inline constexpr uint32_t kViewerValuesMagic = 0x56494557;  // "VIEW"
inline constexpr uint32_t kViewerValuesHeader = 16;
static_assert(sizeof(game::flow::ViewerPagesImageData) % 4 == 0);
static_assert(sizeof(game::flow::ViewerFreeLookImageData) % 4 == 0);
static_assert(kViewerValuesAddress + kViewerValuesHeader + sizeof(game::flow::ViewerPagesImageData) +
                  sizeof(game::flow::ViewerFreeLookImageData) <=
              kViewerValuesAddress + 0x1000);

// The viewer's text pages' ids: the viewer's own text table (kind 10), which
// the stage's loader installs from the viewer's data block: a character's
// profile is its entry 1 + the character id, a stage's text its entry 0x41
// + the stage kind.
inline constexpr uint32_t kViewerProfileTextBase = 0x0A000001;
inline constexpr uint32_t kViewerStageTextBase = 0x0A000041;
inline constexpr uint32_t kViewerProfileTexts = 33;
inline constexpr uint32_t kViewerStageTexts = 16;

// The free look's rates by role: a full push of the stick turns the camera
// a hundredth of a turn a frame sideways and half that up or down, within
// a fifth of a turn either way.
inline constexpr float kFreeLookYawRate = 0.01f;
inline constexpr float kFreeLookPitchRate = 0.005f;
inline constexpr float kFreeLookPitchBound = 0.2f;

// The host-side values of the viewer, for the headless world to set before
// the boot runs: copied from the image's viewer block word by word (each
// word big-endian there). False (nothing set) when the image holds none or a
// block of other sizes.
inline bool ApplyViewerValues() {
    using game::flow::ViewerFreeLookImageData;
    using game::flow::ViewerPagesImageData;
    if (guest::Load32(kViewerValuesAddress) != kViewerValuesMagic) return false;
    if (guest::Load32(kViewerValuesAddress + 4) != sizeof(ViewerPagesImageData) ||
        guest::Load32(kViewerValuesAddress + 8) != sizeof(ViewerFreeLookImageData))
        return false;
    const auto copy = [](auto& record, uint32_t from) {
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (uint32_t at = 0; at < sizeof(record); at += 4) {
            const uint32_t v = guest::Load32(from + at);
            std::memcpy(bytes + at, &v, 4);
        }
    };
    const uint32_t pages = kViewerValuesAddress + kViewerValuesHeader;
    copy(game::flow::g_viewerPagesImageData, pages);
    copy(game::flow::g_viewerFreeLookImageData, pages + sizeof(ViewerPagesImageData));
    return true;
}

void AddViewerFiles(FixtureGame& game);

}  // namespace fixture
