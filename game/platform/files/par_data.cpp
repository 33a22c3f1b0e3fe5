#include "game/platform/files/par_data.h"

#include "game/platform/files/byte_order.h"

namespace game::platform {

namespace {

constexpr uint64_t Round16(uint64_t n) { return (n + 15) & ~uint64_t{15}; }

uint32_t ReadFileWord(GuestAddress at, bool swap) {
    uint32_t value = Load32(at);
    return swap ? ByteSwap(value) : value;
}

// Where the tables of a file lie, as offsets from its start.
struct ParLayout {
    uint64_t elements;
    uint64_t attributes;
    uint64_t extraWords;  // 0 when absent
    uint64_t end;         // first byte after the last table
};

ParLayout LayoutOf(uint32_t version, uint32_t count, bool hasExtra) {
    ParLayout layout{};
    uint64_t offsetTable = Round16(4ull * count);
    layout.elements = kParHeaderSize + offsetTable;
    layout.attributes = layout.elements + uint64_t{count} * (version < 3 ? 32 : 128);
    uint64_t attributeBytes = version < 2 ? Round16(count) : offsetTable;
    uint64_t afterAttributes = layout.attributes + (version < 2 ? uint64_t{count} : 4ull * count);
    if (hasExtra) {
        layout.extraWords = layout.attributes + attributeBytes;
        layout.end = layout.extraWords + 4ull * count;
    } else {
        layout.end = afterAttributes;
    }
    return layout;
}

}  // namespace

uint32_t IsBigEndianHost() { return 1; }
GUEST_ROUTINE_AT(0x822C9130, IsBigEndianHost);

uint32_t ValidateParHeader(GuestAddress file, uint32_t size) {
    // The console read the header without a size; a null file or one shorter than the header is refused here.
    if (file == 0 || size < kParHeaderSize) return 0;
    const uint8_t* p = HostPtr(file);
    if (p[0] != 'P') return 0;
    if (p[1] != 'A') return 0;
    if (p[2] != 'R') return 0;
    bool swap = (p[3] != 0) != (IsBigEndianHost() != 0);
    uint32_t version = ReadFileWord(file + 4, swap);
    if (version > 3) return 0;
    if (p[13] != 0 || p[14] != 0 || p[15] != 0) return 0;
    return 1;
}
GUEST_ROUTINE(ValidateParHeader);

uint32_t LoadParFile(GuestPtr<ResourceTable> table, GuestAddress file, uint32_t size) {
    if (!ValidateParHeader(file, size)) return 0;
    const uint8_t* p = HostPtr(file);
    const bool swap = (p[3] != 0) != (IsBigEndianHost() != 0);
    const uint32_t version = ReadFileWord(file + 4, swap);
    const uint32_t count = ReadFileWord(file + 8, swap);
    const bool hasExtra = (p[12] & 1) != 0;

    // The console trusted the count and the offsets. Here every table must lie
    // inside the loaded bytes, and every resource must start inside them,
    // before a single byte is converted.
    const ParLayout layout = LayoutOf(version, count, hasExtra);
    if (layout.end > size) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadFileWord(file + kParHeaderSize + 4 * i, swap) > size) return 0;
    }

    if (swap) {
        ByteSwap32InPlace(file + 4);
        ByteSwap32InPlace(file + 8);
    }
    table->file = file;
    table->count = count;
    table->version = version;
    table->offsets = file + kParHeaderSize;
    table->extraWords = 0;
    table->elements = file + static_cast<uint32_t>(layout.elements);
    GuestAddress attributes = file + static_cast<uint32_t>(layout.attributes);
    if (version < 2) table->byteAttributes = attributes;
    else table->wordAttributes = attributes;
    if (hasExtra) table->extraWords = file + static_cast<uint32_t>(layout.extraWords);

    if (swap) {
        for (uint32_t i = 0; i < count; ++i) {
            ByteSwap32InPlace(table->offsets + 4 * i);
            if (version >= 2) ByteSwap32InPlace(table->wordAttributes + 4 * i);
            if (hasExtra) ByteSwap32InPlace(table->extraWords + 4 * i);
        }
    }
    uint8_t order = static_cast<uint8_t>(IsBigEndianHost());
    if (p[3] != order) Store8(file + 3, order);
    return 1;
}
GUEST_ROUTINE_AT(0x822C8198, LoadParFile);

GuestAddress GetStrideElement(GuestPtr<ResourceTable> table, uint32_t index) {
    // No range check, as on the console: callers stay below the count.
    return table->elements + index * (table->version < 3 ? 32u : 128u);
}
GUEST_ROUTINE_AT(0x822C8360, GetStrideElement);

GuestAddress GetResourceEntry(GuestPtr<ResourceTable> table, uint32_t index) {
    if (index >= table->count) return 0;
    return table->file.Address() + Load32(table->offsets + 4 * index);
}
GUEST_ROUTINE_AT(0x822C83B8, GetResourceEntry);

GuestAddress InitResourceTable(GuestPtr<ResourceTable> table, GuestAddress file, uint32_t size) {
    std::memset(HostPtr(table.Address()), 0, sizeof(ResourceTable));  // cleared as raw guest memory
    table->classWord = kResourceTableClass;
    LoadParFile(table, file, size);
    return table.Address();
}
GUEST_ROUTINE_AT(0x822C8418, InitResourceTable);

uint32_t GetResourceAttribute(GuestPtr<ResourceTable> table, uint32_t index) {
    // No range check, as on the console: callers stay below the count.
    if (table->version < 2) return Load8(table->byteAttributes + index);
    return Load32(table->wordAttributes + 4 * index);
}
GUEST_ROUTINE(GetResourceAttribute);

uint32_t GetResourceExtraWord(GuestPtr<ResourceTable> table, uint32_t index) {
    if (table->extraWords == 0u || index >= table->count) return 0xFFFFFFFF;
    return Load32(table->extraWords + 4 * index);
}
GUEST_ROUTINE(GetResourceExtraWord);

}  // namespace game::platform
