// Texture objects of the graphics device layer, as far as the recorders ask
// them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/platform/files/file_read_data.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::render {

// The 16-bit width or height of a texture object's resource; 0 when the
// object is not valid or has no resource.
uint16_t GetTextureWidth(GuestAddress texture);
uint16_t GetTextureHeight(GuestAddress texture);

}  // namespace game::render

namespace game::render {

// A texture object with its sampler settings; its operations are in the
// class table at +0.
struct TextureObject {
    be<GuestAddress> classWord;      // +0x00  0x82000800
    be<uint32_t> word04[3];          // +0x04
    uint8_t bound;                   // +0x10  set by BindTexture, cleared on release
    uint8_t pad_11[3];               // +0x11
    be<uint32_t> appliedAddress[3];  // +0x14  address modes U, V, W as last applied
    uint8_t appliedAnisotropy;       // +0x20
    uint8_t pad_21[3];               // +0x21
    be<uint32_t> appliedMinFilter;   // +0x24
    be<uint32_t> appliedMagFilter;   // +0x28
    be<uint32_t> word2C;             // +0x2C
    be<float> appliedBorder[4];      // +0x30
    uint8_t byte40;                  // +0x40
    uint8_t pad_41[3];               // +0x41
    be<uint32_t> sampler;            // +0x44  of the last BindTexture
    be<GuestAddress> resource;       // +0x48  TextureResource, 0 when none
    be<uint32_t> addressMode[3];     // +0x4C  U, V, W (GPU clamp codes 0..7)
    uint8_t maxAnisotropy;           // +0x58
    uint8_t byte59;                  // +0x59
    uint8_t pad_5A[2];               // +0x5A
    be<uint32_t> minFilter;          // +0x5C  also selects the mip filter
    be<uint32_t> magFilter;          // +0x60
    be<uint32_t> word64;             // +0x64
    be<float> pair68[2];             // +0x68  1.0, 1.0
    be<float> pair70[2];             // +0x70  0.0, 0.0
    uint8_t valid;                   // +0x78
    uint8_t pad_79[3];               // +0x79
    be<uint32_t> word7C;             // +0x7C
    be<float> borderColour[4];       // +0x80
};
static_assert(offsetof(TextureObject, bound) == 16);
static_assert(offsetof(TextureObject, appliedAddress) == 20);
static_assert(offsetof(TextureObject, appliedAnisotropy) == 32);
static_assert(offsetof(TextureObject, appliedMinFilter) == 36);
static_assert(offsetof(TextureObject, appliedMagFilter) == 40);
static_assert(offsetof(TextureObject, appliedBorder) == 48);
static_assert(offsetof(TextureObject, byte40) == 64);
static_assert(offsetof(TextureObject, sampler) == 68);
static_assert(offsetof(TextureObject, resource) == 72);
static_assert(offsetof(TextureObject, addressMode) == 76);
static_assert(offsetof(TextureObject, maxAnisotropy) == 88);
static_assert(offsetof(TextureObject, byte59) == 89);
static_assert(offsetof(TextureObject, minFilter) == 92);
static_assert(offsetof(TextureObject, magFilter) == 96);
static_assert(offsetof(TextureObject, pair68) == 104);
static_assert(offsetof(TextureObject, pair70) == 112);
static_assert(offsetof(TextureObject, valid) == 120);
static_assert(offsetof(TextureObject, borderColour) == 128);
static_assert(sizeof(TextureObject) == 144);

inline constexpr uint32_t kTextureObjectSize = sizeof(TextureObject);

// A texture resource, shared by name between texture objects and linked
// into the manager's list.
struct TextureResource {
    be<GuestAddress> classWord;     // +0x00  0x820258F4
    be<GuestAddress> list;          // +0x04  owning list, 0 when not linked
    be<GuestAddress> previous;      // +0x08
    be<GuestAddress> next;          // +0x0C
    be<GuestAddress> header;        // +0x10  the device's texture header, 0 when none
    be<GuestAddress> memory;        // +0x14
    be<uint32_t> memoryAttributes;  // +0x18
    uint8_t bytesPerTexel;          // +0x1C
    uint8_t pad_1D;                 // +0x1D
    be<uint16_t> width;             // +0x1E
    be<uint16_t> height;            // +0x20
    be<uint16_t> depth;             // +0x22
    be<uint32_t> rowPitch;          // +0x24
    be<uint32_t> slicePitch;        // +0x28
    be<uint32_t> word2C;            // +0x2C  1
    uint8_t nameKey[16];            // +0x30
    be<uint32_t> refCount;          // +0x40
    be<uint32_t> kind;              // +0x44  0 1D, 1 2D, 2 volume, 3 cube
    be<uint32_t> formatCode;        // +0x48
    uint8_t flag;                   // +0x4C
    uint8_t pad_4D[3];              // +0x4D
    be<uint32_t> levelField;        // +0x50
    be<uint32_t> word54;            // +0x54
};
static_assert(offsetof(TextureResource, header) == 16);
static_assert(offsetof(TextureResource, bytesPerTexel) == 28);
static_assert(offsetof(TextureResource, width) == 30);
static_assert(offsetof(TextureResource, height) == 32);
static_assert(offsetof(TextureResource, depth) == 34);
static_assert(offsetof(TextureResource, rowPitch) == 36);
static_assert(offsetof(TextureResource, nameKey) == 48);
static_assert(offsetof(TextureResource, refCount) == 64);
static_assert(offsetof(TextureResource, kind) == 68);
static_assert(offsetof(TextureResource, formatCode) == 72);
static_assert(offsetof(TextureResource, flag) == 76);
static_assert(offsetof(TextureResource, levelField) == 80);
static_assert(sizeof(TextureResource) == 88);

// Format codes the device layer names.
inline constexpr uint32_t kFormatCodeDepth = 5;
// The device format word of each format code (0xFFFFFFFF: cannot be created).
inline constexpr uint32_t kTextureSlotCreate = 2;  // (kind, width, height, format code, depth)
inline constexpr uint32_t kTextureKind2D = 1;

// One node of the manager's header-release pool.
struct HeaderReleaseNode {
    be<GuestAddress> header;    // +0x00  the header waiting for release, 0 when none
    be<GuestAddress> previous;  // +0x04
    be<GuestAddress> next;      // +0x08
};
static_assert(sizeof(HeaderReleaseNode) == 12);

inline constexpr uint32_t kHeaderReleaseNodeCount = 1000;

// The resources' list: first, last and count (the layout of the model
// resource's node list).
struct TextureResourceList {
    be<GuestAddress> first;  // +0x00
    be<GuestAddress> last;   // +0x04
    be<uint32_t> count;      // +0x08
};
static_assert(sizeof(TextureResourceList) == 12);

// The texture resource manager: the deferred release of texture headers and
// the list of registered resources. Also called TextureManager where its
// first 1600 bytes are taken for the shader parameter state.
struct TextureResourceManager {
    be<GuestAddress> classWord;                        // +0x0000  0x8200D1D8
    HeaderReleaseNode nodes[kHeaderReleaseNodeCount];  // +0x0004
    HeaderReleaseNode sentinel;                        // +0x2EE4  its previous word is the pending tail
    be<GuestAddress> pendingHead;                      // +0x2EF0  the sentinel when none is pending
    be<GuestAddress> freeHead;                         // +0x2EF4  the sentinel when no node is free
    TextureResourceList resources;                     // +0x2EF8
    platform::CriticalSection lock;                    // +0x2F04
    uint8_t noSharing;                                 // +0x2F28  loads never share a registered resource
    uint8_t pad_2F29[3];                               // +0x2F29
};
static_assert(offsetof(TextureResourceManager, nodes) == 4);
static_assert(offsetof(TextureResourceManager, sentinel) == 12004);
static_assert(offsetof(TextureResourceManager, pendingHead) == 12016);
static_assert(offsetof(TextureResourceManager, freeHead) == 12020);
static_assert(offsetof(TextureResourceManager, resources) == 12024);
static_assert(offsetof(TextureResourceManager, lock) == 12036);
static_assert(offsetof(TextureResourceManager, noSharing) == 12072);
static_assert(sizeof(TextureResourceManager) == 12076);

inline constexpr GuestAddress kTextureResourceManagerClassAddress = image::kAt8200D1D8;
inline constexpr GuestAddress kListNodeClassAddress = image::kAt820258F0;

// Game-image data the sampler settings are read through: the device filter
// word of each filter selector, the mip filter word of each selector, and
// the scale of a border colour channel.
inline constexpr GuestAddress kBorderColourScaleAddress = image::kAt820007EC;

// Texture object class slots.
inline constexpr uint32_t kTextureSlotBind = 0;
inline constexpr uint32_t kTextureSlotDelete = 1;
inline constexpr uint32_t kTextureSlotRelease = 3;

// The word that holds the texture resource manager's address.
inline constexpr GuestAddress kTextureResourceManagerWordAddress = 0x825D7AE0;
static_assert(platform::kMemberInfoRowCounts + 4 * platform::kMountTableRows < kTextureResourceManagerWordAddress,
              "the file-read system's data stays clear of the allocator's words");
// The graphics setting byte that lets a model's single textures take the
// higher sampling modes (also called TextureOptionByte).
inline constexpr GuestAddress kTextureOptionByteAddress = 0x825D7B47;
inline GuestPtr<TextureResourceManager> TextureManagerRecord() {
    return GuestPtr<TextureResourceManager>(Load32(kTextureResourceManagerWordAddress));
}

// ---- texture objects ---------------------------------------------------------------------

GuestAddress TextureConstruct(GuestAddress object);        // 0x8229D5F8
GuestAddress GetTextureBaseResource(GuestAddress object);  // 0x8229D670
// Releases the object's resource; clears the valid and bound bytes.
void TextureDestructBase(GuestAddress object);  // 0x8229D680
// Class slot 0: applies the object's sampler settings to a sampler.
void BindTexture(GuestAddress object, uint32_t sampler);  // 0x8229D6D8
// Does nothing observable (class-table entries).
void TouchTexture(GuestAddress object);      // 0x8229E968
void EmptyTextureHook(GuestAddress object);  // 0x8229E984
// Resource fields through the object; their neutral value (0, 1 for the
// kind) when the object is not valid or has no resource.
uint32_t GetTextureLevelField(GuestAddress object);  // 0x8229EB38 (also called GetTextureMipCount)
// Writes the resource's level field when the object is valid and holds a
// resource.
void SetTextureLevelField(GuestAddress object, uint32_t value);
uint32_t GetTextureKind(GuestAddress object);  // 0x8229EB68
uint32_t GetTextureFormatCode(GuestAddress object);
void SetTextureResourceFlag(GuestAddress object, uint8_t flag);
// Releases the destination's resource (slot 3), copies the source's fields
// and takes a reference on the resource they share.
void CopyTextureObject(GuestAddress destination, GuestAddress source);  // 0x8229ECB8 (also called ShareTextureObject)
void AssignTextureObjectFields(GuestAddress destination, GuestAddress source);
uint16_t GetTextureResourceWidth(GuestPtr<TextureResource> resource);
uint16_t GetTextureResourceHeight(GuestPtr<TextureResource> resource);
// The internal format code of a device format word (3 for any word the map
// does not name).
uint32_t MapTextureFormat(uint32_t formatWord);

// ---- the manager ---------------------------------------------------------------------------

// The texture resource manager, created on first use; 1.
uint32_t GetTextureResourceManager();
GuestPtr<TextureResourceManager> TextureResourceManagerConstruct(GuestPtr<TextureResourceManager> manager);
// The first registered resource with the 16-byte key at `key`, or 0.
GuestAddress FindTextureResource(GuestAddress manager, GuestAddress key);
void RegisterTextureResource(GuestAddress manager, GuestPtr<TextureResource> resource);
uint32_t IsTextureResourceRegistered(GuestAddress manager, GuestPtr<TextureResource> resource);
// Drops one reference; the last destroys the resource. 1.
uint32_t ReleaseTextureResource(GuestAddress manager, GuestPtr<TextureResource> resource);
// Queues a device header for release once the device no longer holds it.
void QueueHeaderRelease(GuestAddress manager, GuestAddress header);
// Frees the resource headers queued for release that the device no longer
// holds.
void FlushHeaderReleases(GuestAddress manager);
// Takes the node off the pending list and puts it on the free list.
void UnqueueHeaderNode(GuestAddress manager, GuestPtr<HeaderReleaseNode> node);

// ---- resources -------------------------------------------------------------------------------

GuestPtr<TextureResource> TextureResourceConstruct(GuestPtr<TextureResource> resource, GuestAddress nameKey);
void TextureResourceDestruct(GuestPtr<TextureResource> resource);
// Class slot 0 of a resource and of its list-node base.
GuestAddress TextureResourceDelete(GuestPtr<TextureResource> resource, uint32_t flags);
GuestAddress ListNodeDelete(GuestAddress node, uint32_t flags);
// Queues the header for release and frees the texture memory.
void ReleaseTextureResourceData(GuestPtr<TextureResource> resource);
// 1 when a blank texture was created, else 0.
uint32_t CreateTextureResource(GuestPtr<TextureResource> resource, uint32_t kind, uint32_t width, uint32_t height,
                               uint32_t formatCode, uint32_t depth);

// ---- creation, loading and pixel updates ---------------------------------------------------

// Image blocks come in three forms, told apart by their first three bytes:
// an MCT block ('M', 'C' or 'T' at bytes 0, 1 or 2: one match is enough),
// an XTX block ('X', 'T' or 'X'), else a bare header block (a 52-byte device
// texture header followed by the texels of every level).
// Departure: every reader here takes the block's length and refuses a block
// whose own sizes reach past it (the console trusts the sizes in the block).
enum class ImageBlockForm : uint32_t { Mct, Xtx, Header };
ImageBlockForm ImageBlockFormOf(GuestAddress block);

// The 16-byte key of a path: the file name (after the last '/' or else the
// last '\') without what follows its last '.', lower-cased, its last 15
// characters when longer. A path whose only '.' is in a folder keys its whole
// file name.
void MakeTextureNameKey(GuestAddress keyOut, GuestAddress path);  // 0x8229EB98
// Gives the object a resource made from the image block of `blockSize`
// bytes, or shares one registered under the name's key (unless sharing is
// off); 1 when the object holds a resource afterwards. A resource the object
// held before is released once the new one is held.
uint32_t LoadTextureFromImage(GuestAddress object, GuestAddress block, GuestAddress name, uint8_t noShare,
                              uint32_t blockSize);  // 0x8229EF90
// Attaches the registered resource with the key (two 64-bit words); 1 when
// found.
// Also called AttachCachedTexture.
uint32_t AttachTextureByName(GuestAddress object, uint64_t keyHigh, uint64_t keyLow);  // 0x8229EEA0
// Class slot 2: a new unnamed resource; the object is valid only when the
// texture could be created.
void CreateTexture(GuestAddress object, uint32_t kind, uint32_t width, uint32_t height, uint32_t formatCode,
                   uint32_t depth);  // 0x8229F0A0
uint32_t InitTextureResourceFromImage(GuestPtr<TextureResource> resource, GuestAddress block, uint32_t blockSize);
uint32_t InitTextureFromMctBlock(GuestPtr<TextureResource> resource, GuestAddress payload, uint32_t payloadSize);
uint32_t InitTextureFromHeaderBlock(GuestPtr<TextureResource> resource, GuestAddress block, uint32_t blockSize);
// Writes w x h texels (row after row) into level 0 at (x, y); 0 while the GPU
// or the device uses the texture, or when the rectangle leaves it.
uint32_t UpdateTexturePixels(GuestAddress object, GuestAddress source, uint32_t x, uint32_t y, uint32_t width,
                             uint32_t height);  // 0x8229E878 (also called FillTextureRect)
uint32_t WriteTexturePixels(GuestPtr<TextureResource> resource, GuestAddress source, uint32_t x, uint32_t y,
                            uint32_t width, uint32_t height);

}  // namespace game::render
