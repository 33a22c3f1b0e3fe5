// The platform's decompression interface over the LZX decoder: contexts are
// created with the codec's parameters (a 12-byte record in guest memory:
// flags, window size, partition size, big-endian words; 0 for the defaults),
// and each decompress call expands one complete LZX stream from guest memory
// into guest memory, writing no more than the destination size it is given.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace xmem {

using guest::GuestAddress;

inline constexpr uint32_t kCodecLzx = 1;
inline constexpr uint32_t kDefaultWindowSize = 128 * 1024;

// Result codes (negative is failure).
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kErrorFail = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kErrorInvalidArgument = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kErrorOutOfMemory = static_cast<int32_t>(0x8007000E);
inline constexpr int32_t kErrorCorruptData = static_cast<int32_t>(0x81DE2001);
inline constexpr int32_t kErrorBufferTooSmall = static_cast<int32_t>(0x8007007A);

// Stores a new context id (never 0) in the guest word at `contextOut`: the
// lowest id no live context holds.
int32_t XMemCreateDecompressionContext(uint32_t codecType, GuestAddress codecParams, uint32_t flags,
                                       GuestAddress contextOut);
// Expands the `sourceSize` bytes at `source` into `destination`, producing
// exactly the guest word at `destinationSize` bytes; on success that word
// holds the bytes written. Fails (negative) on corrupt or short data, writing
// nothing past the destination.
int32_t XMemDecompress(uint32_t context, GuestAddress destination, GuestAddress destinationSize, GuestAddress source,
                       uint32_t sourceSize);
// Host-side form of the same call.
int32_t DecompressHost(uint32_t context, uint8_t* destination, uint32_t* destinationSize, const uint8_t* source,
                       uint32_t sourceSize);
void XMemDestroyDecompressionContext(uint32_t context);

// What the stand-in was asked (tests).
struct Stats {
    uint32_t liveContexts;
    uint32_t contextsCreated;
    uint32_t decompressCalls;
};
Stats GetStats();
// The next context creation fails (tests).
void FailNextContextCreation();

}  // namespace xmem
