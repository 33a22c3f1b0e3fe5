// A pad device whose state is set from a 32-bit pad word once per frame:
// offline it delays its own words, online the net match has delayed them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/controller.h"
#include "game/platform/image_constants.h"
#include "guest/kit.h"

namespace game::online {

struct NetMatch;

inline constexpr GuestAddress kNetPadArray = 0x8257D9B8;  // address of the first of the four NetPads
inline constexpr uint32_t kNetPadHistory = 31;
inline constexpr uint32_t kNetPadsPerArray = 4;

struct NetPad {
    input::PadDevice base;                 // +0x000  +0x10 previous word, +0x14 word in effect, ...
    GuestPtr<NetMatch> netMatch;           // +0x198  0 offline
    be<int32_t> delay;                     // +0x19C  frames (2 at construction)
    be<uint32_t> history[kNetPadHistory];  // +0x1A0
    uint8_t historyIndex;                  // +0x21C  0..30
    uint8_t pad_21D[3];                    // +0x21D
};
static_assert(offsetof(NetPad, netMatch) == 408);
static_assert(offsetof(NetPad, delay) == 412);
static_assert(offsetof(NetPad, history) == 416);
static_assert(offsetof(NetPad, historyIndex) == 540);
static_assert(sizeof(NetPad) == 544);

GuestAddress InitNetPad(GuestPtr<NetPad> pad);  // guest 0x821821A8; also called ConstructLinkObject
void ReleaseNetPad(GuestPtr<NetPad> pad);       // guest 0x82182208; also called DestroyLinkObject
// Slot 0 of the class, the deleting destructor: releases the pad, or with
// bit 1 of flags the array of pads whose count word is 8 bytes before it
// (last to first); frees the block (the pad, or the array's block from its
// count word) when bit 0 is set. Answers the block.
GuestAddress DeleteNetPad(GuestPtr<NetPad> pad, uint32_t flags);
// Releases the four pads of the array block whose first pad is at `pads`
// (its count word 8 bytes before; a larger count is not walked past the four
// the block holds), last to first, and frees the block. 0 does nothing.
void ReleaseNetPadArray(GuestAddress pads);
void SetNetPadMatch(GuestPtr<NetPad> pad, GuestPtr<NetMatch> match);  // guest 0x82182218; also called SetLinkWord408
void ApplyNetPadInput(GuestPtr<NetPad> pad, uint32_t word);           // guest 0x82182220; also called PushLinkInput

}  // namespace game::online
