// The online service as one console sees it: which profiles are signed in
// online, their user ids, the millisecond tick the session layer counts in,
// and the bounded wide-to-multibyte conversion. Several instances on one
// machine tell their users apart by their instance number.
#pragma once

#include <cstdint>
#include <vector>

#include "guest/memory.h"

namespace xapi {

using guest::GuestAddress;

// Profiles whose slots are signed in to the online service (answer 2 to GetSigninState).
void SetOnlineProfiles(std::vector<uint32_t> users);
bool IsOnlineProfile(uint32_t user);
// The instance number that keeps user ids and machine ids distinct between consoles.
void SetOnlineInstance(uint32_t instance);
uint32_t OnlineInstance();
// The user id of a slot: distinct per instance and slot; 0 for no profile.
uint64_t OnlineXuidOf(uint32_t user);
// Forgets the online profiles and the instance.
void ResetOnlineServices();

// ---- guest-shaped (placeholder addresses) ----
// (user, out 64-bit XUID) -> 0, or 0x80070525 for a slot without a profile.
uint32_t XamUserGetXUID(uint32_t user, GuestAddress xuidOut);
// (user, buffer, size) -> 0: the profile name, cut to size - 1 bytes and terminated.
uint32_t XamUserGetName(uint32_t user, GuestAddress buffer, uint32_t size);
// The platform's millisecond tick: the time base (50 MHz) divided by 50,000.
uint32_t GetTickCount();
// Converts wide characters (big-endian units, up to a zero when sourceUnits is
// -1) to bytes; never writes more than destinationBytes and never reads past
// sourceUnits. Characters beyond ASCII become '?'. Answers the bytes written
// (with the terminator when it was reached and fitted).
int32_t WideCharToMultiByte(uint32_t codePage, uint32_t flags, GuestAddress source, int32_t sourceUnits,
                            GuestAddress destination, int32_t destinationBytes, GuestAddress defaultChar,
                            GuestAddress usedDefault);

}  // namespace xapi
