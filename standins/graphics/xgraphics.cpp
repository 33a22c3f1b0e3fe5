#include "standins/graphics/xgraphics.h"

#include <algorithm>
#include <cstring>

#include "standins/graphics/d3d.h"

namespace xg {

using namespace ::guest;

namespace {

uint32_t Align32(uint64_t bytes) { return static_cast<uint32_t>((bytes + 31) & ~uint64_t{31}); }

bool IsVolume(uint32_t type) { return type == d3d::kResourceVolume; }

// Bytes of every level, or 0 when the description is out of range.
uint32_t TotalSize(GuestAddress header) {
    uint32_t levels = Load32(header + d3d::kTextureLevels);
    uint64_t total = 0;
    for (uint32_t l = 0; l < levels; ++l) total += LevelOf(header, l).size;
    return total > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(total);
}

uint32_t InitHeader(uint32_t type, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                    uint32_t format, uint32_t pitch, GuestAddress header) {
    if (header == 0) return 0;
    std::memset(HostPtr(header), 0, d3d::kTextureHeaderSize);
    Store32(header + d3d::kHeaderType, type);
    Store32(header + d3d::kHeaderRefCount, 1);
    if (width == 0 || height == 0 || depth == 0 || width > kMaxEdge || height > kMaxEdge || depth > kMaxEdge ||
        levels > kMaxLevels)
        return 0;
    if (levels == 0) levels = 1;
    BlockInfo block = BlockOf(format);
    uint32_t rowBytes = (width + block.width - 1) / block.width * block.bytes;
    uint32_t rowPitch = Align32(std::max(rowBytes, pitch));
    Store32(header + d3d::kHeaderUsage, usage);
    Store32(header + d3d::kTextureFormat, format);
    Store32(header + d3d::kTextureWidth, width);
    Store32(header + d3d::kTextureHeight, height);
    Store32(header + d3d::kTextureDepth, depth);
    Store32(header + d3d::kTextureLevels, levels);
    Store32(header + d3d::kTexturePitch, rowPitch);
    Store32(header + d3d::kTextureBlockBytes, block.bytes);
    return TotalSize(header);
}

}  // namespace

BlockInfo BlockOf(uint32_t format) {
    switch (format & 0x3F) {
        case 0x12:
            return {4, 4, 8};
        case 0x13:
        case 0x14:
        case 0x31:
            return {4, 4, 16};
        case 0x02:
            return {1, 1, 1};
        case 0x1A:
        case 0x1F:
            return {1, 1, 8};
        case 0x23:
            return {1, 1, 16};
        default:
            return {1, 1, 4};
    }
}

LevelLayout LevelOf(GuestAddress header, uint32_t level) {
    LevelLayout out{};
    uint32_t levels = Load32(header + d3d::kTextureLevels);
    if (level >= levels) return out;
    uint32_t type = Load32(header + d3d::kHeaderType);
    BlockInfo block = BlockOf(Load32(header + d3d::kTextureFormat));
    uint32_t width = Load32(header + d3d::kTextureWidth);
    uint32_t height = Load32(header + d3d::kTextureHeight);
    uint32_t depth = Load32(header + d3d::kTextureDepth);
    uint64_t offset = 0;
    for (uint32_t l = 0; l <= level; ++l) {
        uint32_t w = std::max(1u, width >> l), h = std::max(1u, height >> l);
        uint32_t d = IsVolume(type) ? std::max(1u, depth >> l) : depth;
        uint32_t blocksH = (h + block.height - 1) / block.height;
        uint32_t rowPitch = l == 0 ? Load32(header + d3d::kTexturePitch)
                                   : Align32(uint64_t{(w + block.width - 1) / block.width} * block.bytes);
        uint64_t slice = uint64_t{rowPitch} * blocksH;
        uint64_t size = slice * d;
        if (l == level) {
            if (offset + size > 0xFFFFFFFFu) return LevelLayout{};
            out = {w,
                   h,
                   d,
                   rowPitch,
                   static_cast<uint32_t>(slice),
                   static_cast<uint32_t>(size),
                   static_cast<uint32_t>(offset),
                   0};
        }
        offset += size;
    }
    GuestAddress base = Load32(header + d3d::kHeaderBase);
    GuestAddress mips = Load32(header + d3d::kTextureMipBase);
    uint32_t size0 = level == 0 ? out.size : LevelOf(header, 0).size;
    if (level == 0) out.address = base;
    else if (mips != 0) out.address = mips + (out.offset - size0);
    return out;
}

uint32_t XGInitTextureHeader2D(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                               GuestAddress header) {
    return InitHeader(d3d::kResourceTexture, width, height, 1, levels, usage, format, 0, header);
}

uint32_t XGInitTextureHeader2DEx(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                 uint32_t, uint32_t, uint32_t, uint32_t, uint32_t pitch, GuestAddress header) {
    return InitHeader(d3d::kResourceTexture, width, height, 1, levels, usage, format, pitch, header);
}

uint32_t XGInitVolumeHeader(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t format,
                            GuestAddress header) {
    return InitHeader(d3d::kResourceVolume, width, height, depth, levels, 0, format, 0, header);
}

uint32_t XGInitVolumeHeaderEx(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                              uint32_t format, GuestAddress header) {
    return InitHeader(d3d::kResourceVolume, width, height, depth, levels, usage, format, 0, header);
}

uint32_t XGInitResourceHeader(uint32_t edge, uint32_t levels, uint32_t format, GuestAddress header) {
    return InitHeader(d3d::kResourceCube, edge, edge, 6, levels, 0, format, 0, header);
}

uint32_t XGInitLineTextureHeader(uint32_t width, uint32_t levels, uint32_t format, GuestAddress header) {
    return InitHeader(d3d::kResourceLine, width, 1, 1, levels, 0, format, 0, header);
}

void XGSetVertexBufferHeader(uint32_t size, uint32_t usage, uint32_t pool, uint32_t offset, GuestAddress header) {
    if (header == 0) return;
    std::memset(HostPtr(header), 0, d3d::kVertexBufferHeaderSize);
    Store32(header + d3d::kHeaderType, d3d::kResourceVertexBuffer);
    Store32(header + d3d::kHeaderRefCount, 1);
    Store32(header + d3d::kHeaderUsage, usage);
    Store32(header + d3d::kVertexBufferSize, size);
    Store32(header + 24, pool);
    Store32(header + 28, offset);
}

void XGSetIndexBufferHeader(uint32_t size, uint32_t usage, uint32_t format, uint32_t pool, uint32_t,
                            GuestAddress header) {
    if (header == 0) return;
    std::memset(HostPtr(header), 0, d3d::kVertexBufferHeaderSize);
    Store32(header + d3d::kHeaderType, d3d::kResourceIndexBuffer);
    Store32(header + d3d::kHeaderRefCount, 1);
    Store32(header + d3d::kHeaderUsage, usage);
    Store32(header + d3d::kIndexBufferSize, size);
    Store32(header + d3d::kIndexBufferFormat, format);
    Store32(header + 28, pool);
}

void XGOffsetResourceAddress(GuestAddress header, GuestAddress memory) {
    if (header == 0) return;
    Store32(header + d3d::kHeaderBase, memory);
    uint32_t type = Load32(header + d3d::kHeaderType);
    if (type == d3d::kResourceVertexBuffer || type == d3d::kResourceIndexBuffer) return;
    bool more = Load32(header + d3d::kTextureLevels) > 1 && memory != 0;
    Store32(header + d3d::kTextureMipBase, more ? memory + LevelOf(header, 0).size : 0);
}

void XGGetTextureDesc(GuestAddress header, uint32_t level, GuestAddress desc) {
    if (header == 0 || desc == 0) return;
    LevelLayout l = LevelOf(header, level);
    uint32_t format = Load32(header + d3d::kTextureFormat);
    BlockInfo b = BlockOf(format);
    uint32_t words[11] = {l.width, l.height, l.depth, l.rowPitch, l.slicePitch, b.bytes * 8 / (b.width * b.height),
                          b.width, b.height, b.bytes, format,     l.size};
    for (uint32_t i = 0; i < 11; ++i) Store32(desc + 4 * i, words[i]);
}

void XGTileVolumeSlice(GuestAddress destination, uint32_t destinationRowPitch, uint32_t width, uint32_t height,
                       uint32_t format, GuestAddress source, uint32_t sourceRowPitch) {
    if (destination == 0 || source == 0) return;
    BlockInfo b = BlockOf(format);
    uint32_t rowBytes = (width + b.width - 1) / b.width * b.bytes;
    uint32_t rows = (height + b.height - 1) / b.height;
    rowBytes = std::min({rowBytes, destinationRowPitch, sourceRowPitch});
    for (uint32_t y = 0; y < rows; ++y)
        std::memmove(HostPtr(destination + y * destinationRowPitch), HostPtr(source + y * sourceRowPitch), rowBytes);
}

namespace {

struct Mct {
    uint32_t width, height, levels, format;
};

// The payload's description, when it is the documented one.
bool ReadMct(GuestAddress payload, uint32_t payloadSize, Mct& out) {
    if (payload == 0 || payloadSize < kMctHeaderSize) return false;
    if (std::memcmp(HostPtr(payload), "MCT1", 4) != 0) return false;
    out = {Load32(payload + 4), Load32(payload + 8), Load32(payload + 12), Load32(payload + 16)};
    return out.levels != 0;
}

}  // namespace

int32_t XGSetupMctHeader(GuestAddress payload, uint32_t payloadSize, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                         GuestAddress header) {
    Mct m;
    if (header == 0 || !ReadMct(payload, payloadSize, m)) return kMctInvalid;
    uint32_t size = XGInitTextureHeader2D(m.width, m.height, m.levels, 0, m.format, header);
    if (size == 0 || size > payloadSize - kMctHeaderSize || size > 0x7FFFFFFFu) return kMctInvalid;
    return static_cast<int32_t>(size);
}

int32_t XGUnpackMct(GuestAddress header, GuestAddress payload, uint32_t payloadSize) {
    Mct m;
    if (header == 0 || !ReadMct(payload, payloadSize, m)) return kMctInvalid;
    if (Load32(header + d3d::kTextureWidth) != m.width || Load32(header + d3d::kTextureHeight) != m.height ||
        Load32(header + d3d::kTextureLevels) != m.levels || Load32(header + d3d::kTextureFormat) != m.format)
        return kMctInvalid;
    uint32_t size = TotalSize(header);
    GuestAddress base = Load32(header + d3d::kHeaderBase);
    if (size == 0 || base == 0 || size > payloadSize - kMctHeaderSize) return kMctInvalid;
    // Level 0 then the later levels, each where the header puts it.
    uint32_t from = payload + kMctHeaderSize;
    for (uint32_t l = 0; l < m.levels; ++l) {
        LevelLayout level = LevelOf(header, l);
        if (level.address == 0) return kMctInvalid;
        std::memmove(HostPtr(level.address), HostPtr(from + level.offset), level.size);
    }
    return 0;
}

}  // namespace xg
