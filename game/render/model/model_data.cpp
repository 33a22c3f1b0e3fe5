#include "game/records/image_constants.h"
#include "game/render/model/model_data.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "game/platform/files/byte_order.h"
#include "game/platform/files/par_data.h"
#include "game/render/mesh/geometry_storage.h"
#include "zuk/log.h"

namespace game::render {

namespace {

// The preparation is written once, over an accessor: GuestAccess converts the
// block in guest memory, CheckedAccess rehearses the same steps on a host copy
// and notes the first access outside the block. Both compute addresses in the
// same 32-bit arithmetic, so a rehearsal that stays inside the copy proves the
// real run stays inside the block.
// Guest addresses from here map 4096 bytes further into the host view.
constexpr uint64_t kShiftedRange = 0xE0000000;

template <class T, class Swap>
void SwapEach(uint8_t* p, uint64_t count, Swap swap) {
    for (uint64_t i = 0; i < count; ++i, p += sizeof(T)) {
        T v;
        std::memcpy(&v, p, sizeof(T));
        v = swap(v);
        std::memcpy(p, &v, sizeof(T));
    }
}

struct GuestAccess {
    static constexpr bool kRehearsal = false;
    static constexpr bool ok() { return true; }
    static constexpr void Require(bool) {}
    static constexpr bool Limit(uint32_t) { return true; }
    static constexpr void Within(GuestAddress, uint64_t) {}
    static uint8_t Byte(GuestAddress a) { return Load8(a); }
    static uint32_t Word(GuestAddress a) { return Load32(a); }
    static void SetByte(GuestAddress a, uint8_t v) { Store8(a, v); }
    // Single fields and fixed word groups go through the platform's in-place
    // swaps; runs of values (a model holds hundreds of thousands of words) are
    // reversed here, each value exactly as those routines reverse it.
    static void Reverse(GuestAddress a, uint32_t width, uint32_t count) {
        uint8_t* p = HostPtr(a);
        for (uint32_t i = 0; i < count; ++i, p += width) std::reverse(p, p + width);
    }
    static void Swap16(GuestAddress a) { platform::ByteSwap16InPlace(a); }
    static void Swap32(GuestAddress a) { platform::ByteSwap32InPlace(a); }
    static void Swap64(GuestAddress a) { platform::ByteSwap64InPlace(a); }
    // `count` values of `width` bytes (2, 4 or 8) in a row. One value is one
    // field, swapped by its width's routine. A longer run that lies in one
    // stretch of the host view is swapped through one host pointer, in a
    // loop the compiler vectorises; one that crosses the shifted range goes
    // value by value.
    static void SwapValues(GuestAddress a, uint32_t width, uint64_t count) {
        if (count == 1) {
            switch (width) {
                case 2:
                    Swap16(a);
                    return;
                case 4:
                    Swap32(a);
                    return;
                case 8:
                    Swap64(a);
                    return;
                default:
                    return;
            }
        }
        const uint64_t end = uint64_t{a} + width * count;
        if (end > 0x100000000ull || (a < kShiftedRange && end > kShiftedRange)) {
            for (uint64_t i = 0; i < count; ++i) Reverse(static_cast<GuestAddress>(a + width * i), width, 1);
            return;
        }
        uint8_t* p = HostPtr(a);
        switch (width) {
            case 2:
                SwapEach<uint16_t>(p, count, [](uint16_t v) { return __builtin_bswap16(v); });
                break;
            case 4:
                SwapEach<uint32_t>(p, count, [](uint32_t v) { return __builtin_bswap32(v); });
                break;
            case 8:
                SwapEach<uint64_t>(p, count, [](uint64_t v) { return __builtin_bswap64(v); });
                break;
            default:
                break;
        }
    }
    static void Swap2Words(GuestAddress a) { platform::ByteSwap2WordsInPlace(a); }
    static void Swap3Words(GuestAddress a) { platform::ByteSwap3WordsInPlace(a); }
    static void Swap4Words(GuestAddress a) { platform::ByteSwap4WordsInPlace(a); }
    static void Swap16Words(GuestAddress a) { platform::ByteSwap16WordsInPlace(a); }
};

class CheckedAccess {
public:
    CheckedAccess(GuestAddress block, uint32_t size) : block_(block), copy_(HostPtr(block), HostPtr(block) + size) {}

    static constexpr bool kRehearsal = true;
    bool ok() const { return good_; }
    // Record counts of the PTR and PME sections, which the indexes of later
    // sections must stay below.
    int32_t nodeRecords = 0;
    int32_t meshRecords = 0;
    // A rule of the format the block must keep.
    void Require(bool holds) {
        if (!holds) good_ = false;
    }
    // A loop may step at most as many times as the block has bytes.
    bool Limit(uint32_t count) {
        if (count > copy_.size()) good_ = false;
        return good_;
    }
    // A span the preparation does not touch itself but the loaders will read.
    void Within(GuestAddress a, uint64_t length) { At(a, length); }
    uint8_t Byte(GuestAddress a) {
        uint8_t* p = At(a, 1);
        return p ? *p : 0;
    }
    uint32_t Word(GuestAddress a) {
        uint8_t* p = At(a, 4);
        return p ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3] : 0;
    }
    void SetByte(GuestAddress a, uint8_t v) {
        if (uint8_t* p = At(a, 1)) *p = v;
    }
    void Swap16(GuestAddress a) { Reverse(a, 2, 1); }
    void Swap32(GuestAddress a) { Reverse(a, 4, 1); }
    void Swap64(GuestAddress a) { Reverse(a, 8, 1); }
    void SwapValues(GuestAddress a, uint32_t width, uint64_t count) {
        uint8_t* p = At(a, width * count);
        if (!p) return;
        for (uint64_t i = 0; i < count; ++i, p += width) std::reverse(p, p + width);
    }
    void Swap2Words(GuestAddress a) { Reverse(a, 4, 2); }
    void Swap3Words(GuestAddress a) { Reverse(a, 4, 3); }
    void Swap4Words(GuestAddress a) { Reverse(a, 4, 4); }
    void Swap16Words(GuestAddress a) { Reverse(a, 4, 16); }

private:
    uint8_t* At(GuestAddress a, uint64_t width) {
        uint32_t offset = a - block_;
        if (!good_ || offset > copy_.size() || width > copy_.size() - offset) {
            good_ = false;
            return nullptr;
        }
        return copy_.data() + offset;
    }
    void Reverse(GuestAddress a, uint32_t width, uint32_t count) {
        uint8_t* p = At(a, width * count);
        if (!p) return;
        for (uint32_t i = 0; i < count; ++i, p += width)
            for (uint32_t lo = 0, hi = width - 1; lo < hi; ++lo, --hi) std::swap(p[lo], p[hi]);
    }

    GuestAddress block_;
    std::vector<uint8_t> copy_;
    bool good_ = true;
};

uint8_t HostMark() { return static_cast<uint8_t>(platform::IsBigEndianHost()); }

template <class A>
bool Differs(A& a, GuestAddress header) {
    return (a.Byte(header + 3) != 0 ? 1 : 0) != HostMark();
}

template <class A>
bool Gate(A& a, GuestAddress header, int8_t x, int8_t y, int8_t z) {
    const int8_t key[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        int8_t have = static_cast<int8_t>(a.Byte(header + 4 + i));
        if (have != key[i]) return have > key[i];
    }
    return true;
}

template <class A>
void Words(A& a, GuestAddress at, uint32_t count) {
    a.SwapValues(at, 4, count);
}

struct SectionView {
    GuestAddress section = 0;
    GuestAddress tableA = 0;
    GuestAddress tableB = 0;
    GuestAddress data = 0;
};

// Tag and version check, header and tables converted when `convert`; the
// next position, or 0.
template <class A>
GuestAddress WalkSection(A& a, GuestAddress position, SectionView& view, const char* tag, int8_t minimumMajor,
                         bool convert, uint32_t alignment) {
    view.section = position;
    for (int i = 0; i < 3; ++i)
        if (a.Byte(position + i) != static_cast<uint8_t>(tag[i])) return 0;
    if (static_cast<int8_t>(a.Byte(position + 4)) < minimumMajor) return 0;
    const bool differs = convert && Differs(a, position);
    if (differs) {
        a.Swap32(position + 8);
        a.Swap32(position + 16);
        a.Swap32(position + 12);
    }
    const uint32_t count = a.Word(position + 16);
    const uint32_t mask = alignment == 0 ? ~0u : 0u - alignment;
    const uint32_t round = alignment == 0 ? 0 : alignment - 1;
    view.tableA = position + ((a.Word(position + 8) + round) & mask);
    view.tableB = view.tableA + ((4 * count + round) & mask);
    view.data = view.tableB + ((4 * count + round) & mask);
    a.Within(view.tableA, static_cast<int32_t>(count) > 0 ? 8 * uint64_t{count} : 0);
    a.Within(view.data, a.Word(position + 12));
    if (differs && static_cast<int32_t>(count) > 0 && a.Limit(count)) {
        for (uint32_t i = 0; a.ok() && i < count; ++i) a.Swap32(view.tableA + 4 * i);
        for (uint32_t i = 0; a.ok() && i < count; ++i) a.Swap32(view.tableB + 4 * i);
    }
    return view.data + a.Word(position + 12);
}

template <class A>
void ConvertHead(A& a, GuestAddress record) {
    a.Swap32(record + 0);
    a.Swap32(record + 4);
    a.Swap32(record + 8);
}

template <class A>
void Ptr(A& a, GuestAddress section, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 4);  // +44 .. +56
    for (uint32_t g = 0; g < 9; ++g) a.Swap4Words(record + 60 + 16 * g);
    a.Swap16Words(record + 204);
    a.Swap32(record + 268);
    a.Swap32(record + 272);
    if (Gate(a, section, 2, 0, 2)) a.Swap32(record + 276);
    if (Gate(a, section, 2, 0, 3)) a.Swap32(record + 280);
}

// The bytes of a record the builders read, in a section that came in the
// guest's order (and so was not converted, the conversion's own reads
// checking nothing): the record must lie inside the block.
template <class A>
void CheckPtrRecord(A& a, GuestAddress section, GuestAddress record) {
    if constexpr (A::kRehearsal)
        a.Within(record, Gate(a, section, 2, 0, 3) ? 284 : Gate(a, section, 2, 0, 2) ? 280 : 276);
}

template <class A>
void PmeHead(A& a, GuestAddress section, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 25);  // +44 .. +140
    a.Swap4Words(record + 160);
    a.Swap4Words(record + 144);
    Words(a, record + 176, 3);
    if (Gate(a, section, 3, 0, 1)) a.Swap32(record + 188);
    if (Gate(a, section, 3, 0, 4)) a.Swap32(record + 192);
    if (Gate(a, section, 3, 0, 5)) a.Swap32(record + 196);
    if (Gate(a, section, 3, 0, 6)) a.Swap32(record + 200);
    if (Gate(a, section, 3, 1, 0)) Words(a, record + 204, 2);
    if (Gate(a, section, 3, 1, 1)) a.Swap32(record + 212);
    if (Gate(a, section, 3, 1, 2)) {
        a.Swap32(record + 216);
        a.Swap3Words(record + 220);
        a.Swap3Words(record + 232);
    }
    if (Gate(a, section, 3, 1, 3)) Words(a, record + 244, 2);
    if (Gate(a, section, 3, 1, 7)) a.Swap32(record + 252);
    if (Gate(a, section, 3, 1, 8)) Words(a, record + 256, 4);
}

// The weights block of a compact element: 2, 4, 6 or 8 halfwords.
uint32_t WeightHalves(uint32_t flags) {
    if (flags & 0x800) return 2;
    if (flags & 0x1000) return 4;
    if (flags & 0x2000) return 6;
    if (flags & 0x4000) return 8;
    return 0;
}

template <class A>
GuestAddress Halves(A& a, GuestAddress at, uint32_t count) {
    a.SwapValues(at, 2, count);
    return at + 2 * count;
}

template <class A>
void CompactVertices(A& a, GuestAddress section, uint32_t flags, uint32_t count, GuestAddress at) {
    const uint32_t weights = WeightHalves(flags);
    if (Gate(a, section, 3, 1, 5)) {
        uint32_t factor = 1;
        for (uint32_t bit = 0; bit < 7; ++bit)
            if (flags & (0x10000u << bit)) {
                factor = bit + 2;
                break;
            }
        const uint32_t elements = factor * count;
        if (!a.Limit(elements)) return;
        for (uint32_t i = 0; a.ok() && i < elements; ++i) {
            at = Halves(a, at, weights);
            if (flags & 0x4) at += 2;
            if (flags & 0x40) at = Halves(a, at, 1);
            if (flags & 0x2) at = Halves(a, at, 3);
            if (flags & 0x1) at = Halves(a, at, 3);
        }
        return;
    }
    if (!a.Limit(count)) return;
    for (uint32_t i = 0; a.ok() && i < count; ++i) {
        at = Halves(a, at, weights);
        if (flags & 0x4) at = Halves(a, at, 2);
        if (flags & 0x40) {
            a.Swap32(at);
            at += 4;
        }
        if (flags & 0x2) at = Halves(a, at, 3) + 2;
        if (flags & 0x1) {
            a.Swap3Words(at);
            at += 12;
        }
    }
}

uint32_t PlanarLength(uint32_t count, uint32_t entryBytes) { return (count * entryBytes + 31) & ~31u; }

template <class A>
void PlanarVertices(A& a, uint32_t flags, uint32_t count, GuestAddress start) {
    if (!a.Limit(count)) return;
    for (uint32_t i = 0; a.ok() && i < count; ++i) {
        GuestAddress array = start;
        if (flags & 0x1) {
            a.Swap3Words(array + 12 * i);
            array += PlanarLength(count, 12);
        }
        if (flags & 0x2) {
            Halves(a, array + 8 * i, 4);
            array += PlanarLength(count, 8);
        }
        if (flags & 0x4) {
            Halves(a, array + 4 * i, 2);
            array += PlanarLength(count, 4);
            if (flags & 0x8) {
                Halves(a, array + 4 * i, 2);
                array += PlanarLength(count, 4);
                if (flags & 0x10) {
                    Halves(a, array + 4 * i, 2);
                    array += PlanarLength(count, 4);
                    if (flags & 0x20) {
                        Halves(a, array + 4 * i, 2);
                        array += PlanarLength(count, 4);
                    }
                }
            }
        }
        if (flags & 0x40) {
            a.Swap32(array + 4 * i);
            array += PlanarLength(count, 4);
        }
        if (flags & 0x80) Halves(a, array + 8 * i, 4);
    }
}

// One component of a described vertex: `count` values of `width` bytes
// (width 1: bytes, skipped; width 0: a code that takes no space).
struct ValueRun {
    uint32_t width, count;
};

template <class A>
void DescribedVertices(A& a, GuestAddress section, GuestAddress record, uint32_t flags, uint32_t count,
                       GuestAddress at) {
    uint32_t codes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};
    static constexpr uint32_t kValues[10] = {4, 4, 2, 2, 2, 2, 4, 4, 4, 4};
    if (Gate(a, section, 3, 1, 9)) {
        for (uint32_t j = 0; j < 10; ++j) codes[j] = a.Word(record + 272 + 4 * j);
    } else if (!Gate(a, section, 3, 0, 2)) {
        codes[1] = codes[8] = codes[9] = 7;
    }
    // The vertex's plan: its components in order, neighbours of one width
    // merged into one run.
    ValueRun runs[10];
    uint32_t runCount = 0;
    for (uint32_t j = 0; j < 10; ++j) {
        if (!(flags & (1u << j))) continue;
        uint32_t width = 0;
        switch (codes[j]) {
            case 0:
            case 1:
                width = 1;
                break;
            case 2:
            case 3:
            case 6:
                width = 2;
                break;
            case 4:
            case 5:
            case 7:
                width = 4;
                break;
            case 8:
                width = 8;
                break;
            default:
                continue;
        }
        if (runCount != 0 && runs[runCount - 1].width == width) runs[runCount - 1].count += kValues[j];
        else runs[runCount++] = {width, kValues[j]};
    }
    if (!a.Limit(count) || runCount == 0) return;
    // Vertices of one width throughout are one run of values.
    if (runCount == 1) {
        if (runs[0].width > 1) a.SwapValues(at, runs[0].width, uint64_t{runs[0].count} * count);
        return;
    }
    for (uint32_t i = 0; a.ok() && i < count; ++i) {
        for (uint32_t r = 0; r < runCount; ++r) {
            if (runs[r].width > 1) a.SwapValues(at, runs[r].width, runs[r].count);
            at += runs[r].width * runs[r].count;
        }
    }
}

template <class A>
void PmeData(A& a, GuestAddress section, GuestAddress record) {
    const uint32_t flags = a.Word(record + 64);
    const uint32_t count = a.Word(record + 68);
    const GuestAddress base = record + a.Word(record + 4);
    const GuestAddress vertices = base + a.Word(record + 72);
    if (flags & 0x400) CompactVertices(a, section, flags, count, vertices);
    else if (flags & 0x8000) PlanarVertices(a, flags, count, vertices);
    else DescribedVertices(a, section, record, flags, count, vertices);

    const GuestAddress indices = base + a.Word(record + 84);
    const uint32_t indexCount = a.Word(record + 80);
    const bool sized = Gate(a, section, 3, 0, 5);
    const uint32_t format = sized ? a.Word(record + 196) : 0;
    if (format <= 1 && a.Limit(indexCount)) {
        a.SwapValues(indices, format == 0 ? 2 : 4, indexCount);
    }

    const uint32_t groups = a.Word(record + 92);
    if (groups != 0 && a.Limit(groups)) {
        const uint32_t stride = a.Word(record + 100) / groups;
        GuestAddress group = base + a.Word(record + 96);
        for (uint32_t i = 0; a.ok() && i < groups; ++i, group += stride) {
            a.Swap4Words(group);
            if (sized) Words(a, group + 16, 2);
        }
    }

    const uint32_t bones = a.Word(record + 104);
    if (a.Limit(bones)) Words(a, base + a.Word(record + 108), bones);
    const uint32_t bindings = a.Word(record + 176);
    if (a.Limit(bindings)) Words(a, base + a.Word(record + 180), bindings);
}

// The preparation converts the game's records through the converters'
// own routines; the rehearsal of a file's check runs the same conversions on
// its bounded copy.
template <class A>
void PtrEntry(A& a, GuestAddress section, GuestAddress record) {
    if constexpr (A::kRehearsal) Ptr(a, section, record);
    else ConvertPtrRecord(section, record);
}

template <class A>
void Pme(A& a, GuestAddress section, GuestAddress record) {
    if constexpr (A::kRehearsal) PmeHead(a, section, record);
    else ConvertPmeRecordHead(section, record);
    if (Gate(a, section, 3, 1, 9)) Words(a, record + 272, 10);
    if constexpr (A::kRehearsal) PmeData(a, section, record);
    else ConvertPmeRecordData(section, record);
}

// The bytes one vertex of a PME record occupies in the file as the mesh
// build reads it: the unpacker's packed layout, the typed or plain copy of
// the storage's layout (component value counts and type sizes of the image,
// with the record's own type codes from 3.1.9, the storage's defaults
// before), or the legacy concatenation below 3.0.3.
template <class A>
uint64_t MeshSourceBytes(A& a, GuestAddress section, GuestAddress record) {
    const uint32_t f = a.Word(record + 64), count = a.Word(record + 68);
    auto gate = [&](int8_t x, int8_t y, int8_t z) { return Gate(a, section, x, y, z); };
    if (f & 0x400) {
        const bool packedNew = gate(3, 1, 5);
        uint64_t stride = 2ull * WeightHalves(f);
        if (f & 0x4) stride += packedNew ? 2 : 4;
        if (f & 0x40) stride += packedNew ? 2 : 4;
        if (f & 0x2) stride += packedNew ? 6 : 8;
        stride += packedNew ? 6 : 12;
        if (packedNew && (f & 0x7F0000) && count != 0) {
            uint32_t k = 0;
            while (!(f & (0x10000u << k))) ++k;
            const uint32_t block = (a.Word(record + 76) / count) / (k + 2);
            stride += uint64_t{k + 1} * block;
        }
        return stride * count;
    }
    if (!gate(3, 0, 3)) {
        const bool newer = gate(3, 0, 2);
        uint64_t stride = 0;
        if (f & 0x1) stride += 16;
        if (f & 0x2) stride += newer ? 8 : 16;
        if (f & 0x4) stride += (f & 0x8) ? ((f & 0x10) ? ((f & 0x20) ? 32 : 24) : 16) : 8;
        if (f & 0x40) stride += 16;
        if (f & 0x80) stride += newer ? 8 : 16;
        if (f & 0x100) stride += newer ? 4 : 16;
        if (f & 0x200) stride += newer ? 8 : 16;
        return stride * count;
    }
    const bool typed = gate(3, 1, 9);
    uint64_t stride = 0;
    for (uint32_t j = 0; j < 10; ++j) {
        if (!(f & (1u << j))) continue;
        const uint32_t code = typed ? a.Word(record + 272 + 4 * j) : g_geometryImageData.defaultTypeCodes[j];
        if (code >= 9) continue;
        stride += uint64_t{Load8(image::kComponentValueCounts + j)} * Load8(image::kTypeValueSizes + code);
    }
    return stride * count;
}

// Departure: the rules the mesh build relies on, checked by the rehearsal only (the
// console trusted them): every vertex and index the build reads lies inside
// the section's data area, the draw-group records have their stride, the bone
// and binding lists their node indices, and the auxiliary block lies inside
// the data area with a relocation table whose entries name distinct words
// inside the block that hold offsets inside it.
template <class A>
void CheckPmeRecord(A& a, GuestAddress section, GuestAddress record) {
    if constexpr (!A::kRehearsal) return;
    const uint64_t dataStart = uint64_t{section} + a.Word(section + 8) + 8ull * a.Word(section + 16);
    const uint64_t dataEnd = dataStart + a.Word(section + 12);
    const uint64_t base = uint64_t{record} + a.Word(record + 4);
    // An empty span is never read.
    auto inside = [&](uint32_t offset, uint64_t bytes) {
        if (bytes == 0) return true;
        const uint64_t at = base + offset;
        return at >= dataStart && at + bytes <= dataEnd;
    };
    auto gate = [&](int8_t x, int8_t y, int8_t z) { return Gate(a, section, x, y, z); };
    // Vertices and indices are read only when their data size is above 0,
    // and then from inside the data area, however the layout and the size
    // word disagree.
    // The counts size the mesh's storage even without data: no more vertices
    // or indices than the data area could hold, so a count cannot ask the
    // allocator for more than the file justifies.
    const uint64_t area = dataEnd - dataStart;
    const uint64_t vertexBytes = MeshSourceBytes(a, section, record);
    const uint32_t indexFormat = a.Word(record + 196);
    const uint64_t indexBytes = uint64_t{a.Word(record + 80)} * (indexFormat == 2 ? 1 : indexFormat == 1 ? 4 : 2);
    a.Require(vertexBytes <= area && indexBytes <= area);
    const int32_t vertexSize = static_cast<int32_t>(a.Word(record + 76));
    if (vertexSize > 0) a.Require(inside(a.Word(record + 72), std::max<uint64_t>(vertexBytes, uint32_t(vertexSize))));
    const int32_t indexSize = static_cast<int32_t>(a.Word(record + 88));
    if (indexSize > 0) a.Require(inside(a.Word(record + 84), std::max<uint64_t>(indexBytes, uint32_t(indexSize))));
    // Draw groups: records of at least the size the version reads, each on a
    // word boundary (the build reads them as words).
    auto aligned = [&](uint32_t offset) { return ((base + offset) & 3u) == 0; };
    const uint32_t groups = a.Word(record + 92);
    if (groups != 0) {
        const uint32_t stride = a.Word(record + 100) / groups;
        const uint32_t least = gate(3, 0, 5) ? 24 : gate(2, 2, 0) ? 16 : 12;
        a.Require(stride >= least && inside(a.Word(record + 96), uint64_t{stride} * groups));
        a.Require(stride % 4 == 0 && aligned(a.Word(record + 96)));
    }
    // Bone and binding lists of node indices, word-aligned.
    const uint32_t bones = a.Word(record + 104);
    a.Require(inside(a.Word(record + 108), 4ull * bones));
    if (bones != 0) a.Require(aligned(a.Word(record + 108)));
    const int32_t bindings = static_cast<int32_t>(a.Word(record + 176));
    if (bindings >= 2) {
        a.Require(inside(a.Word(record + 180), 4ull * static_cast<uint32_t>(bindings)));
        a.Require(aligned(a.Word(record + 180)));
    }
    // The auxiliary block and its relocation table (raw words of the file).
    const uint32_t auxSize = gate(3, 1, 0) ? a.Word(record + 208) : 0;
    if (auxSize != 0 && a.ok()) {
        const uint32_t auxOffset = a.Word(record + 204);
        a.Require(inside(auxOffset, auxSize));
        if (!a.ok() || auxSize < 12) return;
        const GuestAddress aux = static_cast<GuestAddress>(base + auxOffset);
        const uint32_t count = a.Word(aux + 8);
        if (count == 0) return;
        a.Require(auxSize >= 16);
        if (!a.ok()) return;
        const uint32_t table = a.Word(aux + 12);
        a.Require(table <= auxSize && count <= (auxSize - table) / 4);
        if (!a.ok() || !a.Limit(count)) return;
        std::vector<uint32_t> words(count);
        for (uint32_t k = 0; a.ok() && k < count; ++k) {
            const uint32_t at = a.Word(aux + table + 4 * k);
            a.Require(at <= auxSize - 4 && at % 4 == 0);
            if (a.ok()) a.Require(a.Word(aux + at) <= auxSize);
            words[k] = at;
        }
        std::sort(words.begin(), words.end());
        a.Require(std::adjacent_find(words.begin(), words.end()) == words.end());
    }
}

// An entry array of `count` (word at +countAt) entries from the record's data
// block + word at +offsetAt, stepping word at +sizeAt / count; only a count
// above 0 is walked.
template <class A, class Entry>
void EntryArray(A& a, GuestAddress record, uint32_t countAt, uint32_t offsetAt, uint32_t sizeAt, Entry entry) {
    const int32_t count = static_cast<int32_t>(a.Word(record + countAt));
    if (count <= 0 || !a.Limit(static_cast<uint32_t>(count))) return;
    const int32_t stride = static_cast<int32_t>(a.Word(record + sizeAt)) / count;
    GuestAddress at = record + a.Word(record + 4) + a.Word(record + offsetAt);
    for (int32_t i = 0; a.ok() && i < count; ++i, at += static_cast<uint32_t>(stride)) entry(at);
}

template <class A>
void Pma(A& a, GuestAddress section, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 2);
    Words(a, record + 52, 16);
    for (uint32_t g = 0; g < 4; ++g) a.Swap4Words(record + 116 + 16 * g);
    Words(a, record + 180, 10);
    if (Gate(a, section, 2, 0, 3)) a.Swap32(record + 220);
    if (Gate(a, section, 2, 0, 5)) {
        a.Swap4Words(record + 224);
        a.Swap4Words(record + 240);
    } else if (Gate(a, section, 2, 0, 4)) {
        a.Swap4Words(record + 224);
        a.Swap32(record + 240);
    }
    if (Gate(a, section, 2, 0, 6)) a.Swap32(record + 256);
    if (Gate(a, section, 2, 0, 8)) {
        Words(a, record + 260, 3);
        EntryArray(a, record, 260, 264, 268, [&](GuestAddress e) { a.Swap32(e); });
    }
    if (Gate(a, section, 2, 0, 9)) {
        Words(a, record + 272, 4);
        a.Swap4Words(record + 288);
    }
}

template <class A>
void Pte(A& a, GuestAddress section, GuestAddress record) {
    ConvertHead(a, record);
    a.Swap32(record + 304);
    a.Swap32(record + 308);
    a.Swap2Words(record + 312);
    a.Swap2Words(record + 320);
    Words(a, record + 328, 7);
    if (Gate(a, section, 2, 0, 1)) a.Swap32(record + 356);
    if (Gate(a, section, 3, 0, 1)) a.Swap32(record + 360);
    if (Gate(a, section, 3, 0, 2)) a.Swap32(record + 364);
}

// What the material builder reads of a PMA record, in the guest's order: the
// record itself and, from 2.0.8, a count the allocator can serve and
// reference records inside the block.
template <class A>
void CheckPmaRecord(A& a, GuestAddress section, GuestAddress record) {
    if constexpr (A::kRehearsal) {
        a.Within(record, Gate(a, section, 2, 0, 9) ? 304u : 272u);
        if (!Gate(a, section, 2, 0, 8)) return;
        const uint32_t count = a.Word(record + 260);
        a.Require(count <= 0x3FFFFFFFu);
        if (count == 0 || !a.Limit(count)) return;
        const int32_t stride = static_cast<int32_t>(a.Word(record + 268)) / static_cast<int32_t>(count);
        a.Require(stride >= 4);
        if (!a.ok()) return;
        const GuestAddress first = record + a.Word(record + 4) + a.Word(record + 264);
        a.Within(first, uint64_t{static_cast<uint32_t>(stride)} * (count - 1) + 4);
    }
}

// What the texture builder reads of a PTE record: terminated names and, for
// an animated entry, a frame range whose array the allocator can serve.
template <class A>
void CheckPteRecord(A& a, GuestAddress, GuestAddress record) {
    if constexpr (A::kRehearsal) {
        a.Within(record, 368);
        if (!a.ok()) return;
        auto terminated = [&](GuestAddress at, uint32_t length) {
            for (uint32_t i = 0; i < length; ++i)
                if (a.Byte(at + i) == 0) return true;
            return false;
        };
        a.Require(terminated(record + 12, 32) && terminated(record + 44, 260));
        if (a.Word(record + 340) == 0) return;
        const int64_t count = int64_t{static_cast<int32_t>(a.Word(record + 348))} -
                              int64_t{static_cast<int32_t>(a.Word(record + 344))} + 1;
        a.Require(count >= 0 && count < 0x199999A);
    }
}

template <class A>
void Pbl(A& a, GuestAddress, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 4);
    EntryArray(a, record, 48, 52, 56, [&](GuestAddress e) { Words(a, e + 32, 2); });
}

template <class A>
void Plo(A& a, GuestAddress, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 4);
    EntryArray(a, record, 48, 52, 56, [&](GuestAddress e) { Words(a, e, 2); });
}

// Departure: the morph sets and detail groups write through the meshes and nodes their
// records name (the console trusted the indexes): a base mesh must be one of
// the file's meshes, a target mesh one of them or negative (none), a pivot
// and every level node one of the file's nodes.
template <class A>
void CheckPblRecord(A& a, GuestAddress, GuestAddress record) {
    if constexpr (A::kRehearsal) {
        auto mesh = [&](int32_t index) { return index >= 0 && index < a.meshRecords; };
        a.Require(mesh(static_cast<int32_t>(a.Word(record + 44))));
        a.Within(record + 12, 32);
        EntryArray(a, record, 48, 52, 56, [&](GuestAddress e) {
            a.Within(e, 40);
            const int32_t target = static_cast<int32_t>(a.Word(e + 32));
            a.Require(target < 0 || mesh(target));
        });
    }
}

template <class A>
void CheckPloRecord(A& a, GuestAddress, GuestAddress record) {
    if constexpr (A::kRehearsal) {
        auto node = [&](int32_t index) { return index >= 0 && index < a.nodeRecords; };
        a.Within(record + 12, 32);
        if (static_cast<int32_t>(a.Word(record + 48)) <= 0) return;  // builds nothing
        a.Require(node(static_cast<int32_t>(a.Word(record + 44))));
        EntryArray(a, record, 48, 52, 56, [&](GuestAddress e) { a.Require(node(static_cast<int32_t>(a.Word(e)))); });
    }
}

template <class A>
void Pmu(A& a, GuestAddress, GuestAddress record) {
    ConvertHead(a, record);
    a.Swap32(record + 44);
    Words(a, record + 48, 20);
}

template <class A>
void CheckPmuRecord(A& a, GuestAddress, GuestAddress record) {
    if constexpr (A::kRehearsal) a.Within(record, 128);
}

template <class A>
void Pco(A& a, GuestAddress section, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 2);
    a.Swap4Words(record + 52);
    a.Swap32(record + 68);
    if (Gate(a, section, 2, 1, 0)) a.Swap32(record + 72);
}

// `count` (word at +countAt) entries of `stride` bytes from the record's data
// block + word at +offsetAt; a count of 0 or less is none.
template <class A, class Entry>
void FixedArray(A& a, GuestAddress record, uint32_t countAt, uint32_t offsetAt, uint32_t stride, Entry entry) {
    const int32_t count = static_cast<int32_t>(a.Word(record + countAt));
    if (count <= 0 || !a.Limit(static_cast<uint32_t>(count))) return;
    GuestAddress at = record + a.Word(record + 4) + a.Word(record + offsetAt);
    for (int32_t i = 0; a.ok() && i < count; ++i, at += stride) entry(at);
}

// Departure: the rules the collision meshes rely on, checked by the rehearsal only
// (the console trusted them): both arrays lie inside the section's data area
// and every face names a vertex the record has. The face width is the one
// rule the conversion uses, +100 from version 0.0.2, else 0.
template <class A>
void CheckPcmArrays(A& a, GuestAddress section, GuestAddress record) {
    if constexpr (!A::kRehearsal) return;
    // The record itself, name and box included, as the mesh reader reads it.
    a.Within(record, Gate(a, section, 0, 0, 2) ? 104 : 100);
    const bool wide = Gate(a, section, 0, 0, 2) && a.Word(record + 100) != 0;
    const uint64_t dataStart = uint64_t{section} + a.Word(section + 8) + 8ull * a.Word(section + 16);
    const uint64_t dataEnd = dataStart + a.Word(section + 12);
    const uint64_t base = uint64_t{record} + a.Word(record + 4);
    const uint32_t vertices = a.Word(record + 44), faces = a.Word(record + 56);
    auto inside = [&](uint64_t at, uint64_t bytes) { return at >= dataStart && at + bytes <= dataEnd; };
    const uint64_t vertexArray = base + a.Word(record + 48), faceArray = base + a.Word(record + 60);
    const uint32_t stride = wide ? 32 : 24;
    a.Require(vertices == 0 || inside(vertexArray, 12ull * vertices));
    a.Require(faces == 0 || inside(faceArray, uint64_t{stride} * faces));
    if (!a.ok() || !a.Limit(faces)) return;
    for (uint32_t i = 0; a.ok() && i < faces; ++i) {
        const GuestAddress face = static_cast<GuestAddress>(faceArray + uint64_t{stride} * i) + 16;
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t index = wide ? a.Word(face + 4 * k) : a.Word(face + 2 * k) >> 16;
            a.Require(index < vertices);
        }
    }
}

// The shape builders read a PCO record's 76 bytes whether or not the section
// was converted (a section already in host order converts none of them).
template <class A>
void CheckPcoRecord(A& a, GuestAddress, GuestAddress record) {
    if constexpr (!A::kRehearsal) return;
    a.Within(record, 76);
}

template <class A>
void Pcm(A& a, GuestAddress section, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 6);  // +44 .. +64
    FixedArray(a, record, 44, 48, 12, [&](GuestAddress e) { a.Swap3Words(e); });
    const bool formGate = Gate(a, section, 0, 0, 2);
    if (formGate) a.Swap32(record + 100);
    if (formGate && a.Word(record + 100) != 0) {
        FixedArray(a, record, 56, 60, 32, [&](GuestAddress e) {
            a.Swap3Words(e);
            Words(a, e + 12, 4);
        });
    } else {
        FixedArray(a, record, 56, 60, 24, [&](GuestAddress e) {
            a.Swap3Words(e);
            a.Swap32(e + 12);
            Halves(a, e + 16, 3);
        });
    }
    if (Gate(a, section, 0, 0, 1)) {
        a.Swap4Words(record + 68);
        a.Swap4Words(record + 84);
    }
}

template <class A>
void Pbt(A& a, GuestAddress, GuestAddress record) {
    ConvertHead(a, record);
    Words(a, record + 44, 9);  // +44 .. +76
    FixedArray(a, record, 44, 48, 4, [&](GuestAddress e) { a.Swap32(e); });
    FixedArray(a, record, 56, 60, 36, [&](GuestAddress e) { a.Swap32(e + 32); });
    FixedArray(a, record, 68, 72, 4, [&](GuestAddress e) { a.Swap32(e); });
}

// Departure: what the pose-blend builder and its update read (the console trusted the
// counts): three arrays inside the block, and a pair table of exactly one
// node per (driven node, target), which the update indexes by both.
template <class A>
void CheckPbtRecord(A& a, GuestAddress, GuestAddress record) {
    if constexpr (A::kRehearsal) {
        a.Within(record, 80);
        if (!a.ok()) return;
        const GuestAddress base = record + a.Word(record + 4);
        const uint32_t nodes = a.Word(record + 44), targets = a.Word(record + 56), pairs = a.Word(record + 68);
        a.Require(a.Limit(nodes) && a.Limit(targets) && a.Limit(pairs));
        a.Require(uint64_t{nodes} * targets == pairs);
        if (!a.ok()) return;
        if (nodes != 0) a.Within(base + a.Word(record + 48), 4ull * nodes);
        if (pairs != 0) a.Within(base + a.Word(record + 72), 4ull * pairs);
        if (targets != 0) {
            const int32_t stride = static_cast<int32_t>(a.Word(record + 64)) / static_cast<int32_t>(targets);
            a.Require(stride >= 36);
            if (a.ok()) a.Within(base + a.Word(record + 60), uint64_t(uint32_t(stride)) * (targets - 1) + 36);
        }
    }
}

template <class A>
void Pik(A& a, GuestAddress, GuestAddress record) {
    if constexpr (A::kRehearsal) a.Within(record, 72);
    Words(a, record + 44, 3);
    a.Swap4Words(record + 56);
}

template <class A>
void CheckPikRecord(A& a, GuestAddress, GuestAddress record) {
    if constexpr (A::kRehearsal) a.Within(record, 72);
}

template <class A>
using RecordConversion = void (*)(A&, GuestAddress, GuestAddress);

// Converts every record of a checked section when its mark differs, then
// marks it.
template <class A>
void ConvertRecords(A& a, const SectionView& view, RecordConversion<A> convert) {
    if (Differs(a, view.section)) {
        // The count is read again after every record.
        for (int32_t i = 0; a.ok() && i < static_cast<int32_t>(a.Word(view.section + 16)); ++i)
            convert(a, view.section, view.data + a.Word(view.tableA + 4 * i));
    }
    a.SetByte(view.section + 3, HostMark());
}

// `check`, when given, then looks at every record in the guest's order,
// whether or not it was converted.
template <class A>
bool CheckAndConvert(A& a, GuestAddress& position, const char* tag, int8_t minimumMajor, RecordConversion<A> convert,
                     RecordConversion<A> check = nullptr, int32_t* recordCount = nullptr) {
    SectionView view;
    position = WalkSection(a, position, view, tag, minimumMajor, true, 0);
    if (position == 0 || !a.ok()) return false;
    ConvertRecords(a, view, convert);
    if (recordCount) *recordCount = static_cast<int32_t>(a.Word(view.section + 16));
    if constexpr (A::kRehearsal) {
        // Departure: the builders read records with word loads: every record starts on
        // a word boundary (the console's files are laid out so).
        const int32_t count = static_cast<int32_t>(a.Word(view.section + 16));
        for (int32_t i = 0; a.ok() && i < count && a.Limit(static_cast<uint32_t>(count)); ++i)
            a.Require(((view.data + a.Word(view.tableA + 4 * static_cast<uint32_t>(i))) & 3u) == 0);
    }
    if (check) {
        const int32_t count = static_cast<int32_t>(a.Word(view.section + 16));
        for (int32_t i = 0; a.ok() && i < count; ++i) check(a, view.section, view.data + a.Word(view.tableA + 4 * i));
    }
    return a.ok();
}

template <class A>
uint32_t Prepare(A& a, GuestAddress block) {
    if (a.Byte(block) != 'P' || a.Byte(block + 1) != 'M' || a.Byte(block + 2) != 'D') return 0;
    if (static_cast<int8_t>(a.Byte(block + 4)) < 3) return 0;
    if (Differs(a, block)) {
        a.Swap32(block + 8);
        a.SetByte(block + 3, HostMark());
    }
    GuestAddress position = block + a.Word(block + 8);
    [[maybe_unused]] int32_t nodeRecords = 0, meshRecords = 0;
    if (!CheckAndConvert(a, position, "PTR", 2, &PtrEntry<A>, &CheckPtrRecord<A>, &nodeRecords)) return 0;
    if (!CheckAndConvert(a, position, "PME", 3, &Pme<A>, &CheckPmeRecord<A>, &meshRecords)) return 0;
    if constexpr (A::kRehearsal) {
        a.nodeRecords = nodeRecords;
        a.meshRecords = meshRecords;
    }
    if (!CheckAndConvert(a, position, "PMA", 2, &Pma<A>, &CheckPmaRecord<A>)) return 0;
    if (!CheckAndConvert(a, position, "PTE", 3, &Pte<A>, &CheckPteRecord<A>)) return 0;
    if (!CheckAndConvert(a, position, "PBL", 2, &Pbl<A>, &CheckPblRecord<A>)) return 0;
    if (!CheckAndConvert(a, position, "PLO", 2, &Plo<A>, &CheckPloRecord<A>)) return 0;
    if (!CheckAndConvert(a, position, "PMU", 2, &Pmu<A>, &CheckPmuRecord<A>)) return 0;
    if (Gate(a, block, 2, 2, 0) && !CheckAndConvert(a, position, "PCO", 2, &Pco<A>, &CheckPcoRecord<A>)) return 0;
    if (Gate(a, block, 3, 0, 7)) {
        if (!CheckAndConvert(a, position, "PCM", 0, &Pcm<A>, &CheckPcmArrays<A>)) return 0;
    } else if (Gate(a, block, 3, 0, 4)) {
        SectionView view;
        position = WalkSection(a, position, view, "PBT", 0, true, 0);
        if (position == 0 || !a.ok()) return 0;
        // Departure: its records are never used and stay as written. The console left the
        // mark too, so every further preparation converted the header and
        // tables again; the mark is set here so that they are converted once.
        a.SetByte(view.section + 3, HostMark());
    }
    if (Gate(a, block, 3, 0, 12) && !CheckAndConvert(a, position, "PBT", 0, &Pbt<A>, &CheckPbtRecord<A>)) return 0;
    if (!Gate(a, block, 3, 3, 0)) return a.ok() ? 1 : 0;
    if (!CheckAndConvert(a, position, "PIK", 0, &Pik<A>, &CheckPikRecord<A>)) return 0;
    return 1;
}

GuestAccess g_guest;

}  // namespace

uint32_t CompareThreeByteKey(GuestAddress header, int32_t a, int32_t b, int32_t c) {
    return Gate(g_guest, header, static_cast<int8_t>(a), static_cast<int8_t>(b), static_cast<int8_t>(c)) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822B8668, CompareThreeByteKey);

namespace {

GuestAddress StoreView(GuestAddress next, const SectionView& view, GuestAddress outSection, GuestAddress outTableA,
                       GuestAddress outTableB, GuestAddress outData) {
    Store32(outSection, view.section);
    if (next == 0) return 0;
    Store32(outTableA, view.tableA);
    Store32(outTableB, view.tableB);
    Store32(outData, view.data);
    return next;
}

std::string_view TagAt(GuestAddress tag) { return {reinterpret_cast<const char*>(HostPtr(tag)), 3}; }

}  // namespace

GuestAddress CheckModelSection(GuestAddress position, GuestAddress outSection, GuestAddress outTableA,
                               GuestAddress outTableB, GuestAddress outData, GuestAddress tag, int32_t minimumMajor) {
    SectionView view;
    GuestAddress next =
        WalkSection(g_guest, position, view, TagAt(tag).data(), static_cast<int8_t>(minimumMajor), true, 0);
    return StoreView(next, view, outSection, outTableA, outTableB, outData);
}
GUEST_ROUTINE_AT(0x822B86D0, CheckModelSection);

GuestAddress FindModelSection(GuestAddress position, GuestAddress outSection, GuestAddress outTableA,
                              GuestAddress outTableB, GuestAddress outData, GuestAddress tag, int32_t minimumMajor,
                              uint32_t alignment) {
    SectionView view;
    GuestAddress next =
        WalkSection(g_guest, position, view, TagAt(tag).data(), static_cast<int8_t>(minimumMajor), false, alignment);
    return StoreView(next, view, outSection, outTableA, outTableB, outData);
}
GUEST_ROUTINE_AT(0x822B8838, FindModelSection);

GuestAddress FindModelSectionView(GuestAddress position, const char* tag, int32_t minimumMajor,
                                  ModelSectionView& view) {
    GuestStackFrame frame(20);
    const GuestAddress out = frame.Take(20, 4);
    std::memcpy(HostPtr(out + 16), tag, 3);
    const GuestAddress next = FindModelSection(position, out, out + 4, out + 8, out + 12, out + 16, minimumMajor, 0);
    if (next == 0) return 0;
    view = {Load32(out), Load32(out + 4), Load32(out + 8), Load32(out + 12)};
    return next;
}

void ConvertPtrRecord(GuestAddress section, GuestAddress record) { Ptr(g_guest, section, record); }
GUEST_ROUTINE_AT(0x822C2AB8, ConvertPtrRecord);

void ConvertPmeRecordHead(GuestAddress section, GuestAddress record) { PmeHead(g_guest, section, record); }
GUEST_ROUTINE_AT(0x822C2BA8, ConvertPmeRecordHead);

void ConvertPmeRecordData(GuestAddress section, GuestAddress record) { PmeData(g_guest, section, record); }
GUEST_ROUTINE_AT(0x822C2E80, ConvertPmeRecordData);

uint32_t PrepareModelData(GuestAddress block) { return Prepare(g_guest, block); }
GUEST_ROUTINE_AT(0x822C36A8, PrepareModelData);

uint32_t ValidateModelData(GuestAddress block, uint32_t size) {
    if (block == 0) return 0;
    CheckedAccess rehearsal(block, size);
    return Prepare(rehearsal, block) == 1 && rehearsal.ok() ? 1 : 0;
}
GUEST_ROUTINE(ValidateModelData);

uint32_t PrepareModelDataChecked(GuestAddress block, uint32_t size) {
    if (!ValidateModelData(block, size)) {
        ZUK_LOG_WARN("io", "Model data at {:08X} ({} bytes) is not a model file that fits its size: refused", block,
                     size);
        return 0;
    }
    return PrepareModelData(block);
}
GUEST_ROUTINE(PrepareModelDataChecked);

}  // namespace game::render
