// The fighter pair's set-up, the fighter name banner and the deletion of the
// match link objects.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// The deleting destructor of the 544-byte match link objects: flags bit 1
// the array form (an 8-byte header with the count before the first element),
// bit 0 frees the block; answers the block's address.
// Also called DestroyNetPads.
GuestAddress DeleteMatchLinkObject(GuestAddress object, uint32_t flags);  // guest 0x821B3E20
// The banner's text buffer and the most lines it joins.
inline constexpr uint32_t kBannerBufferSize = 288;
inline constexpr int32_t kBannerMaxLines = 4;

// Joins the lines of `text` without separators into the buffer at `buffer`
// (kBannerBufferSize bytes): at most kBannerMaxLines lines, cut to fit.
void JoinBannerLines(GuestAddress text, GuestAddress buffer, GuestAddress lines);
// Draws the fighter's name at its side's edge of the screen over a dark
// gradient box.
void DrawFighterNameBanner(GuestAddress fighter);  // guest 0x821B3EA8
// Binds the two fighter records to each other once, at the game flow's start.
void InitFighterPairRecords();  // guest 0x821B6B38

}  // namespace game::flow
