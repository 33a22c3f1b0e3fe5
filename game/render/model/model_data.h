// The model-data file: one block beginning with the letters PMD, loaded whole
// into guest memory and used in place. The reader checks the block, brings
// every field the format knows to the guest's byte order once (each section's
// byte-order mark records that it is done), and finds the sections again for
// the loader.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// File header, at the start of the block.
struct PmdFileHeader {
    uint8_t letters[3];         // +0x00  'P', 'M', 'D'
    uint8_t byteOrderMark;      // +0x03  non-zero = big-endian words
    int8_t version[3];          // +0x04  major, minor, revision
    uint8_t pad_07;             // +0x07
    be<uint32_t> firstSection;  // +0x08  offset from the file start to the first section
};
static_assert(sizeof(PmdFileHeader) == 0x0C);
static_assert(offsetof(PmdFileHeader, byteOrderMark) == 0x03);
static_assert(offsetof(PmdFileHeader, version) == 0x04);
static_assert(offsetof(PmdFileHeader, firstSection) == 0x08);

// Section header: tables A (record offsets) and B follow at `tableOffset`, then
// the record data area of `dataSize` bytes.
struct PmdSection {
    uint8_t tag[3];            // +0x00  'P' and two letters
    uint8_t byteOrderMark;     // +0x03
    int8_t version[3];         // +0x04
    uint8_t pad_07;            // +0x07
    be<uint32_t> tableOffset;  // +0x08  from the section start to table A
    be<uint32_t> dataSize;     // +0x0C  size of the record data area
    be<int32_t> recordCount;   // +0x10
};
static_assert(sizeof(PmdSection) == 0x14);
static_assert(offsetof(PmdSection, byteOrderMark) == 0x03);
static_assert(offsetof(PmdSection, version) == 0x04);
static_assert(offsetof(PmdSection, tableOffset) == 0x08);
static_assert(offsetof(PmdSection, dataSize) == 0x0C);
static_assert(offsetof(PmdSection, recordCount) == 0x10);

// Head of the records of every section kind but PIK.
struct PmdRecordHead {
    be<uint32_t> word00;      // +0x00
    be<uint32_t> dataOffset;  // +0x04  from the record start to its own data block
    be<uint32_t> kind;        // +0x08  transform mode, mesh kind or shape kind
    char name[32];            // +0x0C  not converted
};
static_assert(sizeof(PmdRecordHead) == 0x2C);
static_assert(offsetof(PmdRecordHead, dataOffset) == 0x04);
static_assert(offsetof(PmdRecordHead, kind) == 0x08);
static_assert(offsetof(PmdRecordHead, name) == 0x0C);

// Checks the block at `block` and converts it to the guest's byte order; 1
// when it is accepted (guest 0x822C36A8). It trusts every count and offset:
// loaders go through PrepareModelDataChecked.
uint32_t PrepareModelData(GuestAddress block);
// Checks the section expected at `position` (tag: address of three letters),
// converts its header and tables when its mark differs from the host's, and
// stores its view (section, table A, table B, data area) to the four outs.
// Returns the next section's position, or 0 for a wrong tag or a major
// version below `minimumMajor`, having then written only `outSection`
// (guest 0x822B86D0).
GuestAddress CheckModelSection(GuestAddress position, GuestAddress outSection, GuestAddress outTableA,
                               GuestAddress outTableB, GuestAddress outData, GuestAddress tag, int32_t minimumMajor);
// The same view without converting anything; table A, table B and the data
// area are each aligned to `alignment` (a power of two, 0 = none). The next
// position returned is not aligned (guest 0x822B8838).
GuestAddress FindModelSection(GuestAddress position, GuestAddress outSection, GuestAddress outTableA,
                              GuestAddress outTableB, GuestAddress outData, GuestAddress tag, int32_t minimumMajor,
                              uint32_t alignment);
// FindModelSection's view as host values (the tag given as three letters, no
// alignment): the next position, or 0 when the section is not there.
struct ModelSectionView {
    GuestAddress section = 0, tableA = 0, tableB = 0, data = 0;
};
GuestAddress FindModelSectionView(GuestAddress position, const char* tag, int32_t minimumMajor, ModelSectionView& view);
// 1 when the version triple at header +4 is at least (a, b, c), compared as
// signed bytes (guest 0x822B8668).
uint32_t CompareThreeByteKey(GuestAddress header, int32_t a, int32_t b, int32_t c);
// Convert one PTR record, the fixed fields of one PME record up to +268, and
// one PME record's vertex, index, draw-group, bone and node-binding data; the
// section's version gates the fields (guest 0x822C2AB8, 0x822C2BA8, 0x822C2E80).
void ConvertPtrRecord(GuestAddress section, GuestAddress record);
void ConvertPmeRecordHead(GuestAddress section, GuestAddress record);
void ConvertPmeRecordData(GuestAddress section, GuestAddress record);

// 1 when preparing the `size` bytes at `block` stays inside them and ends:
// the preparation is rehearsed on a host copy, every field it would read,
// convert or mark is checked against the block, and every count it would step
// through is at most `size`. Nothing in guest memory changes.
uint32_t ValidateModelData(GuestAddress block, uint32_t size);
// The loaders' entry: ValidateModelData, then PrepareModelData; 0 when either
// refuses the block.
uint32_t PrepareModelDataChecked(GuestAddress block, uint32_t size);

}  // namespace game::render
