// Texture objects, texture resources and the texture resource manager.
#include "game/records/image_constants.h"
#include "game/render/device/textures.h"

#include <cstring>
#include <string_view>

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/model/model_resource.h"
#include "guest/machine.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "zuk/log.h"

namespace game::render {

namespace {

GuestPtr<TextureObject> Object(GuestAddress object) { return GuestPtr<TextureObject>(object); }

// The object's resource when the object is valid and holds one, else null.
GuestPtr<TextureResource> UsableResource(GuestAddress object) {
    GuestPtr<TextureObject> o = Object(object);
    if (o->valid == 0 || o->resource == 0u) return GuestPtr<TextureResource>();
    return GuestPtr<TextureResource>(o->resource);
}

GuestPtr<TextureResourceManager> Manager(GuestAddress manager) { return GuestPtr<TextureResourceManager>(manager); }

GuestAddress LockOf(GuestAddress manager) {
    return manager + static_cast<uint32_t>(offsetof(TextureResourceManager, lock));
}

GuestAddress SentinelOf(GuestAddress manager) {
    return manager + static_cast<uint32_t>(offsetof(TextureResourceManager, sentinel));
}

GuestPtr<NodeList> ResourceListOf(GuestAddress manager) {
    return GuestPtr<NodeList>(manager + static_cast<uint32_t>(offsetof(TextureResourceManager, resources)));
}

GuestAddress DeviceOfRoot() {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    if (!root || !root->wrapper) return 0;
    return root->wrapper->device;
}

bool KeysEqual(GuestAddress a, GuestAddress b) { return Load64(a) == Load64(b) && Load64(a + 8) == Load64(b + 8); }

}  // namespace

// ---- texture objects ---------------------------------------------------------------------

GuestAddress TextureConstruct(GuestAddress object) {
    GuestPtr<TextureObject> o = Object(object);
    o->classWord = image::kTextureObjectClass;
    o->bound = 0;
    o->sampler = 0;
    o->resource = 0;
    for (auto& mode : o->addressMode) mode = 0;
    o->maxAnisotropy = 1;
    o->minFilter = 2;
    o->magFilter = 2;
    o->pair68[0] = 1.0f;
    o->pair68[1] = 1.0f;
    o->pair70[0] = 0.0f;
    o->pair70[1] = 0.0f;
    o->valid = 0;
    for (auto& c : o->borderColour) c = 0.0f;
    return object;
}
GUEST_ROUTINE_AT(0x8229D5F8, TextureConstruct);

GuestAddress GetTextureBaseResource(GuestAddress object) {
    // Departure: the console reads through the resource word unchecked; an object
    // without a resource answers no header here.
    GuestAddress resource = Object(object)->resource;
    return resource != 0u ? static_cast<GuestAddress>(GuestPtr<TextureResource>(resource)->header) : 0u;
}
GUEST_ROUTINE_AT(0x8229D670, GetTextureBaseResource);

void TextureDestructBase(GuestAddress object) {
    GuestPtr<TextureObject> o = Object(object);
    GuestAddress manager = Load32(kTextureResourceManagerWordAddress);
    GuestPtr<TextureResource> resource(o->resource);
    if (resource && IsTextureResourceRegistered(manager, resource) != 0) {
        ReleaseTextureResource(manager, resource);
        o->resource = 0;
    }
    o->valid = 0;
    o->bound = 0;
}
GUEST_ROUTINE_AT(0x8229D680, TextureDestructBase);

void BindTexture(GuestAddress object, uint32_t sampler) {
    GuestPtr<TextureObject> o = Object(object);
    if (!UsableResource(object)) return;
    GuestAddress device = DeviceOfRoot();
    o->sampler = sampler;
    o->bound = 1;

    for (int i = 0; i < 3; ++i) o->appliedAddress[i] = o->addressMode[i];
    d3d::D3DSetSamplerClamp(device, sampler, o->addressMode[0], o->addressMode[1], o->addressMode[2]);

    uint32_t minFilter = o->minFilter;
    o->appliedMinFilter = minFilter;
    d3d::D3DSetSamplerMinFilter(device, sampler, Load32(image::kFilterWordTable + 4 * minFilter));
    if (static_cast<int32_t>(GetTextureLevelField(object)) > 0)
        d3d::D3DSetSamplerMipFilter(device, sampler, Load32(image::kMipFilterWordTable + 4 * minFilter) & 3u);

    uint32_t magFilter = o->magFilter;
    o->appliedMagFilter = magFilter;
    d3d::D3DSetSamplerMagFilter(device, sampler, Load32(image::kFilterWordTable + 4 * magFilter));

    o->appliedAnisotropy = o->maxAnisotropy;
    d3d::D3DSetSamplerMaxAnisotropy(device, sampler, o->maxAnisotropy);

    float scale = LoadFloat(kBorderColourScaleAddress);
    uint32_t channel[4];
    for (int i = 0; i < 4; ++i) {
        float c = o->borderColour[i];
        o->appliedBorder[i] = c;
        channel[i] = static_cast<uint32_t>(guest::ConvertToS64Saturating(c * scale)) & 0xFFu;
    }
    uint32_t packed = channel[3] << 24 | channel[0] << 16 | channel[1] << 8 | channel[2];
    d3d::D3DSetSamplerBorder(device, sampler, packed != 0 ? 1u : 0u);
}
GUEST_ROUTINE_AT(0x8229D6D8, BindTexture);

// The console calls a shared empty routine with the resource here.
void TouchTexture(GuestAddress) {}
GUEST_ROUTINE_AT(0x8229E968, TouchTexture);

void EmptyTextureHook(GuestAddress) {}
GUEST_ROUTINE_AT(0x8229E984, EmptyTextureHook);

uint32_t GetTextureLevelField(GuestAddress object) {
    GuestPtr<TextureResource> r = UsableResource(object);
    return r ? static_cast<uint32_t>(r->levelField) : 0u;
}
GUEST_ROUTINE_AT(0x8229EB38, GetTextureLevelField);

uint32_t GetTextureKind(GuestAddress object) {
    GuestPtr<TextureResource> r = UsableResource(object);
    return r ? static_cast<uint32_t>(r->kind) : 1u;
}
GUEST_ROUTINE_AT(0x8229EB68, GetTextureKind);

void AssignTextureObjectFields(GuestAddress destination, GuestAddress source) {
    GuestPtr<TextureObject> d = Object(destination);
    GuestPtr<TextureObject> s = Object(source);
    d->bound = s->bound;
    for (int i = 0; i < 3; ++i) d->appliedAddress[i] = s->appliedAddress[i];
    d->appliedAnisotropy = s->appliedAnisotropy;
    d->appliedMinFilter = s->appliedMinFilter;
    d->appliedMagFilter = s->appliedMagFilter;
    for (int i = 0; i < 4; ++i) d->appliedBorder[i] = s->appliedBorder[i];
    d->byte40 = s->byte40;
    d->sampler = s->sampler;
    d->resource = s->resource;
    for (int i = 0; i < 3; ++i) d->addressMode[i] = s->addressMode[i];
    d->maxAnisotropy = s->maxAnisotropy;
    d->byte59 = s->byte59;
    d->minFilter = s->minFilter;
    d->magFilter = s->magFilter;
    d->word64 = s->word64;
    for (int i = 0; i < 2; ++i) d->pair68[i] = s->pair68[i];
    for (int i = 0; i < 2; ++i) d->pair70[i] = s->pair70[i];
    d->valid = s->valid;
    for (int i = 0; i < 4; ++i) d->borderColour[i] = s->borderColour[i];
}
GUEST_ROUTINE(AssignTextureObjectFields);

void CopyTextureObject(GuestAddress destination, GuestAddress source) {
    CallVirtual<void>(destination, kTextureSlotRelease);
    AssignTextureObjectFields(destination, source);
    GuestPtr<TextureResource> resource(Object(destination)->resource);
    resource->refCount = resource->refCount + 1;
}
GUEST_ROUTINE_AT(0x8229ECB8, CopyTextureObject);

uint16_t GetTextureWidth(GuestAddress texture) {
    GuestPtr<TextureResource> r = UsableResource(texture);
    return r ? static_cast<uint16_t>(r->width) : uint16_t{0};
}
GUEST_ROUTINE(GetTextureWidth);

uint16_t GetTextureHeight(GuestAddress texture) {
    GuestPtr<TextureResource> r = UsableResource(texture);
    return r ? static_cast<uint16_t>(r->height) : uint16_t{0};
}
GUEST_ROUTINE(GetTextureHeight);

void SetTextureLevelField(GuestAddress object, uint32_t value) {
    GuestPtr<TextureResource> r = UsableResource(object);
    if (r) r->levelField = value;
}
GUEST_ROUTINE(SetTextureLevelField);

uint32_t GetTextureFormatCode(GuestAddress object) {
    GuestPtr<TextureResource> r = UsableResource(object);
    return r ? static_cast<uint32_t>(r->formatCode) : 0u;
}
GUEST_ROUTINE(GetTextureFormatCode);

void SetTextureResourceFlag(GuestAddress object, uint8_t flag) {
    GuestPtr<TextureResource> r = UsableResource(object);
    if (r) r->flag = flag;
}
GUEST_ROUTINE(SetTextureResourceFlag);

uint16_t GetTextureResourceWidth(GuestPtr<TextureResource> resource) { return resource->width; }
GUEST_ROUTINE(GetTextureResourceWidth);

uint16_t GetTextureResourceHeight(GuestPtr<TextureResource> resource) { return resource->height; }
GUEST_ROUTINE(GetTextureResourceHeight);

uint32_t MapTextureFormat(uint32_t formatWord) {
    switch (formatWord) {
        case 0x18280186:
            return 3;
        case 0x1A200152:
            return 6;
        case 0x1A200153:
            return 7;
        case 0x1A200154:
            return 8;
        case 0x1A22AB5D:
            return 10;
        case 0x1A22ABA6:
            return 12;
        case 0x18280143:
            return 13;
        case 0x28280144:
            return 14;
        case 0x1828014F:
            return 15;
        case 0x1A20017C:
            return 19;
        case 0x1A200171:
            return 20;
        case 0x1A220197:
            return 5;
        default:
            return 3;
    }
}
GUEST_ROUTINE(MapTextureFormat);

// ---- the manager ---------------------------------------------------------------------------

GuestPtr<TextureResourceManager> TextureResourceManagerConstruct(GuestPtr<TextureResourceManager> manager) {
    GuestAddress self = manager.Address();
    GuestAddress sentinel = SentinelOf(self);
    manager->classWord = kTextureResourceManagerClassAddress;
    for (uint32_t i = 0; i < kHeaderReleaseNodeCount; ++i) {
        HeaderReleaseNode& n = manager->nodes[i];
        n.header = 0;
        n.previous = 0;
        n.next = 0;
    }
    // The free list runs node 0 -> node 1 -> ... -> node 999 -> sentinel.
    for (uint32_t i = 0; i < kHeaderReleaseNodeCount; ++i)
        manager->nodes[i].next = i + 1 < kHeaderReleaseNodeCount ? GuestAddressOf(&manager->nodes[i + 1]) : sentinel;
    manager->nodes[0].previous = sentinel;
    manager->sentinel.next = sentinel;
    manager->pendingHead = sentinel;
    manager->freeHead = GuestAddressOf(&manager->nodes[0]);
    manager->resources.first = 0;
    manager->resources.last = 0;
    manager->resources.count = 0;
    platform::CriticalSectionInit(GuestPtr<platform::CriticalSection>(LockOf(self)));
    manager->noSharing = 0;
    return manager;
}
GUEST_ROUTINE(TextureResourceManagerConstruct);

uint32_t GetTextureResourceManager() {
    if (Load32(kTextureResourceManagerWordAddress) == 0u) {
        GuestAddress block = platform::OperatorNew(sizeof(TextureResourceManager));
        if (block != 0u) TextureResourceManagerConstruct(GuestPtr<TextureResourceManager>(block));
        Store32(kTextureResourceManagerWordAddress, block);
    }
    return 1;
}
GUEST_ROUTINE(GetTextureResourceManager);

GuestAddress FindTextureResource(GuestAddress manager, GuestAddress key) {
    platform::EnterLock(LockOf(manager));
    GuestAddress found = 0;
    uint32_t steps = Manager(manager)->resources.count;
    for (GuestPtr<TextureResource> r(Manager(manager)->resources.first); r && steps-- != 0u;
         r = GuestPtr<TextureResource>(r->next)) {
        if (KeysEqual(r.Address() + offsetof(TextureResource, nameKey), key)) {
            found = r.Address();
            break;
        }
    }
    platform::LeaveLock(LockOf(manager));
    return found;
}
GUEST_ROUTINE(FindTextureResource);

void RegisterTextureResource(GuestAddress manager, GuestPtr<TextureResource> resource) {
    platform::EnterLock(LockOf(manager));
    ListAppendNode(ResourceListOf(manager), GuestPtr<ListMember>(resource.Address()));
    platform::LeaveLock(LockOf(manager));
}
GUEST_ROUTINE(RegisterTextureResource);

uint32_t IsTextureResourceRegistered(GuestAddress manager, GuestPtr<TextureResource> resource) {
    platform::EnterLock(LockOf(manager));
    uint32_t found = 0;
    uint32_t steps = Manager(manager)->resources.count;
    for (GuestAddress r = Manager(manager)->resources.first; r != 0u && steps-- != 0u;
         r = GuestPtr<TextureResource>(r)->next) {
        if (r == resource.Address()) {
            found = 1;
            break;
        }
    }
    platform::LeaveLock(LockOf(manager));
    return found;
}
GUEST_ROUTINE(IsTextureResourceRegistered);

uint32_t ReleaseTextureResource(GuestAddress manager, GuestPtr<TextureResource> resource) {
    platform::EnterLock(LockOf(manager));
    uint32_t count = resource->refCount;
    resource->refCount = count - 1;
    if (count == 1) {
        ListUnlinkNode(ResourceListOf(manager), GuestPtr<ListMember>(resource.Address()));
        CallVirtual<void>(resource.Address(), 0, 1u);
    }
    platform::LeaveLock(LockOf(manager));
    return 1;
}
GUEST_ROUTINE(ReleaseTextureResource);

void QueueHeaderRelease(GuestAddress manager, GuestAddress header) {
    GuestPtr<TextureResourceManager> m = Manager(manager);
    GuestAddress sentinel = SentinelOf(manager);
    if (m->freeHead == sentinel) {
        // Departure: unlike the console, which takes the sentinel
        // as a node once all 1,000 are pending and corrupts the list: make
        // room by freeing what the device no longer holds; when every
        // pending header is still held, the new one stays allocated rather
        // than being freed while the device may use it.
        FlushHeaderReleases(manager);
        if (m->freeHead == sentinel) {
            ZUK_LOG_WARN("gpu", "Texture header {:08X} kept: all release nodes are pending", header);
            return;
        }
    }
    GuestPtr<HeaderReleaseNode> node(m->freeHead);
    m->freeHead = node->next;
    node->header = header;
    GuestAddress tail = m->sentinel.previous;
    if (m->pendingHead == sentinel) {
        node->previous = sentinel;
        m->pendingHead = node.Address();
    } else {
        node->previous = tail;
        GuestPtr<HeaderReleaseNode>(tail)->next = node.Address();
    }
    m->sentinel.previous = node.Address();
    node->next = sentinel;
}
GUEST_ROUTINE(QueueHeaderRelease);

void UnqueueHeaderNode(GuestAddress manager, GuestPtr<HeaderReleaseNode> node) {
    GuestPtr<TextureResourceManager> m = Manager(manager);
    GuestAddress sentinel = SentinelOf(manager);
    GuestAddress previous = node->previous;
    GuestAddress next = node->next;
    if (previous == sentinel) m->pendingHead = next;
    else GuestPtr<HeaderReleaseNode>(previous)->next = next;
    if (next == sentinel) m->sentinel.previous = previous;
    else GuestPtr<HeaderReleaseNode>(next)->previous = previous;
    node->previous = sentinel;
    node->next = m->freeHead;
    m->freeHead = node.Address();
}
GUEST_ROUTINE(UnqueueHeaderNode);

void FlushHeaderReleases(GuestAddress manager) {
    GuestPtr<TextureResourceManager> m = Manager(manager);
    GuestAddress sentinel = SentinelOf(manager);
    if (m->pendingHead == sentinel) return;
    GuestAddress device = DeviceOfRoot();
    // A walk never takes more steps than the pool has nodes.
    uint32_t steps = kHeaderReleaseNodeCount;
    GuestAddress at = m->pendingHead;
    while (at != sentinel && at != 0u && steps-- != 0u) {
        GuestPtr<HeaderReleaseNode> node(at);
        GuestAddress next = node->next;
        GuestAddress header = node->header;
        if (header != 0u && d3d::D3DIsResourceBound(header, device) != 0u) {
            at = next;
            continue;
        }
        if (header != 0u) platform::OperatorDelete(header);
        node->header = 0;
        UnqueueHeaderNode(manager, node);
        at = next;
    }
}
GUEST_ROUTINE(FlushHeaderReleases);

// ---- resources -------------------------------------------------------------------------------

GuestPtr<TextureResource> TextureResourceConstruct(GuestPtr<TextureResource> resource, GuestAddress nameKey) {
    resource->classWord = image::kTextureResourceClass;
    resource->list = 0;
    resource->previous = 0;
    resource->next = 0;
    resource->header = 0;
    resource->memory = 0;
    resource->memoryAttributes = 0;
    resource->bytesPerTexel = 0;
    resource->width = 0;
    resource->height = 0;
    resource->depth = 0;
    resource->rowPitch = 0;
    resource->slicePitch = 0;
    resource->word2C = 1;
    std::memcpy(resource->nameKey, HostPtr(nameKey), sizeof(resource->nameKey));
    resource->refCount = 0;
    resource->kind = kTextureKind2D;
    resource->formatCode = 3;
    resource->flag = 0;
    resource->levelField = 0;
    return resource;
}
GUEST_ROUTINE(TextureResourceConstruct);

void ReleaseTextureResourceData(GuestPtr<TextureResource> resource) {
    if (resource->header != 0u) {
        QueueHeaderRelease(Load32(kTextureResourceManagerWordAddress), resource->header);
        // Departure: unlike the console, which keeps the queued
        // header's word: a refill that then failed, and the destruction
        // after it, would queue (and free) the same header twice.
        resource->header = 0;
    }
    if (resource->memory != 0u) {
        AllocatorFreeThunk(GraphicsRootRecord().Address(), resource->memory, resource->memoryAttributes);
        resource->memory = 0;
    }
}
GUEST_ROUTINE(ReleaseTextureResourceData);

void TextureResourceDestruct(GuestPtr<TextureResource> resource) {
    resource->classWord = image::kTextureResourceClass;
    ReleaseTextureResourceData(resource);
    resource->classWord = kListNodeClassAddress;
    if (resource->list != 0u)
        ListUnlinkNode(GuestPtr<NodeList>(resource->list), GuestPtr<ListMember>(resource.Address()));
}
GUEST_ROUTINE(TextureResourceDestruct);

GuestAddress TextureResourceDelete(GuestPtr<TextureResource> resource, uint32_t flags) {
    TextureResourceDestruct(resource);
    if ((flags & 1u) != 0u) platform::OperatorDelete(resource.Address());
    return resource.Address();
}
GUEST_ROUTINE(TextureResourceDelete);

GuestAddress ListNodeDelete(GuestAddress node, uint32_t flags) {
    GuestAddress list = Load32(node + 4);
    if (list != 0u) ListUnlinkNode(GuestPtr<NodeList>(list), GuestPtr<ListMember>(node));
    if ((flags & 1u) != 0u) platform::OperatorDelete(node);
    return node;
}
GUEST_ROUTINE(ListNodeDelete);

// ---- creation, loading and pixel updates ---------------------------------------------------

namespace {

constexpr uint32_t kTextureMemoryAttributes = 0xBC000000u;
constexpr uint32_t kImageBlockPrefix = 16;  // MCT and XTX blocks: their payload starts here

// Level 0 of the resource's header, described into its fields.
void DescribeLevelZero(GuestPtr<TextureResource> resource) {
    GuestStackFrame frame(64);
    GuestAddress desc = frame.Take(44, 8);
    xg::XGGetTextureDesc(resource->header, 0, desc);
    resource->rowPitch = Load32(desc + 12);
    resource->slicePitch = Load32(desc + 16);
    resource->bytesPerTexel = static_cast<uint8_t>(Load32(desc + 20) / 8);
}

// Memory of `size` bytes for the resource's header; 0 when none.
GuestAddress AttachTextureMemory(GuestPtr<TextureResource> resource, uint32_t size) {
    resource->memoryAttributes = kTextureMemoryAttributes;
    GuestAddress memory = AllocatorAllocThunk(GraphicsRootRecord().Address(), size, kTextureMemoryAttributes);
    resource->memory = memory;
    if (memory != 0u) xg::XGOffsetResourceAddress(resource->header, memory);
    return memory;
}

// The object's new resource is held: the one it held before goes back.
void GiveBackPrevious(GuestAddress object, GuestAddress previous) {
    if (previous == 0u || previous == Object(object)->resource) return;
    GuestAddress manager = Load32(kTextureResourceManagerWordAddress);
    GuestPtr<TextureResource> old(previous);
    if (IsTextureResourceRegistered(manager, old) != 0u) ReleaseTextureResource(manager, old);
}

}  // namespace

ImageBlockForm ImageBlockFormOf(GuestAddress block) {
    uint8_t b0 = Load8(block), b1 = Load8(block + 1), b2 = Load8(block + 2);
    if (b0 == 'M' || b1 == 'C' || b2 == 'T') return ImageBlockForm::Mct;
    if (b0 == 'X' || b1 == 'T' || b2 == 'X') return ImageBlockForm::Xtx;
    return ImageBlockForm::Header;
}

uint32_t WriteTexturePixels(GuestPtr<TextureResource> resource, GuestAddress source, uint32_t x, uint32_t y,
                            uint32_t width, uint32_t height) {
    GuestAddress header = resource->header;
    if (header == 0u) return 0;
    if (d3d::D3DIsResourceBusy(header) != 0u || d3d::D3DIsResourceBound(header, DeviceOfRoot()) != 0u) return 0;
    uint32_t kind = resource->kind;
    // Departure: the console writes wherever the rectangle says; here it must lie
    // within level 0.
    if (x + width > resource->width || y + height > resource->height || width == 0u || height == 0u) return 0;
    GuestStackFrame frame(96);
    if (kind == kTextureKind2D) {
        GuestAddress rect = frame.Take(16, 8);
        Store32(rect, x);
        Store32(rect + 4, y);
        Store32(rect + 8, x + width);
        Store32(rect + 12, y + height);
        GuestAddress locked = frame.Take(8, 8);
        d3d::D3DLockTextureRect(header, 0, locked, rect, 0x1000);
        uint32_t pitch = Load32(locked);
        GuestAddress to = Load32(locked + 4);
        if (to == 0u) return 0;
        uint32_t row = width * resource->bytesPerTexel;
        for (uint32_t r = 0; r < height; ++r) std::memmove(HostPtr(to + r * pitch), HostPtr(source + r * row), row);
        d3d::D3DMapResourceRange(header, 0);
        return 1;
    }
    if (kind == 2) {
        GuestAddress locked = frame.Take(12, 8);
        d3d::D3DLockVolumeBox(header, 0, locked, 0, 0);
        GuestAddress desc = frame.Take(44, 8);
        xg::XGGetTextureDesc(header, 0, desc);
        uint32_t texel = Load32(desc + 20) / 8;
        uint32_t format = Load32(image::kFormatCodeTable + 4 * resource->formatCode);
        GuestAddress to = Load32(locked + 8);
        if (to == 0u) return 0;
        for (uint32_t i = 0; i < resource->depth; ++i)
            xg::XGTileVolumeSlice(to + i * Load32(locked + 4), Load32(locked), Load32(desc), Load32(desc + 4), format,
                                  source + i * (width * texel * height), width * texel);
        d3d::D3DMapResourceRange(header, 0);
        return 1;
    }
    return 0;
}
GUEST_ROUTINE(WriteTexturePixels);

uint32_t UpdateTexturePixels(GuestAddress object, GuestAddress source, uint32_t x, uint32_t y, uint32_t width,
                             uint32_t height) {
    GuestPtr<TextureResource> r = UsableResource(object);
    if (!r) return 0;
    return WriteTexturePixels(r, source, x & 0xFFFFu, y & 0xFFFFu, width & 0xFFFFu, height & 0xFFFFu);
}
GUEST_ROUTINE_AT(0x8229E878, UpdateTexturePixels);

void MakeTextureNameKey(GuestAddress keyOut, GuestAddress path) {
    std::memset(HostPtr(keyOut), 0, 16);
    const char* text = reinterpret_cast<const char*>(HostPtr(path));
    size_t length = std::strlen(text);
    std::string_view whole(text, length);
    size_t start = whole.rfind('/');
    if (start == std::string_view::npos) start = whole.rfind('\\');
    start = start == std::string_view::npos ? 0 : start + 1;
    size_t end = whole.rfind('.');
    // A '.' before the file name (in a folder) does not end it: the whole
    // file name is the key's.
    if (end == std::string_view::npos || end < start) end = length;
    if (end - start > 15) start = end - 15;
    for (size_t i = start; i < end; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        Store8(keyOut + static_cast<uint32_t>(i - start), static_cast<uint8_t>(c));
    }
}
GUEST_ROUTINE_AT(0x8229EB98, MakeTextureNameKey);

uint32_t AttachTextureByName(GuestAddress object, uint64_t keyHigh, uint64_t keyLow) {
    GuestPtr<TextureResourceManager> m = TextureManagerRecord();
    if (m->noSharing != 0) return 0;
    GuestStackFrame frame(32);
    GuestAddress key = frame.Take(16, 8);
    Store64(key, keyHigh);
    Store64(key + 8, keyLow);
    GuestPtr<TextureObject> o = Object(object);
    GuestAddress previous = o->resource;
    GuestPtr<TextureResource> found(FindTextureResource(m.Address(), key));
    o->resource = found.Address();
    if (!found) return 0;
    if (static_cast<int32_t>(static_cast<uint32_t>(found->levelField)) > 0) o->minFilter = 3;
    found->refCount = found->refCount + 1;
    o->valid = 1;
    // Departure: unlike the console, which drops the reference the
    // object held before without giving it back.
    GiveBackPrevious(object, previous);
    return 1;
}
GUEST_ROUTINE_AT(0x8229EEA0, AttachTextureByName);

uint32_t InitTextureFromMctBlock(GuestPtr<TextureResource> resource, GuestAddress payload, uint32_t payloadSize) {
    GuestAddress header = platform::OperatorNew(d3d::kTextureHeaderSize);
    resource->header = header;
    if (header == 0u) return 0;
    int32_t size = xg::XGSetupMctHeader(payload, payloadSize, 0, 0, 0, 0xFFFFFFFFu, 0, header);
    if (size < 0) return 0;
    if (AttachTextureMemory(resource, static_cast<uint32_t>(size)) == 0u) return 0;
    return xg::XGUnpackMct(header, payload, payloadSize) >= 0 ? 1u : 0u;
}
GUEST_ROUTINE(InitTextureFromMctBlock);

uint32_t InitTextureFromHeaderBlock(GuestPtr<TextureResource> resource, GuestAddress block, uint32_t blockSize) {
    if (blockSize < d3d::kTextureHeaderSize) return 0;
    uint32_t levels = d3d::D3DGetLevelCount(block);
    uint32_t type = d3d::D3DGetResourceType(block);
    GuestAddress header = platform::OperatorNew(d3d::kTextureHeaderSize);
    resource->header = header;
    if (header == 0u) return 0;
    uint32_t format = Load32(block + d3d::kTextureFormat);
    uint32_t width = Load32(block + d3d::kTextureWidth);
    uint32_t height = Load32(block + d3d::kTextureHeight);
    uint32_t depth = Load32(block + d3d::kTextureDepth);
    uint32_t size = 0;
    switch (type) {
        case d3d::kResourceTexture:
            size = xg::XGInitTextureHeader2D(width, height, levels, 0, format, header);
            break;
        case d3d::kResourceVolume:
            size = xg::XGInitVolumeHeader(width, height, depth, levels, format, header);
            break;
        case d3d::kResourceCube:
            size = xg::XGInitResourceHeader(width, levels, format, header);
            break;
        case d3d::kResourceLine:
            size = xg::XGInitLineTextureHeader(width, levels, format, header);
            break;
        default:
            return 0;
    }
    // Departure: the texels follow the header; the console copies what the header's
    // description asks for whatever the block holds.
    if (size == 0u || size > blockSize - d3d::kTextureHeaderSize) return 0;
    GuestAddress memory = AttachTextureMemory(resource, size);
    if (memory == 0u) return 0;
    std::memcpy(HostPtr(memory), HostPtr(block + d3d::kTextureHeaderSize), size);
    return 1;
}
GUEST_ROUTINE(InitTextureFromHeaderBlock);

uint32_t InitTextureResourceFromImage(GuestPtr<TextureResource> resource, GuestAddress block, uint32_t blockSize) {
    ReleaseTextureResourceData(resource);
    if (blockSize < 3) return 0;
    uint32_t ok = 0;
    switch (ImageBlockFormOf(block)) {
        case ImageBlockForm::Mct: {
            if (blockSize < kImageBlockPrefix) return 0;
            uint32_t payloadSize = Load32(block + 8);
            if (payloadSize > blockSize - kImageBlockPrefix) return 0;
            ok = InitTextureFromMctBlock(resource, block + kImageBlockPrefix, payloadSize);
            break;
        }
        case ImageBlockForm::Xtx:
            if (blockSize < kImageBlockPrefix) return 0;
            ok = InitTextureFromHeaderBlock(resource, block + kImageBlockPrefix, blockSize - kImageBlockPrefix);
            break;
        case ImageBlockForm::Header:
            ok = InitTextureFromHeaderBlock(resource, block, blockSize);
            break;
    }
    if (ok == 0u) return 0;
    GuestAddress header = resource->header;
    uint32_t kind;
    switch (d3d::D3DGetResourceType(header)) {
        case d3d::kResourceTexture:
            kind = 1;
            break;
        case d3d::kResourceVolume:
            kind = 2;
            break;
        case d3d::kResourceCube:
            kind = 3;
            break;
        case d3d::kResourceLine:
            kind = 0;
            break;
        default:
            return 0;
    }
    resource->kind = kind;
    GuestStackFrame frame(64);
    GuestAddress desc = frame.Take(32, 8);
    if (kind == 2) d3d::D3DGetVolumeLevelDesc(header, 0, desc);
    else d3d::D3DGetTextureLevelDesc(header, 0, desc);
    resource->width = static_cast<uint16_t>(Load32(desc + 12));
    resource->height = static_cast<uint16_t>(Load32(desc + 16));
    resource->depth = kind == 2 ? static_cast<uint16_t>(Load32(desc + 20)) : uint16_t{1};
    resource->levelField = d3d::D3DGetLevelCount(header) + 1;
    DescribeLevelZero(resource);
    resource->formatCode = MapTextureFormat(Load32(desc));
    return 1;
}
GUEST_ROUTINE(InitTextureResourceFromImage);

uint32_t LoadTextureFromImage(GuestAddress object, GuestAddress block, GuestAddress name, uint8_t noShare,
                              uint32_t blockSize) {
    GuestPtr<TextureResourceManager> m = TextureManagerRecord();
    GuestPtr<TextureObject> o = Object(object);
    GuestAddress previous = o->resource;
    GuestStackFrame frame(32);
    GuestAddress key = frame.Take(16, 8);
    MakeTextureNameKey(key, name);
    GuestPtr<TextureResource> resource;
    if (m->noSharing == 0 && noShare == 0) resource = GuestPtr<TextureResource>(FindTextureResource(m.Address(), key));
    if (!resource) {
        resource = GuestPtr<TextureResource>(platform::OperatorNew(sizeof(TextureResource)));
        if (!resource) {
            o->resource = 0;
            return 0;
        }
        TextureResourceConstruct(resource, key);
        o->resource = resource.Address();
        if (InitTextureResourceFromImage(resource, block, blockSize) == 0u) {
            CallVirtual<void>(resource.Address(), 0, 1u);
            o->resource = 0;
            // Departure: the reference held before is given back as a successful load
            // would (the console loses it with the overwritten word).
            GiveBackPrevious(object, previous);
            return 0;
        }
        RegisterTextureResource(m.Address(), resource);
    }
    o->resource = resource.Address();
    if (static_cast<int32_t>(static_cast<uint32_t>(resource->levelField)) > 0) o->minFilter = 6;
    resource->refCount = resource->refCount + 1;
    o->valid = 1;
    // Departure: unlike the console, which overwrites the object's
    // resource word without giving the old reference back.
    GiveBackPrevious(object, previous);
    return 1;
}
GUEST_ROUTINE_AT(0x8229EF90, LoadTextureFromImage);

void CreateTexture(GuestAddress object, uint32_t kind, uint32_t width, uint32_t height, uint32_t formatCode,
                   uint32_t depth) {
    GuestPtr<TextureObject> o = Object(object);
    GuestPtr<TextureResource> resource(platform::OperatorNew(sizeof(TextureResource)));
    if (!resource) return;
    GuestStackFrame frame(32);
    GuestAddress key = frame.Take(16, 8);
    TextureResourceConstruct(resource, key);
    o->resource = resource.Address();
    uint32_t created = CreateTextureResource(resource, kind, width & 0xFFFFu, height & 0xFFFFu, formatCode, depth);
    RegisterTextureResource(TextureManagerRecord().Address(), resource);
    resource->refCount = resource->refCount + 1;
    // Departure: unlike the console, which marks the object valid
    // even when the texture could not be created.
    o->valid = created != 0u ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8229F0A0, CreateTexture);

uint32_t CreateTextureResource(GuestPtr<TextureResource> resource, uint32_t kind, uint32_t width, uint32_t height,
                               uint32_t formatCode, uint32_t depth) {
    ReleaseTextureResourceData(resource);
    uint32_t format = Load32(image::kFormatCodeTable + 4 * formatCode);
    if (format == 0xFFFFFFFFu) return 0;
    if (kind != 1u && kind != 2u && kind != 3u) return 0;
    GuestAddress header = platform::OperatorNew(d3d::kTextureHeaderSize);
    resource->header = header;
    if (header == 0u) return 0;
    uint32_t size = 0;
    if (kind == 1u) size = xg::XGInitTextureHeader2DEx(width, height, 1, 0, format, 0, 0, 0, 0, 0, header);
    else if (kind == 2u) size = xg::XGInitVolumeHeaderEx(width, height, depth, 1, 0, format & ~0x100u, header);
    else size = xg::XGInitResourceHeader(width, 1, format, header);
    resource->memoryAttributes = kTextureMemoryAttributes;
    GuestAddress memory = AllocatorAllocThunk(GraphicsRootRecord().Address(), size, kTextureMemoryAttributes);
    if (memory == 0u) return 0;
    xg::XGOffsetResourceAddress(header, memory);
    resource->memory = memory;
    resource->kind = kind;
    resource->formatCode = formatCode;
    resource->width = static_cast<uint16_t>(width);
    resource->height = static_cast<uint16_t>(height);
    resource->depth = static_cast<uint16_t>(depth);
    resource->levelField = 1;
    DescribeLevelZero(resource);
    return 1;
}
GUEST_ROUTINE(CreateTextureResource);

}  // namespace game::render
