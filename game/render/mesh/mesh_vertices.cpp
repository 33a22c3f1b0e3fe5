#include "game/records/image_constants.h"
#include "game/render/mesh/mesh_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/platform/half_float.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/model/model_data.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/render_math.h"
#include "game/render/render_math_native.h"
#include "zuk/log.h"

namespace game::render {

namespace {

using framework::native::Mat44;
using framework::native::Vec4;

// Type codes the size table covers.
constexpr uint32_t kTypeCodeLimit = 9;
// The typed writer's vertex buffer on the guest stack.
constexpr uint32_t kLocalVertexBytes = 1024;

// An integer through double precision to single, as the console converts.
float IntToFloat(int64_t value) { return static_cast<float>(static_cast<double>(value)); }

// Departure: the vertices a writer may fill: the record's count, kept inside the vertex
// data the storage holds (`bytesPerVertex` written per vertex). The console
// trusted the record's count; a record whose count or layout does not fit
// its storage no longer writes past the storage's data.
uint32_t VerticesThatFit(const GeometryStorage& s, uint32_t recordCount, uint32_t bytesPerVertex) {
    if (bytesPerVertex == 0) return recordCount;
    return std::min<uint32_t>(recordCount, s.vertexDataSize / bytesPerVertex);
}

// The bytes the legacy writer writes for one vertex of format `f`.
uint32_t LegacyVertexBytes(uint32_t f) {
    uint32_t bytes = 0;
    if (f & 0x1) bytes += 16;
    if (f & 0x2) bytes += 8;
    if (f & 0x4) {
        bytes += 8;
        if (f & 0x8) {
            bytes += 8;
            if (f & 0x10) {
                bytes += 8;
                if (f & 0x20) bytes += 8;
            }
        }
    }
    if (f & 0x40) bytes += 16;
    if (f & 0x80) bytes += 16;
    if (f & 0x100) bytes += 4;
    if (f & 0x200) bytes += 8;
    return bytes;
}

// The dense weights the packed writer copies: the first of 0x1000 (4),
// 0x2000 (6), 0x4000 (8), 0x800 (2) in that order (the unpacker tests 0x800
// first).
uint32_t PackedWriterSlots(uint32_t f) {
    if (f & 0x1000) return 4;
    if (f & 0x2000) return 6;
    if (f & 0x4000) return 8;
    if (f & 0x800) return 2;
    return 0;
}

// The bytes the packed writer writes for one vertex of format `f`.
uint32_t PackedVertexBytes(uint32_t f) {
    uint32_t bytes = 2 * PackedWriterSlots(f) + 6;  // the position is always written
    if (f & 0x4) bytes += 2;
    if (f & 0x40) bytes += 2;
    if (f & 0x2) bytes += 6;
    return bytes;
}

uint16_t Be16(const uint8_t* b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }

void PutFloat(uint8_t* d, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits = __builtin_bswap32(bits);
    std::memcpy(d, &bits, 4);
}

void CopyGuest(GuestAddress to, GuestAddress from, uint32_t bytes) { std::memmove(HostPtr(to), HostPtr(from), bytes); }

// Float bits of a matrix row.
void StoreRow(GuestAddress row, float a, float b, float c, float d) {
    StoreFloat(row, a);
    StoreFloat(row + 4, b);
    StoreFloat(row + 8, c);
    StoreFloat(row + 12, d);
}

// What the unpacking of one record needs, read once.
struct UnpackPlan {
    bool isNew = false;
    uint32_t format = 0, stride = 0, skipBytes = 0;
    uint32_t offPosition = 0, offNormal = 0, offCoord = 0, offColour = 0, offWeights = 0, offIndices = 0;
    float weightScale = 0, coordScale = 0, colourScale = 0, zero = 0, one = 0;
    Mat44 decode{};
};

// Unpacks `count` vertices from `p` into the storage's vertices from `q`.
// Each vertex is read and written through host pointers: a model holds
// hundreds of thousands of vertices, and the conversions are the same. With
// `kFused` the new format's position decode takes the processor's fused
// instruction (the caller has found it), all four lanes at once; it sums as
// native::TransformVec4 does, lane by lane, and so gives the same bits.
template <bool kFused>
MATH_HOT_ROUTINE void UnpackRun(const UnpackPlan& u, GuestAddress p, GuestAddress q, uint32_t count) {
    using framework::native::FmaddLanesInstruction;
    using framework::native::Lanes;
    using framework::native::RowLanes;
    using framework::native::Splat;
    const Lanes row0 = RowLanes(u.decode, 0), row1 = RowLanes(u.decode, 1);
    const Lanes row2 = RowLanes(u.decode, 2), row3 = RowLanes(u.decode, 3);
    for (uint32_t v = 0; v < count; ++v, q += u.stride) {
        const uint32_t f = u.format;
        const uint8_t* src = HostPtr(p);
        uint8_t* dst = HostPtr(q);
        if (const uint32_t slots = DenseWeightSlots(f)) {
            uint8_t* w = dst + u.offWeights;
            uint8_t* ix = dst + u.offIndices;
            uint32_t t = 0;
            for (uint32_t j = 0; j < slots && t < 4; ++j) {
                const uint16_t weight = Be16(src + 2 * j);
                if (weight == 0) continue;
                PutFloat(w + 4 * t, IntToFloat(weight) * u.weightScale);
                ix[t] = static_cast<uint8_t>(j);
                ++t;
            }
            for (; t < 4; ++t) {
                PutFloat(w + 4 * t, u.zero);
                ix[t] = 0;
            }
            src += 2 * slots;
        }
        if (f & 0x4) {
            for (uint32_t k = 0; k < 2; ++k) {
                const uint32_t value = u.isNew ? src[k] : Be16(src + 2 * k);
                PutFloat(dst + u.offCoord + 4 * k, IntToFloat(value) * u.coordScale);
            }
            src += u.isNew ? 2 : 4;
        }
        if (f & 0x40) {
            if (u.isNew) {
                const uint32_t value = Be16(src);
                for (uint32_t k = 0; k < 4; ++k)
                    PutFloat(dst + u.offColour + 4 * k, IntToFloat((value >> (4 * k)) & 0xF) * u.colourScale);
                src += 2;
            } else {
                for (uint32_t k = 0; k < 4; ++k)
                    PutFloat(dst + u.offColour + 4 * k, IntToFloat(src[k]) * u.colourScale);
                src += 4;
            }
        }
        if (f & 0x2) {
            // Read whole before the write, as a move; a fixed size keeps it inline.
            uint8_t normal[6];
            std::memcpy(normal, src, 6);
            std::memcpy(dst + u.offNormal, normal, 6);
            dst[u.offNormal + 6] = 0;
            dst[u.offNormal + 7] = 0;
            src += u.isNew ? 6 : 8;
        }
        if (u.isNew) {
            Vec4 position;
            for (int k = 0; k < 3; ++k)
                position[k] = IntToFloat(static_cast<int16_t>(Be16(src + 2 * k))) * u.weightScale;
            position.w = u.one;
            if constexpr (kFused) {
                Lanes r = Splat(position.y) * row1;
                r = FmaddLanesInstruction(Splat(position.x), row0, r);
                r = FmaddLanesInstruction(Splat(position.z), row2, r);
                r = FmaddLanesInstruction(Splat(position.w), row3, r);
                for (int k = 0; k < 4; ++k) PutFloat(dst + u.offPosition + 4 * k, r[k]);
            } else {
                const Vec4 out = native::TransformVec4(position, u.decode);
                for (int k = 0; k < 4; ++k) PutFloat(dst + u.offPosition + 4 * k, out[k]);
            }
            src += 6 + u.skipBytes;
        } else {
            std::memmove(dst + u.offPosition, src, 12);
            PutFloat(dst + u.offPosition + 12, u.one);
            src += 12;
        }
        p += static_cast<uint32_t>(src - HostPtr(p));
    }
}

}  // namespace

uint32_t DenseWeightSlots(uint32_t format) {
    if (format & 0x800) return 2;
    if (format & 0x1000) return 4;
    if (format & 0x2000) return 6;
    if (format & 0x4000) return 8;
    return 0;
}

uint16_t FloatTo16(float value, float scale) {
    const float scaled = value * scale;
    int32_t i;
    if (std::isnan(scaled)) i = INT32_MIN;
    else if (scaled >= 2147483647.0f) i = INT32_MAX;
    else if (scaled < -2147483648.0f) i = INT32_MIN;
    else i = static_cast<int32_t>(scaled);
    return static_cast<uint16_t>(static_cast<uint32_t>(i) & 0xFFFF);
}

uint8_t FloatToByte(float value) {
    int64_t i;
    if (std::isnan(value)) i = INT64_MIN;
    else if (value >= 9223372036854775808.0f) i = INT64_MAX;
    else if (value < -9223372036854775808.0f) i = INT64_MIN;
    else i = static_cast<int64_t>(value);
    return static_cast<uint8_t>(static_cast<uint64_t>(i) & 0xFF);
}

void Vec3Clamp(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> value, GuestPtr<framework::Float4> lo,
               GuestPtr<framework::Float4> hi) {
    const float v[3] = {value->x, value->y, value->z};
    const float l[3] = {lo->x, lo->y, lo->z};
    const float h[3] = {hi->x, hi->y, hi->z};
    float r[3];
    for (int i = 0; i < 3; ++i) r[i] = v[i] < l[i] ? l[i] : (h[i] < v[i] ? h[i] : v[i]);
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}
GUEST_ROUTINE_AT(0x822B37B8, Vec3Clamp);

void WriteMeshVerticesLegacy(GuestPtr<ModelMesh> mesh, GuestAddress section, GuestPtr<PmeRecord> record,
                             GuestAddress source) {
    GuestPtr<GeometryStorage> storage = mesh->storage;
    GuestAddress q = LockVertexStorage(storage);
    if (q == 0) return;
    const float scale16 = LoadFloat(image::kScale16);
    const float inverse16 = LoadFloat(image::kInverseScale16);
    GuestAddress p = source;
    auto isNew = [&] { return CompareThreeByteKey(section, 3, 0, 2) != 0; };
    auto copy = [&](uint32_t bytes) {
        CopyGuest(q, p, bytes);
        q += bytes;
        p += bytes;
    };
    // Four floats to four 16-bit values.
    auto narrow = [&] {
        for (uint32_t k = 0; k < 4; ++k) Store16(q + 2 * k, FloatTo16(LoadFloat(p + 4 * k), scale16));
        q += 8;
        p += 16;
    };
    for (uint32_t v = 0; v < VerticesThatFit(*storage, record->vertexCount, LegacyVertexBytes(record->vertexFormat));
         ++v) {
        auto has = [&](uint32_t bit) { return (uint32_t(record->vertexFormat) & bit) != 0; };
        if (has(0x1)) copy(16);
        if (has(0x2)) {
            if (isNew()) copy(8);
            else narrow();
        }
        // The texture coordinate sets count only while the ones before them are there.
        if (has(0x4)) {
            copy(8);
            if (has(0x8)) {
                copy(8);
                if (has(0x10)) {
                    copy(8);
                    if (has(0x20)) copy(8);
                }
            }
        }
        if (has(0x40)) copy(16);
        if (has(0x80)) {
            if (isNew()) {
                for (uint32_t k = 0; k < 4; ++k)
                    StoreFloat(q + 4 * k, IntToFloat(static_cast<int16_t>(Load16(p + 2 * k))) * inverse16);
                q += 16;
                p += 8;
            } else {
                copy(16);
            }
        }
        if (has(0x100)) {
            if (isNew()) {
                copy(4);
            } else {
                for (uint32_t k = 0; k < 4; ++k) Store8(q + k, FloatToByte(LoadFloat(p + 4 * k)));
                q += 4;
                p += 16;
            }
        }
        if (has(0x200)) {
            if (isNew()) copy(8);
            else narrow();
        }
    }
    UnlockVertexStorage(storage);
}
GUEST_ROUTINE_AT(0x822B3C20, WriteMeshVerticesLegacy);

void WriteMeshVerticesTyped(GuestPtr<ModelMesh> mesh, GuestAddress, GuestPtr<PmeRecord> record, GuestAddress source) {
    GuestPtr<GeometryStorage> storage = mesh->storage;
    bool anyHalf = false;
    for (uint32_t i = 0; i < kGeometryComponentCount && !anyHalf; ++i) anyHalf = record->typeCodes[i] == kTypeHalf;
    if (!anyHalf) {
        UploadVertexStorage(storage, 0, storage->vertexCount, source);
        return;
    }
    // The stride comes from the storage; one that does not fit the buffer
    // (image tables the storage was not made with) writes nothing.
    if (storage->stride > kLocalVertexBytes) {
        ZUK_LOG_WARN("io", "Mesh '{}': a vertex of {} bytes does not fit the build's buffer: vertices not written",
                     std::string_view(mesh->name, strnlen(mesh->name, sizeof(mesh->name))), uint32_t(storage->stride));
        return;
    }
    GuestStackFrame frame(kLocalVertexBytes);
    const GuestAddress local = frame.Take(kLocalVertexBytes, 16);
    GuestAddress p = source;
    for (uint32_t v = 0; v < record->vertexCount; ++v) {
        const uint32_t format = storage->formatFlags;
        for (uint32_t i = 0; i < kGeometryComponentCount; ++i) {
            if (!(format & (1u << i))) continue;
            const uint32_t type = record->typeCodes[i];
            const uint32_t count = Load8(image::kComponentValueCounts + i);
            // Departure: a code past the size table takes no space, as the file format
            // says; the console read whatever byte followed the table.
            const uint32_t size = type < kTypeCodeLimit ? Load8(image::kTypeValueSizes + type) : 0;
            const uint32_t offset = storage->componentOffsets[i];
            const uint32_t written = type == kTypeHalf ? 4 * count : size * count;
            // Departure: a component the buffer cannot hold is read past, not written.
            if (uint64_t{offset} + written <= kLocalVertexBytes) {
                const GuestAddress d = local + offset;
                if (type == kTypeHalf) {
                    for (uint32_t k = 0; k < count; ++k)
                        StoreFloat(d + 4 * k, platform::HalfFloatToFloat(Load16(p + 2 * k)));
                } else {
                    CopyGuest(d, p, size * count);
                }
            }
            p += size * count;
        }
        UploadVertexStorage(storage, v, 1, local);
    }
}
GUEST_ROUTINE_AT(0x822B3F20, WriteMeshVerticesTyped);

void WriteMeshVerticesPacked(GuestPtr<ModelMesh> mesh, GuestPtr<PmeRecord> record, GuestAddress source) {
    GuestPtr<GeometryStorage> storage = mesh->storage;
    if (!(uint32_t(storage->formatFlags) & kVertexPacked)) {
        UploadVertexStorage(storage, 0, storage->vertexCount, source);
        return;
    }
    GuestAddress q = LockVertexStorage(storage);
    if (q == 0) return;
    const PmeRecord& r = *record;
    const float minX = r.boundsMinimum.x, minY = r.boundsMinimum.y, minZ = r.boundsMinimum.z;
    const float ex = float(r.boundsMaximum.x) - minX, ey = float(r.boundsMaximum.y) - minY,
                ez = float(r.boundsMaximum.z) - minZ;
    float t = ex;
    if (ey > t) t = ey;
    if (ez > t) t = ez;
    const float h = t * LoadFloat(image::kHalfExtentFactor);
    const float tx = minX + h, ty = minY + h, tz = minZ + h;
    const float zero = LoadFloat(kMeshZeroAddress), one = LoadFloat(kMeshOneAddress);
    {
        GuestStackFrame frame(sizeof(framework::Matrix44));
        const GuestAddress m = frame.Take(sizeof(framework::Matrix44), 16);
        StoreRow(m, h, zero, zero, zero);
        StoreRow(m + 16, zero, h, zero, zero);
        StoreRow(m + 32, zero, zero, h, zero);
        StoreRow(m + 48, tx, ty, tz, one);
        Mat44Copy(GuestPtr<framework::Matrix44>(storage.Address() + offsetof(GeometryStorage, decodeMatrix)),
                  GuestPtr<framework::Matrix44>(m));
    }
    const float g = 1.0f / h;
    const float quant = LoadFloat(image::kPositionQuantScale);
    const float coordScale = LoadFloat(kCoordByteScaleAddress);
    const float lower = LoadFloat(image::kPackedLowerClamp), upper = LoadFloat(image::kScale16);
    // The clamp's operands in the guest stack: the bounds once, the point per vertex.
    GuestStackFrame clampFrame(3 * sizeof(framework::Float4));
    const GuestPtr<framework::Float4> point = clampFrame.Alloc<framework::Float4>(),
                                      lo = clampFrame.Alloc<framework::Float4>(),
                                      hi = clampFrame.Alloc<framework::Float4>();
    lo->x = lower, lo->y = lower, lo->z = lower;
    hi->x = upper, hi->y = upper, hi->z = upper;
    GuestAddress p = source;
    const uint32_t limit = VerticesThatFit(*storage, r.vertexCount, PackedVertexBytes(r.vertexFormat));
    for (uint32_t v = 0; v < limit; ++v) {
        const uint32_t f = record->vertexFormat;
        if (const uint32_t slots = PackedWriterSlots(f)) {
            CopyGuest(q, p, 2 * slots);
            q += 2 * slots;
            p += 2 * slots;
        }
        if (f & 0x4) {
            for (uint32_t k = 0; k < 2; ++k) Store8(q + k, FloatToByte(IntToFloat(Load16(p + 2 * k)) * coordScale));
            q += 2;
            p += 4;
        }
        if (f & 0x40) {
            const uint32_t c0 = Load8(p), c1 = Load8(p + 1), c2 = Load8(p + 2), c3 = Load8(p + 3);
            Store16(q, static_cast<uint16_t>((c3 >> 4) << 12 | (c2 >> 4) << 8 | (c1 >> 4) << 4 | (c0 >> 4)));
            q += 2;
            p += 4;
        }
        if (f & 0x2) {
            CopyGuest(q, p, 6);
            q += 6;
            p += 8;
        }
        const float pos[3] = {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
        const float origin[3] = {tx, ty, tz};
        point->x = (pos[0] - origin[0]) * g * quant;
        point->y = (pos[1] - origin[1]) * g * quant;
        point->z = (pos[2] - origin[2]) * g * quant;
        Vec3Clamp(point, point, lo, hi);
        Store16(q, FloatTo16(point->x, 1.0f));
        Store16(q + 2, FloatTo16(point->y, 1.0f));
        Store16(q + 4, FloatTo16(point->z, 1.0f));
        q += 6;
        p += 12;
    }
    UnlockVertexStorage(storage);
}
GUEST_ROUTINE_AT(0x822B42A0, WriteMeshVerticesPacked);

bool IsMeshRecordUnpacked(GuestPtr<PmeRecord> record) {
    return Load32(record.Address() + offsetof(PmeRecord, boundsMinimum) + 12) == kMeshUnpackedMark;
}

void UnpackMeshVertices(GuestPtr<ModelMesh> mesh, GuestAddress section, GuestPtr<PmeRecord> record,
                        GuestAddress source) {
    GuestPtr<GeometryStorage> storage = mesh->storage;
    const bool isNew = CompareThreeByteKey(section, 3, 1, 5) != 0;
    // Departure: unpacking new data resets the record's position scale and offset; a
    // second unpacking of the same loaded block would decode every position
    // with the identity. The console did so; the record is marked instead and
    // a marked record is refused.
    if (isNew && IsMeshRecordUnpacked(record)) {
        ZUK_LOG_WARN("io",
                     "Mesh '{}': its packed vertices were unpacked by an earlier build of this model data: "
                     "refused",
                     std::string_view(record->head.name, strnlen(record->head.name, sizeof(record->head.name))));
        return;
    }
    GuestAddress q = LockVertexStorage(storage);
    if (q == 0) return;
    PmeRecord& r = *record;
    const float one = LoadFloat(kMeshOneAddress), zero = LoadFloat(kMeshZeroAddress);
    const float weightScale = LoadFloat(kWeightScaleAddress);
    Mat44 decode{};
    uint32_t skipBytes = 0;
    if (isNew) {
        const float s[3] = {r.positionScale[0], r.positionScale[1], r.positionScale[2]};
        const float o[3] = {r.positionOffset[0], r.positionOffset[1], r.positionOffset[2]};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) decode.m[i][j] = zero;
        decode.m[0][0] = s[0];
        decode.m[1][1] = s[1];
        decode.m[2][2] = s[2];
        decode.m[3][0] = o[0];
        decode.m[3][1] = o[1];
        decode.m[3][2] = o[2];
        decode.m[3][3] = one;
        for (int i = 0; i < 3; ++i) {
            r.positionScale[i] = one;
            r.positionOffset[i] = zero;
        }
        Store32(record.Address() + offsetof(PmeRecord, boundsMinimum) + 12, kMeshUnpackedMark);
        const uint32_t f = r.vertexFormat;
        if (f & kVertexExtraBlocks) {
            uint32_t k = 0;
            while (!(f & (0x10000u << k))) ++k;
            const uint32_t count = r.vertexCount;
            if (count != 0) {
                const uint32_t block = (static_cast<uint32_t>(int32_t(r.vertexSize)) / count) / (k + 2);
                skipBytes = (k + 1) * block;
            }
        }
    }
    const GeometryStorage& s = *storage;
    UnpackPlan u;
    u.isNew = isNew;
    u.format = r.vertexFormat;
    u.stride = s.stride;
    u.offPosition = s.componentOffsets[0], u.offNormal = s.componentOffsets[1];
    u.offCoord = s.componentOffsets[2], u.offColour = s.componentOffsets[6];
    u.offWeights = s.componentOffsets[7], u.offIndices = s.componentOffsets[8];
    u.weightScale = weightScale, u.zero = zero, u.one = one;
    u.coordScale = LoadFloat(isNew ? image::kTexCoordByteScale : kWeightScaleAddress);
    u.colourScale = LoadFloat(isNew ? image::kColourFieldScale : kColourByteScaleAddress);
    u.decode = decode;
    u.skipBytes = skipBytes;
    // Departure: the storage holds its own vertex count; the console wrote the record's
    // count whatever the storage held.
    const uint32_t count = VerticesThatFit(s, r.vertexCount, u.stride);
    if (framework::native::HostHasFusedMultiplyAdd()) UnpackRun<true>(u, source, q, count);
    else UnpackRun<false>(u, source, q, count);
    UnlockVertexStorage(storage);
}
GUEST_ROUTINE_AT(0x822B4618, UnpackMeshVertices);

}  // namespace game::render
