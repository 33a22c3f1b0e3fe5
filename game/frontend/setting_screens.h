// The setting screens the system hub opens and their building blocks: the
// text panel (a heading task: one or two lines inside an animated screen
// element), the confirmation dialog, the audio options screen, the page
// viewer, the calibration screen and the small screen elements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/list_records.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- the text panel: a HeadingTask ------------------------------------------------

inline constexpr uint32_t kHeadingTextBytes = 64;

struct HeadingTask {
    uint8_t node[0x50];               // +0x00  TaskNode fields (+0 the class descriptor)
    char text[kHeadingTextBytes];     // +0x50  the heading, at most 63 characters
    char subtext[kHeadingTextBytes];  // +0x90  the sub-heading, the same
    uint8_t textLength;               // +0xD0  full length modulo 256; 0 = none
    uint8_t subtextLength;            // +0xD1
    uint8_t pad_D2[2];                // +0xD2
    be<float> position[4];            // +0xD4  x, y, depth, a fourth value: the element's first 16 bytes
    be<float> headingX;               // +0xE4
    be<GuestAddress> element;         // +0xE8  the background element's work area
};
static_assert(offsetof(HeadingTask, text) == 80 && offsetof(HeadingTask, subtext) == 144);
static_assert(offsetof(HeadingTask, textLength) == 208 && offsetof(HeadingTask, subtextLength) == 209);
static_assert(offsetof(HeadingTask, position) == 212 && offsetof(HeadingTask, headingX) == 228);
static_assert(offsetof(HeadingTask, element) == 232 && sizeof(HeadingTask) == 236);

// The text panel's class descriptor (update UpdateHeadingTask).
inline constexpr GuestAddress kTextPanelDescriptorAddress = 0x8200E2F4;
// The name the screens give their text panel's task.
inline constexpr GuestAddress kTextPanelTaskName = 0x8200E560;
// The durations every setting screen's text panel opens and closes in.
inline constexpr GuestAddress kPanelOpenFramesAddress = 0x82003F88;
inline constexpr GuestAddress kPanelCloseFramesAddress = 0x82003F64;

// Turns a spawned node into a text panel: both texts copied, the element
// spawned under it. Answers the node. Also called StartCharacterObjectTask.
GuestAddress StartTextPanelTask(GuestAddress node, GuestAddress text, GuestAddress subtext, uint32_t unused4,
                                uint32_t unused5, uint32_t elementWord, float openFrames,
                                float closeFrames);  // guest 0x821702C0
// Also called SetCharacterObjectTitle.
void SetHeadingText(GuestAddress node, GuestAddress text);  // guest 0x82170200
// Also called SetCharacterObjectSubtitle.
void SetHeadingSubtext(GuestAddress node, GuestAddress text);  // guest 0x82170260

// Spawns a passive child of `parent` and makes it a text panel with `text`;
// the panel node, or 0 when the pool gave none.
GuestAddress SpawnTextPanel(GuestAddress parent, GuestAddress text);

}  // namespace game::frontend
