// Motion decoding and sampling.
#include "game/fight/motion/motion.h"

#include <cmath>
#include <cstring>

#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "guest/machine.h"

namespace game::fight {

using framework::native::Fmadd;
using framework::native::Vec4;
using pose::Rotate;

namespace {

// ---- the bit reader on host memory ---------------------------------------------------

// `end` bounds the bytes a validating reader may touch; the sampler's reader
// runs unbounded over motions a loader has validated.
struct Bits {
    static constexpr uintptr_t kPageBytes = 4096;
    const uint8_t* p;
    uint32_t offset;     // 0..7
    const uint8_t* end;  // null: unbounded
    bool overrun;

    uint8_t ByteAt(uint32_t i) const {
        if (end != nullptr && p + i >= end) return 0;
        return p[i];
    }

    // Whether the eight bytes from p can be read at once: inside the bound,
    // or, unbounded, inside p's page (page protection cannot then fault on a
    // byte the take does not need).
    bool WholeWord() const {
        if (end != nullptr) return end - p >= 8;
        return (reinterpret_cast<uintptr_t>(p) & (kPageBytes - 1)) <= kPageBytes - 8;
    }

    // n in 0..32 bits.
    uint32_t Take(int n) {
        if (n <= 0) return 0;
        if (WholeWord()) {
            uint64_t w;
            std::memcpy(&w, p, sizeof(w));
            const uint32_t value = static_cast<uint32_t>((__builtin_bswap64(w) << offset) >> (64 - n));
            const uint32_t total = offset + static_cast<uint32_t>(n);
            p += total / 8;
            offset = total % 8;
            return value;
        }
        if (end != nullptr) {
            uint64_t left = (static_cast<uint64_t>(end - p) * 8) - offset;
            if (p >= end || static_cast<uint64_t>(n) > left) {
                overrun = true;
                return 0;
            }
        }
        uint64_t w = 0;
        uint32_t need = (offset + static_cast<uint32_t>(n) + 7) / 8;
        for (uint32_t i = 0; i < 5; ++i) w = (w << 8) | (i < need ? ByteAt(i) : 0u);
        uint32_t value = static_cast<uint32_t>((w >> (40 - offset - static_cast<uint32_t>(n))) &
                                               ((n == 32) ? 0xFFFFFFFFull : ((1ull << n) - 1)));
        uint32_t total = offset + static_cast<uint32_t>(n);
        p += total / 8;
        offset = total % 8;
        return value;
    }

    int32_t TakeSigned(int n) {
        uint32_t u = Take(n);
        if (n <= 0) return 0;
        if (n >= 32) return static_cast<int32_t>(u);
        uint32_t sign = 1u << (n - 1);
        return static_cast<int32_t>((u ^ sign) - sign);
    }
};

struct Code {
    uint8_t maxLength = 0;
    uint8_t count = 0;
    uint16_t codes[kMaxPrefixSymbols];
    uint8_t lengths[kMaxPrefixSymbols];
    uint8_t symbols[kMaxPrefixSymbols];
};

// Departure: the canonical code, longest codes first. Lengths beyond 15 cannot be left
// aligned in sixteen bits and are taken as absent; symbols beyond the
// table's eighteen entries are read and dropped, so the table is never
// overrun. `nextLength` reads the next symbol's code length.
template <class NextLength>
[[gnu::always_inline]] inline void BuildCodeFrom(Code& code, NextLength nextLength, int symbolCount) {
    uint8_t lists[16][kMaxPrefixSymbols];
    uint8_t listSize[16] = {};
    uint8_t maxLength = 0;
    for (int s = 0; s < symbolCount; ++s) {
        uint32_t length = nextLength();
        if (length == 0 || length > 15 || s >= kMaxPrefixSymbols) continue;
        lists[length][listSize[length]++] = static_cast<uint8_t>(s);
        if (length > maxLength) maxLength = static_cast<uint8_t>(length);
    }
    code.maxLength = maxLength;
    code.count = 0;
    uint32_t value = 0;
    uint32_t step = 1;
    for (int length = maxLength; length >= 1; --length) {
        for (int i = 0; i < listSize[length]; ++i) {
            code.codes[code.count] = static_cast<uint16_t>(value);
            code.lengths[code.count] = static_cast<uint8_t>(length);
            code.symbols[code.count] = lists[length][i];
            ++code.count;
            value += step;
        }
        step *= 2;
    }
}

void BuildCode(Code& code, Bits& bits, int lengthBits, int symbolCount) {
    BuildCodeFrom(
        code, [&] { return bits.Take(lengthBits); }, symbolCount);
}

// Answers false when the code has no entry to decode with.
[[gnu::always_inline]] inline bool DecodeSymbol(const Code& code, Bits& bits, uint32_t& symbol) {
    if (code.count == 0) return false;
    Bits peek = bits;
    uint32_t v = peek.Take(code.maxLength);
    int e = code.count - 1;
    while (e > 0 && code.codes[e] > v) --e;
    // Take only the entry's own bits: the same as reading the maximum length
    // and giving the rest back.
    bits.Take(code.lengths[e]);
    symbol = code.symbols[e];
    return !bits.overrun;
}

struct MotionView {
    const uint8_t* header;  // host pointer of the motion's header
    int values;             // V
    bool coding18;
    const uint8_t* end;  // null: unbounded
};

int16_t LoadS16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

// The second difference that follows symbol s.
[[gnu::always_inline]] inline bool ReadDifference(const MotionView& m, Bits& bits, uint32_t s, int32_t& d) {
    if (m.coding18) {
        if (s <= 3) {
            d = static_cast<int32_t>(s) - 2;
        } else {
            int n = static_cast<int>(s) - 2;
            uint32_t u = bits.Take(n);
            d = u >= (1u << (n - 1)) ? static_cast<int32_t>(u) : static_cast<int32_t>(u) - (1 << n);
        }
    } else {
        d = bits.TakeSigned(2 * static_cast<int>(s) + 2);
    }
    return !bits.overrun;
}

template <bool bounded>
bool DecodeSteps(const MotionView& m, const uint8_t* stream, int32_t frame, int32_t j, int16_t* rowA,
                 uint16_t* velocity, int16_t* rowB);

// Rebuilds the row of `frame` into rowA and, when rowB is given, the next
// row. Answers false (rows not to be used) when the data cannot be decoded.
bool DecodeRows(const MotionView& m, int32_t frame, int16_t* rowA, int16_t* rowB) {
    const int32_t k = frame / 8;
    const int32_t j = frame - 8 * k;
    const int unit = m.coding18 ? 1 : 2;
    const uint8_t* table = m.header + 28;
    int64_t sum = 0;
    for (int32_t i = 0; i <= k; ++i) {
        if (m.end != nullptr && table + 2 * i + 2 > m.end) return false;
        sum += LoadS16(table + 2 * i);
    }
    // Departure: a block before the table would be read from outside the motion.
    if (sum < 0) return false;
    const uint8_t* block = table + unit * sum;
    const uint8_t* stream = block + 2 * m.values;
    if (m.end != nullptr && (stream > m.end || block < m.header)) return false;
    uint16_t velocity[kMaxMotionValues];
    for (int i = 0; i < m.values; ++i) {
        rowA[i] = LoadS16(block + 2 * i);
        velocity[i] = 0;
    }
    if (j == 0 && rowB == nullptr) return true;
    if (m.end == nullptr) return DecodeSteps<false>(m, stream, frame, j, rowA, velocity, rowB);
    return DecodeSteps<true>(m, stream, frame, j, rowA, velocity, rowB);
}

// The j steps from the key row in rowA (velocities zero) and, when rowB is
// given, the next row. Unbounded, the reader's bound is known to be absent
// and its checks fall away.
template <bool bounded>
bool DecodeSteps(const MotionView& m, const uint8_t* stream, int32_t frame, int32_t j, int16_t* rowA,
                 uint16_t* velocity, int16_t* rowB) {
    Bits bits{stream, 0, bounded ? m.end : nullptr, false};
    Code code;
    BuildCode(code, bits, m.coding18 ? 4 : 3, m.coding18 ? 18 : 8);
    if (bits.overrun) return false;
    for (int32_t f = 0; f < j; ++f) {
        for (int i = 0; i < m.values; ++i) {
            uint32_t s;
            int32_t d;
            if (!DecodeSymbol(code, bits, s) || !ReadDifference(m, bits, s, d)) return false;
            velocity[i] = static_cast<uint16_t>(velocity[i] + d);
            rowA[i] = static_cast<int16_t>(static_cast<uint16_t>(rowA[i]) + velocity[i]);
        }
    }
    if (rowB != nullptr) {
        if (j == 7) return DecodeRows(m, frame + 1, rowB, nullptr);
        for (int i = 0; i < m.values; ++i) {
            uint32_t s;
            int32_t d;
            if (!DecodeSymbol(code, bits, s) || !ReadDifference(m, bits, s, d)) return false;
            rowB[i] = static_cast<int16_t>(static_cast<uint16_t>(rowA[i]) + velocity[i] + d);
        }
    }
    return true;
}

// The motion a reference names, or false for one the decoders refuse.
bool LocateMotion(GuestAddress reference, MotionView& view, GuestAddress& header) {
    GuestPtr<MotionReference> ref(reference);
    GuestAddress bank = ref->motionBank;
    int32_t number = ref->motion;
    if (bank == 0 || number < 0) return false;
    header = bank + Load32(bank + 8 + 4 * static_cast<uint32_t>(number));
    const uint8_t* h = HostPtr(header);
    view.header = h;
    view.values = ((h[2] << 8) | h[3]) / 2;
    view.coding18 = (Load32(header + 4) & kMotionCoding18) != 0;
    view.end = nullptr;
    // A row holds at most 135 values.
    return view.values <= kMaxMotionValues;
}

// The second difference that follows symbol s, read through the guest reader.
int32_t ReadGuestDifference(GuestPtr<BitReader> reader, bool coding18, uint32_t s) {
    if (!coding18) return ReadSignedBits(reader, 2 * static_cast<int32_t>(s) + 2);
    if (s <= 3) return static_cast<int32_t>(s) - 2;
    const int32_t n = static_cast<int32_t>(s) - 2;
    const uint32_t u = ReadBits(reader, n);
    return u >= (1u << (n - 1)) ? static_cast<int32_t>(u) : static_cast<int32_t>(u) - (1 << n);
}

// The decoders: the key row of the frame's block, then its steps through the
// bit reader and the code table in the decoder's stack frame. The rows are
// rebuilt on the host and written out only once the whole decode succeeded.
bool DecodeFrameRoutine(GuestPtr<MotionReference> reference, int32_t frame, GuestPtr<be<int16_t>> rowA,
                        GuestAddress rowB, bool coding18) {
    MotionView view;
    GuestAddress header;
    if (!LocateMotion(reference.Address(), view, header)) return false;
    view.coding18 = coding18;
    const int32_t k = frame / 8;
    const int32_t j = frame - 8 * k;
    const int unit = coding18 ? 1 : 2;
    const uint8_t* table = view.header + 28;
    int64_t sum = 0;
    for (int32_t i = 0; i <= k; ++i) sum += LoadS16(table + 2 * i);
    // Departure: a block before the table would be read from outside the motion.
    if (sum < 0) return false;
    const uint8_t* block = table + unit * sum;
    int16_t a[kMaxMotionValues];
    int16_t b[kMaxMotionValues];
    uint16_t velocity[kMaxMotionValues];
    for (int i = 0; i < view.values; ++i) {
        a[i] = LoadS16(block + 2 * i);
        velocity[i] = 0;
    }
    if (j != 0 || rowB != 0) {
        GuestStackFrame stack(sizeof(BitReader) + sizeof(PrefixCodeTable));
        const GuestPtr<BitReader> reader(stack.Take(sizeof(BitReader), 8));
        const GuestPtr<PrefixCodeTable> code(stack.Take(sizeof(PrefixCodeTable), 8));
        reader->address = GuestAddressOf(block + 2 * view.values);
        reader->bitOffset = 0;
        // A code without entries decodes no symbol: a decode that needs one fails.
        const bool readsSymbols = view.values > 0 && (j > 0 || (rowB != 0 && j != 7));
        if (BuildPrefixCodeTable(code, reader, coding18 ? 4 : 3, coding18 ? 18 : 8) == 0 && readsSymbols) return false;
        for (int32_t f = 0; f < j; ++f) {
            for (int i = 0; i < view.values; ++i) {
                const int32_t d = ReadGuestDifference(reader, coding18, DecodePrefixSymbol(code, reader));
                velocity[i] = static_cast<uint16_t>(velocity[i] + d);
                a[i] = static_cast<int16_t>(static_cast<uint16_t>(a[i]) + velocity[i]);
            }
        }
        if (rowB != 0 && j != 7) {
            for (int i = 0; i < view.values; ++i) {
                const int32_t d = ReadGuestDifference(reader, coding18, DecodePrefixSymbol(code, reader));
                b[i] = static_cast<int16_t>(static_cast<uint16_t>(a[i]) + velocity[i] + d);
            }
        }
    }
    // The next frame starts the next block: its key row, by the same decoder.
    if (rowB != 0 && j == 7 && !DecodeFrameRoutine(reference, frame + 1, rowB, 0, coding18)) return false;
    for (int i = 0; i < view.values; ++i) rowA[i] = a[i];
    if (rowB != 0 && j != 7) {
        GuestPtr<be<int16_t>> out(rowB);
        for (int i = 0; i < view.values; ++i) out[i] = b[i];
    }
    return true;
}

Bits LoadReader(GuestPtr<BitReader> reader) {
    return Bits{HostPtr(reader->address), reader->bitOffset & 7u, nullptr, false};
}

void StoreReader(GuestPtr<BitReader> reader, const Bits& bits) {
    reader->address = GuestAddressOf(bits.p);
    reader->bitOffset = bits.offset;
}

}  // namespace

// ---- decoding routines -------------------------------------------------------------------

uint32_t ReadBits(GuestPtr<BitReader> reader, int32_t n) {
    if (n <= 0) return 0;
    Bits bits = LoadReader(reader);
    // More than 32 bits: the leading ones are passed over, the last 32 kept.
    while (n > 32) {
        bits.Take(n - 32 > 32 ? 32 : n - 32);
        n = n - 32 > 32 ? n - 32 : 32;
    }
    uint32_t value = bits.Take(n);
    StoreReader(reader, bits);
    return value;
}
GUEST_ROUTINE(ReadBits);

int32_t ReadSignedBits(GuestPtr<BitReader> reader, int32_t n) {
    if (n <= 0) return 0;
    if (n >= 32) return static_cast<int32_t>(ReadBits(reader, n));
    Bits bits = LoadReader(reader);
    int32_t value = bits.TakeSigned(n);
    StoreReader(reader, bits);
    return value;
}
GUEST_ROUTINE(ReadSignedBits);

uint8_t BuildPrefixCodeTable(GuestPtr<PrefixCodeTable> table, GuestPtr<BitReader> reader, int32_t lengthBits,
                             int32_t symbolCount) {
    const int32_t bits = lengthBits > 32 ? 32 : lengthBits;
    Code code;
    BuildCodeFrom(
        code, [&] { return ReadBits(reader, bits); }, symbolCount);
    table->maxLength = code.maxLength;
    table->count = code.count;
    for (int e = 0; e < code.count; ++e) {
        table->entries[e].code = code.codes[e];
        table->entries[e].length = code.lengths[e];
        table->entries[e].symbol = code.symbols[e];
    }
    return code.count;
}
GUEST_ROUTINE(BuildPrefixCodeTable);

uint8_t DecodePrefixSymbol(GuestPtr<PrefixCodeTable> table, GuestPtr<BitReader> reader) {
    const PrefixCodeTable& t = *table;
    const uint32_t maxLength = t.maxLength;
    const int count = t.count > kMaxPrefixSymbols ? kMaxPrefixSymbols : t.count;
    // Codes are at most 15 bits: a table that says otherwise was not built
    // by BuildPrefixCodeTable and decodes nothing.
    if (maxLength > 15) return 0;
    for (int e = 0; e < count; ++e)
        if (t.entries[e].length > maxLength) return 0;
    // A table without entries decodes nothing: the reader stays where it was.
    if (count == 0) return 0;
    const uint32_t v = ReadBits(reader, static_cast<int32_t>(maxLength));
    int e = count - 1;
    while (e > 0 && t.entries[e].code > v) --e;
    // Give back the bits read past the entry's own code.
    const uint32_t g = maxLength - t.entries[e].length;
    BitReader& r = *reader;
    int32_t offset = static_cast<int32_t>(r.bitOffset & 7u) - static_cast<int32_t>(g % 8);
    GuestAddress address = r.address - g / 8;
    if (offset < 0) {
        offset += 8;
        --address;
    }
    r.address = address;
    r.bitOffset = static_cast<uint32_t>(offset);
    return t.entries[e].symbol;
}
GUEST_ROUTINE(DecodePrefixSymbol);

bool DecodeMotionFrame18(GuestPtr<MotionReference> reference, int32_t frame, GuestPtr<be<int16_t>> rowA,
                         GuestAddress rowB) {
    return DecodeFrameRoutine(reference, frame, rowA, rowB, true);
}
GUEST_ROUTINE(DecodeMotionFrame18);

bool DecodeMotionFrame8(GuestPtr<MotionReference> reference, int32_t frame, GuestPtr<be<int16_t>> rowA,
                        GuestAddress rowB) {
    return DecodeFrameRoutine(reference, frame, rowA, rowB, false);
}
GUEST_ROUTINE(DecodeMotionFrame8);

int32_t ValidateMotionBank(GuestAddress bank, uint32_t size) {
    if (bank == 0 || size < 12) return 0;
    const uint8_t* base = HostPtr(bank);
    const uint8_t* end = base + size;
    auto load32 = [&](uint32_t at) {
        return static_cast<uint32_t>(base[at] << 24 | base[at + 1] << 16 | base[at + 2] << 8 | base[at + 3]);
    };
    uint32_t tableEnd = size;
    for (uint32_t n = 0; 8 + 4 * n + 4 <= tableEnd; ++n) {
        uint32_t offset = load32(8 + 4 * n);
        if (offset < 8 + 4 * (n + 1) || offset > size || size - offset < sizeof(MotionHeader) - 4) return 0;
        if (offset < tableEnd) tableEnd = offset;
        const uint8_t* h = base + offset;
        MotionView view{h, ((h[2] << 8) | h[3]) / 2, false, end};
        if (view.values > kMaxMotionValues) return 0;
        uint32_t flags = static_cast<uint32_t>(h[4] << 24 | h[5] << 16 | h[6] << 8 | h[7]);
        view.coding18 = (flags & kMotionCoding18) != 0;
        // Every frame the sampler can ask for: up to the frame count, one
        // more with the extra-frame flag; a motion without frames still
        // reads block 0's key row.
        int32_t frameCount = (h[0] << 8) | h[1];
        int32_t last = frameCount - 1 + ((flags & kMotionExtraFrame) != 0 ? 1 : 0);
        if (last < 0) last = 0;
        int16_t rowA[kMaxMotionValues];
        int16_t rowB[kMaxMotionValues];
        for (int32_t first = 0; first <= last; first += 8) {
            int32_t blockLast = first + 7 < last ? first + 7 : last;
            // The block's last frame with the next row reads every symbol
            // of the block that a sampled frame can reach.
            if (!DecodeRows(view, blockLast, rowA, blockLast < last ? rowB : nullptr)) return 0;
        }
    }
    return 1;
}
GUEST_ROUTINE(ValidateMotionBank);

// ---- sampling ------------------------------------------------------------------------------

float WrapPhase(float x) {
    float n = x > 0.0f ? std::trunc(x + 0.5f) : std::trunc(x - 0.5f);
    float r = x - n;
    return r > g_poseImageData.phaseWrapLow ? r : r + 1.0f;
}
GUEST_ROUTINE(WrapPhase);

namespace {

int ValueCount(uint32_t type) {
    switch (type) {
        case ChannelRotation:
        case ChannelLeadTranslation:
        case ChannelTranslation:
        case ChannelScale:
        case ChannelArmA:
        case ChannelArmB:
        case ChannelRotationOnly:
        case ChannelTranslation23:
            return 3;
        case ChannelAngleZ:
            return 1;
        case ChannelRoot:
            return 4;
        default:
            return 0;
    }
}

// The walk's guest temporaries: an axis and the quaternion the math routines
// build from it.
struct WalkScratch {
    GuestPtr<Float4> axis;
    GuestPtr<framework::Quaternion> q;
};

WalkScratch ScratchAt(GuestAddress at) {
    return {GuestPtr<Float4>(at), GuestPtr<framework::Quaternion>(at + sizeof(Float4))};
}
constexpr uint32_t kWalkScratchBytes = sizeof(Float4) + sizeof(framework::Quaternion);

// The turn by `angle` about the unit axis in the scratch.
Vec4 TurnAbout(const WalkScratch& s, float angle) {
    framework::QuatFromUnitAxisAngle(s.q, angle, s.axis);
    return framework::native::Load(*s.q);
}

Vec4 TurnAbout(const WalkScratch& s, const Vec4& axis, float angle) {
    framework::native::Store(*s.axis, axis);
    return TurnAbout(s, angle);
}

// The rotation of one row's (angle, azimuth, elevation) triple: the turn about
// the direction the azimuth and elevation give.
Vec4 RowRotation(const WalkScratch& s, float angle, float azimuth, float elevation, float step) {
    framework::DirectionFromAnglesZY(s.axis, azimuth * step, elevation * step);
    return TurnAbout(s, angle * step);
}

Vec4 LerpRows(const int16_t* a, const int16_t* b, float t, float w) {
    Vec4 va{static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]), w};
    Vec4 vb{static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]), w};
    return framework::native::Lerp4(va, vb, t);
}

Vec4 Scaled3(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, 1.0f}; }

struct Walk {
    const int16_t* rowA;
    const int16_t* rowB;
    int values;
    uint64_t presence;
    uint64_t enable;
    const uint32_t* types;
    GuestAddress defaults;
    GuestAddress header;
    uint32_t flags;
    float headingA, headingB, t;
    GuestAddress scratch = 0;  // kWalkScratchBytes of guest temporaries for a walk that writes
};

// The channel walk. With `dry` set it only checks that every value the walk
// consumes lies in the row, and writes nothing.
template <bool dry>
bool RunWalk(const Walk& w, Xform* nodes, SampleFields* fields, uint64_t& written) {
    const PoseImageData& c = g_poseImageData;
    uint64_t presence = w.presence;
    uint64_t enable = w.enable;
    int k = 0, n = 0, pos = 0, count = 0;
    uint32_t d = 0;
    written = 0;
    const float s = (w.flags & kMotionAltTranslation) != 0 ? c.translationScaleAlt : c.translationScale;
    // The table has 44 entries: a walk that steps back past them ends there.
    while (presence != 0 && k < kChannelTypeCount) {
        const uint32_t type = w.types[k];
        const bool present = (presence & 1) != 0;
        const bool enabled = (enable & 1) != 0;
        bool hold = false;
        bool stepBack = false;
        bool end = false;
        if (present) {
            const int need = ValueCount(type);
            if (pos + need > w.values) return false;
            if (type == ChannelEnd) end = true;
            if (enabled) {
                if (type == ChannelStepBack) stepBack = true;
                if (type == ChannelLeadTranslation || type == ChannelArmA || type == ChannelArmB) hold = true;
                if constexpr (!dry) {
                    const WalkScratch scratch = ScratchAt(w.scratch);
                    const int16_t* a = w.rowA + pos;
                    const int16_t* b = w.rowB + pos;
                    const uint64_t bit = 1ull << n;
                    Xform& node = nodes[n];
                    switch (type) {
                        case ChannelRotation:
                        case ChannelRotationOnly: {
                            Vec4 qa = RowRotation(scratch, a[0], a[1], a[2], c.angleStep);
                            Vec4 qb = RowRotation(scratch, b[0], b[1], b[2], c.angleStep);
                            node.q = pose::Slerp(qa, qb, w.t);
                            if (fields) fields->q |= bit;
                            if (type == ChannelRotation) {
                                node.t = framework::native::Load(*GuestPtr<Float4>(w.defaults + 16 * d));
                                if (fields) fields->t |= bit;
                            }
                            written |= bit;
                            break;
                        }
                        case ChannelAngleZ: {
                            int32_t s0 = a[0];
                            int32_t s1 = b[0];
                            if (s0 - s1 >= 32768) s1 += 65536;
                            while (s0 - s1 < -32768) s1 -= 65536;
                            float angle = Fmadd(w.t, static_cast<float>(s1), (1.0f - w.t) * static_cast<float>(s0));
                            node.q = TurnAbout(scratch, {0.0f, 0.0f, 1.0f, 0.0f}, angle * c.angleStep);
                            node.t = framework::native::Load(*GuestPtr<Float4>(w.defaults + 16 * d));
                            if (fields) fields->q |= bit, fields->t |= bit;
                            written |= bit;
                            break;
                        }
                        case ChannelLeadTranslation:
                        case ChannelTranslation:
                        case ChannelTranslation23: {
                            float scale = type == ChannelTranslation23 ? c.translationScale23
                                          : type == ChannelTranslation ? c.translationScale
                                                                       : s;
                            node.t = Scaled3(LerpRows(a, b, w.t, 1.0f), scale);
                            if (fields) fields->t |= bit;
                            written |= bit;
                            break;
                        }
                        case ChannelScale:
                            node.s = Scaled3(LerpRows(a, b, w.t, 1.0f), c.scaleStep);
                            if (fields) fields->s |= bit;
                            break;
                        case ChannelMark:
                            written |= bit;
                            break;
                        case ChannelArmA:
                        case ChannelArmB: {
                            Float4& target = type == ChannelArmA ? Pose()->armTargetA : Pose()->armTargetB;
                            framework::native::Store(target, Scaled3(LerpRows(a, b, w.t, 1.0f), s));
                            break;
                        }
                        case ChannelRoot: {
                            const uint16_t field = Load16(w.header + 16);
                            const float hdr = static_cast<float>((field >> 12) * 4096) * c.angleStep;
                            const Vec4 up{0.0f, 1.0f, 0.0f, 0.0f};
                            Vec4 qT = TurnAbout(scratch, up, w.headingB + hdr);
                            node.q = TurnAbout(scratch, w.headingA + hdr);
                            Vec4 v = LerpRows(a, b, w.t, 1.0f);
                            v = {v.x * s, v.y * s, v.z * s, v.w};
                            node.t = Rotate(qT, v);
                            float hA = static_cast<float>(a[3]) * c.angleStep;
                            float hB = static_cast<float>(b[3]) * c.angleStep;
                            if (hA - hB > 0.5f) hA -= 1.0f;
                            else if (hA - hB < c.phaseWrapLow) hA += 1.0f;
                            float h = Fmadd(w.t, hB, (1.0f - w.t) * hA);
                            float phaseA = WrapPhase(h + hdr);
                            Pose()->motionPhaseA = phaseA;
                            Pose()->motionPhaseB = WrapPhase(phaseA + w.headingA);
                            if (fields) fields->q |= bit, fields->t |= bit;
                            written |= bit;
                            break;
                        }
                        default:
                            break;
                    }
                }
            } else if (type == ChannelLeadTranslation || type == ChannelArmA || type == ChannelArmB) {
                hold = true;
            }
            pos += need;
        } else if (type == ChannelArmA || type == ChannelArmB) {
            hold = true;
        }
        ++k;
        presence >>= 1;
        enable >>= 1;
        if (end) break;
        if (!stepBack) {
            if (!hold) ++n;
            ++d;
            ++count;
        }
        if (count >= kChannelTypeCount) break;
    }
    return true;
}

// The motion's time at `frame`, by its rate flags, held within its length
// (returned in `length`).
float MotionSampleTime(GuestAddress header, float time, float& length) {
    const PoseImageData& c = g_poseImageData;
    const uint32_t flags = Load32(header + 4);
    length = static_cast<float>(Load16(header));
    if ((flags & kMotionExtraFrame) != 0) length += 1.0f;
    if ((flags & kMotionHalfRate) != 0) {
        time = time * 0.5f;
        length = (length + 1.0f) * 0.5f;
    } else if ((flags & kMotionSecondRate) != 0) {
        time = time * c.secondRateFactor;
        length = (length + c.secondRateLengthOffset) * c.secondRateFactor;
    }
    // A time that is not a number reads frame 0.
    if (std::isnan(time) || time < 0.0f) time = 0.0f;
    else if (time > length - 1.0f) time = length - 1.0f;
    return time;
}

}  // namespace

uint64_t SampleMotionNative(GuestAddress reference, Xform* nodes, GuestAddress defaults, const uint32_t* typeTable,
                            GuestAddress valueBuffer, uint64_t enableMask, float headingA, float headingB,
                            SampleFields* fieldsWritten) {
    MotionView view;
    GuestAddress header;
    if (!LocateMotion(reference, view, header)) return 0;
    // Motions need not be aligned: their fields are read through byte-wise loads.
    const uint32_t flags = Load32(header + 4);
    float length = 0.0f;
    const float time = MotionSampleTime(header, GuestPtr<MotionReference>(reference)->frame, length);
    const int32_t frame = ConvertToS32Saturating(time);

    int16_t rowA[kMaxMotionValues + 1];
    int16_t rowB[kMaxMotionValues + 1];
    const bool next = !(length - 1.0f < static_cast<float>(frame) + 1.0f);
    float t = 0.0f;
    if (!DecodeRows(view, frame, rowA, next ? rowB : nullptr)) return 0;
    if (next) t = time - static_cast<float>(frame);
    const int16_t* b = next ? rowB : rowA;

    Walk walk{rowA,     b,      view.values, Load64(header + 8), enableMask, typeTable,
              defaults, header, flags,       headingA,           headingB,   t};
    uint64_t written = 0;
    // A presence mask asking for more values than the row holds: refused.
    if (!RunWalk<true>(walk, nodes, nullptr, written)) return 0;
    if (valueBuffer != 0) {
        GuestPtr<be<int16_t>> out(valueBuffer);
        GuestPtr<be<int16_t>> outB(valueBuffer + kValueBufferRowB);
        for (int i = 0; i < view.values; ++i) out[i] = rowA[i];
        if (next)
            for (int i = 0; i < view.values; ++i) outB[i] = rowB[i];
    }
    GuestStackFrame locals(kWalkScratchBytes);
    walk.scratch = locals.Take(kWalkScratchBytes, 16);
    RunWalk<false>(walk, nodes, fieldsWritten, written);
    return written;
}

namespace {

void LoadTypeTable(GuestPtr<be<uint32_t>> typeTable, uint32_t* types) {
    for (int k = 0; k < kChannelTypeCount; ++k) types[k] = typeTable[k];
}

void StoreFields(GuestPtr<BoneTransform> nodes, const Xform* host, const SampleFields& fields) {
    uint64_t any = fields.q | fields.t | fields.s;
    for (int n = 0; any != 0; ++n, any >>= 1) {
        if ((any & 1) == 0) continue;
        const uint64_t bit = 1ull << n;
        if (fields.q & bit) framework::native::Store(nodes[n].q, host[n].q);
        if (fields.t & bit) framework::native::Store(nodes[n].t, host[n].t);
        if (fields.s & bit) framework::native::Store(nodes[n].s, host[n].s);
    }
}

}  // namespace

uint64_t ApplyMotionChannels(GuestPtr<MotionReference> reference, GuestPtr<be<int16_t>> rowA,
                             GuestPtr<BoneTransform> nodes, GuestPtr<Float4> defaults, uint64_t presenceMask,
                             uint64_t enableMask, GuestPtr<be<int16_t>> rowB, GuestPtr<be<uint32_t>> typeTable,
                             float headingA, float headingB, float t) {
    MotionView view;
    GuestAddress header;
    if (!LocateMotion(reference.Address(), view, header)) return 0;
    int16_t a[kMaxMotionValues];
    int16_t b[kMaxMotionValues];
    for (int i = 0; i < view.values; ++i) {
        a[i] = rowA[i];
        b[i] = rowB[i];
    }
    uint32_t types[kChannelTypeCount];
    LoadTypeTable(typeTable, types);
    Walk walk{a,
              b,
              view.values,
              presenceMask,
              enableMask,
              types,
              defaults.Address(),
              header,
              Load32(header + 4),
              headingA,
              headingB,
              t};
    Xform host[kSampleNodeCount];
    SampleFields fields;
    uint64_t written = 0;
    if (!RunWalk<true>(walk, host, nullptr, written)) return 0;
    GuestStackFrame locals(kWalkScratchBytes);
    walk.scratch = locals.Take(kWalkScratchBytes, 16);
    RunWalk<false>(walk, host, &fields, written);
    StoreFields(nodes, host, fields);
    return written;
}
GUEST_ROUTINE(ApplyMotionChannels);

uint64_t SampleMotionPose(GuestPtr<MotionReference> reference, GuestPtr<BoneTransform> nodes, GuestPtr<Float4> defaults,
                          GuestPtr<be<uint32_t>> typeTable, GuestAddress valueBuffer, uint64_t enableMask,
                          float headingA, float headingB) {
    MotionView view;
    GuestAddress header;
    if (!LocateMotion(reference.Address(), view, header)) return 0;
    const uint32_t flags = Load32(header + 4);
    float length = 0.0f;
    const float time = MotionSampleTime(header, reference->frame, length);
    const int32_t frame = ConvertToS32Saturating(time);
    const bool next = !(length - 1.0f < static_cast<float>(frame) + 1.0f);

    // The rows, decoded on the stack; the caller's value buffer receives them
    // once the channels have taken them (a refused sampling leaves it as it was).
    GuestStackFrame stack(2 * kValueBufferRowB);
    const GuestAddress rows = stack.Take(2 * kValueBufferRowB, 4);
    GuestPtr<be<int16_t>> rowA(rows);
    GuestPtr<be<int16_t>> rowB(rows + kValueBufferRowB);
    const GuestAddress second = next ? rowB.Address() : 0;
    const bool decoded = (flags & kMotionCoding18) != 0 ? DecodeMotionFrame18(reference, frame, rowA, second)
                                                        : DecodeMotionFrame8(reference, frame, rowA, second);
    if (!decoded) return 0;
    const uint64_t written =
        ApplyMotionChannels(reference, rowA, nodes, defaults, Load64(header + 8), enableMask, next ? rowB : rowA,
                            typeTable, headingA, headingB, next ? time - static_cast<float>(frame) : 0.0f);
    if (valueBuffer != 0 && written != 0) {
        GuestPtr<be<int16_t>> out(valueBuffer);
        GuestPtr<be<int16_t>> outB(valueBuffer + kValueBufferRowB);
        for (int i = 0; i < view.values; ++i) out[i] = rowA[i];
        if (next)
            for (int i = 0; i < view.values; ++i) outB[i] = rowB[i];
    }
    return written;
}
GUEST_ROUTINE(SampleMotionPose);

}  // namespace game::fight
