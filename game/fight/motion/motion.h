// Compressed motions and the motion sampler. A motion stores one row of
// signed 16-bit channel values per frame: a full row every eight frames and
// prefix-coded second differences between them. The sampler decodes the row
// of a frame (and the next one), interpolates, and writes the nodes that a
// channel type table assigns to the values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/fight/skeleton/pose_data.h"
#include "guest/kit.h"

namespace game::fight {

// ---- records -------------------------------------------------------------------

// A block of motions: motion n's header lies at the byte offset stored at
// +8 + 4n. (The fighters' motion banks are another record.)
struct MotionCollection {
    be<uint32_t> word00;            // +0x00
    be<uint32_t> word04;            // +0x04
    be<uint32_t> motionOffsets[1];  // +0x08  one per motion number
};
static_assert(offsetof(MotionCollection, motionOffsets) == 8);

inline constexpr uint32_t kMotionHalfRate = 0x4;
inline constexpr uint32_t kMotionSecondRate = 0x8;
inline constexpr uint32_t kMotionExtraFrame = 0x10;
inline constexpr uint32_t kMotionOverlayTwist = 0x1000;
inline constexpr uint32_t kMotionAltTranslation = 0x4000;
inline constexpr uint32_t kMotionModelSpace = 0x8000;
inline constexpr uint32_t kMotionCoding18 = 0x10000;

struct MotionHeader {
    be<uint16_t> frameCount;    // +0x00
    be<uint16_t> rowBytes;      // +0x02  value count = rowBytes / 2
    be<uint32_t> flags;         // +0x04
    be<uint64_t> presenceMask;  // +0x08  bit k: channel entry k has values
    be<uint16_t> heading;       // +0x10  top four bits: heading offset in 4096 angle steps
    int8_t slotParents[9];      // +0x12  holder bone of slots 0..8 in this motion
    uint8_t byte1B;             // +0x1B
    be<int16_t> blockTable[2];  // +0x1C  distance to block 0, then block lengths (continues)
};
static_assert(offsetof(MotionHeader, flags) == 4);
static_assert(offsetof(MotionHeader, presenceMask) == 8);
static_assert(offsetof(MotionHeader, heading) == 16);
static_assert(offsetof(MotionHeader, slotParents) == 18);
static_assert(offsetof(MotionHeader, blockTable) == 28);
static_assert(sizeof(MotionHeader) == 32);

// Most-significant-bit-first reader over guest bytes.
struct BitReader {
    be<uint32_t> bitOffset;  // +0x00  bits of the current byte already taken, 0..7
    be<uint32_t> address;    // +0x04  the current byte
};
static_assert(sizeof(BitReader) == 8);

struct PrefixCodeEntry {
    be<uint16_t> code;  // +0x00  left-aligned to the maximum length
    uint8_t length;     // +0x02
    uint8_t symbol;     // +0x03
};
static_assert(sizeof(PrefixCodeEntry) == 4);

inline constexpr int kMaxPrefixSymbols = 18;

// A canonical prefix code, entries in ascending code order.
struct PrefixCodeTable {
    be<uint32_t> word00;                         // +0x00
    uint8_t maxLength;                           // +0x04
    uint8_t count;                               // +0x05
    uint8_t pad_06[2];                           // +0x06
    PrefixCodeEntry entries[kMaxPrefixSymbols];  // +0x08
};
static_assert(offsetof(PrefixCodeTable, entries) == 8);
static_assert(sizeof(PrefixCodeTable) == 80);

// The most values a row holds, and the bytes of a caller's value buffer
// (row A at +0, row B at +270).
inline constexpr int kMaxMotionValues = 135;
inline constexpr uint32_t kValueBufferRowB = 270;

// ---- channel types -----------------------------------------------------------------

enum ChannelType : uint32_t {
    ChannelEnd = 0,
    ChannelRotation = 2,
    ChannelLeadTranslation = 3,
    ChannelAngleZ = 6,
    ChannelTranslation = 13,
    ChannelScale = 17,
    ChannelMark = 18,
    ChannelRoot = 19,
    ChannelArmA = 20,
    ChannelArmB = 21,
    ChannelRotationOnly = 22,
    ChannelTranslation23 = 23,
    ChannelStepBack = 24,
};

// ---- routines ------------------------------------------------------------------------

// Decoding (motions from a loader must first pass ValidateMotionBank).
uint32_t ReadBits(GuestPtr<BitReader> reader, int32_t n);
int32_t ReadSignedBits(GuestPtr<BitReader> reader, int32_t n);
uint8_t BuildPrefixCodeTable(GuestPtr<PrefixCodeTable> table, GuestPtr<BitReader> reader, int32_t lengthBits,
                             int32_t symbolCount);
uint8_t DecodePrefixSymbol(GuestPtr<PrefixCodeTable> table, GuestPtr<BitReader> reader);
// Decode frame `frame` of the referenced motion into rowA (and the next frame
// into rowB when it is not 0). Departure: they answer whether the rows were
// decoded (the console's answered nothing); a stream that does not decode
// leaves the rows as they were.
bool DecodeMotionFrame18(GuestPtr<MotionReference> reference, int32_t frame, GuestPtr<be<int16_t>> rowA,
                         GuestAddress rowB);
bool DecodeMotionFrame8(GuestPtr<MotionReference> reference, int32_t frame, GuestPtr<be<int16_t>> rowA,
                        GuestAddress rowB);

// Checks every motion of a block of `size` bytes the way the decoders read
// it: offsets, value counts, block tables and every block's bit stream must
// stay inside the block. The offset table ends where the first motion
// begins. Returns 1 when the whole block decodes, 0 otherwise.
int32_t ValidateMotionBank(GuestAddress bank, uint32_t size);

// Sampling.
float WrapPhase(float x);
uint64_t ApplyMotionChannels(GuestPtr<MotionReference> reference, GuestPtr<be<int16_t>> rowA,
                             GuestPtr<BoneTransform> nodes, GuestPtr<Float4> defaults, uint64_t presenceMask,
                             uint64_t enableMask, GuestPtr<be<int16_t>> rowB, GuestPtr<be<uint32_t>> typeTable,
                             float headingA, float headingB, float t);
uint64_t SampleMotionPose(GuestPtr<MotionReference> reference, GuestPtr<BoneTransform> nodes, GuestPtr<Float4> defaults,
                          GuestPtr<be<uint32_t>> typeTable, GuestAddress valueBuffer, uint64_t enableMask,
                          float headingA, float headingB);

// ---- host-side forms for the pose routines ---------------------------------------------

inline constexpr int kSampleNodeCount = 64;

// Samples into host transforms. `typeTable` is a host table of 44 channel
// types; `fieldsWritten`, when given, receives per node which of q, t and s
// were written (bits of three masks). A refused motion writes nothing and
// answers 0.
struct SampleFields {
    uint64_t q = 0, t = 0, s = 0;
};
uint64_t SampleMotionNative(GuestAddress reference, Xform* nodes, GuestAddress defaults, const uint32_t* typeTable,
                            GuestAddress valueBuffer, uint64_t enableMask, float headingA, float headingB,
                            SampleFields* fieldsWritten = nullptr);

}  // namespace game::fight
