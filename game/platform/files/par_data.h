// Data files that begin with the letters PAR: a 16-byte header, a table of
// resource offsets, an array of fixed-size elements, a per-resource attribute
// table and an optional extra-word table. Loading checks every count and
// offset against the bytes actually loaded, converts the file to the
// machine's byte order once, in place, and binds a ResourceTable to it.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::platform {

struct ParFileHeader {
    uint8_t magic[3];      // +0x00  'P', 'A', 'R'
    uint8_t byteOrder;     // +0x03  nonzero: most significant byte first
    be<uint32_t> version;  // +0x04  0..3 (in the file's byte order until loaded)
    be<uint32_t> count;    // +0x08  number of resources
    uint8_t flags;         // +0x0C  bit 0: the file has an extra-word table
    uint8_t reserved[3];   // +0x0D  all 0
};
static_assert(offsetof(ParFileHeader, version) == 4);
static_assert(offsetof(ParFileHeader, count) == 8);
static_assert(offsetof(ParFileHeader, flags) == 0x0C);
static_assert(sizeof(ParFileHeader) == 0x10);

struct ResourceTable {
    be<uint32_t> classWord;        // +0x00
    GuestPtr<ParFileHeader> file;  // +0x04
    be<uint32_t> offsets;          // +0x08  file + 0x10
    be<uint32_t> elements;         // +0x0C
    be<uint32_t> byteAttributes;   // +0x10  versions 0 and 1, else 0
    be<uint32_t> wordAttributes;   // +0x14  versions 2 and 3, else 0
    be<uint32_t> count;            // +0x18
    be<uint32_t> extraWords;       // +0x1C  0 when the file has none
    be<uint32_t> version;          // +0x20
};
static_assert(offsetof(ResourceTable, elements) == 0x0C);
static_assert(offsetof(ResourceTable, count) == 0x18);
static_assert(offsetof(ResourceTable, extraWords) == 0x1C);
static_assert(offsetof(ResourceTable, version) == 0x20);
static_assert(sizeof(ResourceTable) == 0x24);

// The resource-table class of the game image.
inline constexpr GuestAddress kResourceTableClass = image::kAt8200D1D8;
inline constexpr uint32_t kParHeaderSize = 16;

// 1 on the big-endian guest: the byte-order mark that converted data files
// carry (guest 0x822C9130; also called GetHostByteOrderMark).
uint32_t IsBigEndianHost();
// 1 when the `size` bytes at `file` start with an acceptable header (the
// letters PAR, a version of 3 or less, reserved bytes 0); the file is not
// changed.
uint32_t ValidateParHeader(GuestAddress file, uint32_t size);
// Checks the header and that every table, count and resource offset lies
// within the `size` loaded bytes; then converts the file in place and binds
// the table. 1 when loaded, 0 when refused (table and file untouched).
uint32_t LoadParFile(GuestPtr<ResourceTable> table, GuestAddress file, uint32_t size);
// Class word set, other fields 0, then LoadParFile; returns the table (an
// empty table, count 0, after a refused file).
GuestAddress InitResourceTable(GuestPtr<ResourceTable> table, GuestAddress file, uint32_t size);
// file + offset[index] when index < count, else 0.
GuestAddress GetResourceEntry(GuestPtr<ResourceTable> table, uint32_t index);
// Element array + index x 32 (versions 0..2) or x 128 (version 3); index < count.
GuestAddress GetStrideElement(GuestPtr<ResourceTable> table, uint32_t index);
// Byte attribute (versions 0, 1) or word attribute (versions 2, 3); index < count.
uint32_t GetResourceAttribute(GuestPtr<ResourceTable> table, uint32_t index);
// extra[index] when there is an extra-word table and index < count, else 0xFFFFFFFF.
uint32_t GetResourceExtraWord(GuestPtr<ResourceTable> table, uint32_t index);

}  // namespace game::platform
