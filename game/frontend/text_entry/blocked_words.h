// The blocked-word check of texts a player enters: blank texts, runs of one
// character and words of the four blocked-word lists of the game data.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

using guest::GuestAddress;

// The four blocked-word lists: each a run of big-endian pointers to
// zero-terminated strings, ended by a zero pointer.
inline constexpr GuestAddress kBlockedWordList1Address = 0x8251B2D4;  // found anywhere in the text without spaces
inline constexpr GuestAddress kBlockedWordList2Address = 0x8251B2E0;  // a whole word of the trimmed text
inline constexpr GuestAddress kBlockedWordList3Address = 0x8251B2E8;  // found anywhere in the letters-only text
inline constexpr GuestAddress kBlockedWordList4Address = 0x8251B730;  // a whole word, or the whole letters-only text

// Bounds of the walks over data the check does not trust: entries read per
// list, bytes of one entry, bytes of a text.
inline constexpr uint32_t kBlockedListMaxEntries = 4096;
inline constexpr uint32_t kBlockedEntryMaxLength = 255;
inline constexpr uint32_t kBlockedTextMaxScan = 4096;
// The longest text (after its leading spaces) the check takes whole; a
// longer one is rejected.
inline constexpr uint32_t kBlockedTextMaxLength = 31;

// 1 when the string equals one of the list's strings.
uint32_t IsListedWord(GuestAddress text, GuestAddress list);
// 1 when one of the text's space-separated words equals one of the list's strings.
uint32_t HasListedWord(GuestAddress text, GuestAddress list);
// 1 when an entered text is rejected: null, blank, one character four or more
// times, too long to check, or holding a blocked word. Also called IsNameRejected.
uint32_t IsTextBlocked(GuestAddress text);  // guest 0x8218AC60

}  // namespace game::frontend
