#include "game/records/image_constants.h"
#include "game/render/materials/texture_entry.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "game/platform/files/game_file.h"
#include "game/platform/memory.h"
#include "game/platform/files/par_data.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/scene_node.h"
#include "game/render/materials/shader_param_state.h"
#include "zuk/log.h"

namespace game::render {

namespace {

constexpr uint32_t kTextureNameLength = 31;
constexpr uint32_t kFileNameLength = 259;
// Names and paths are built in buffers of this size, terminator included.
constexpr uint32_t kPathBufferSize = 260;
// Frame counts from here on ask the allocator for more than the address space.
constexpr uint32_t kLargestFrameCount = 0x199999A;
// What a frame's one-pixel placeholder takes from the heap: its resource
// record, texture header and texture memory, which graphics memory rounds to
// a 4 KB page (about 4.3 KB in all), with room to spare.
constexpr uint32_t kPlaceholderHeapBytes = 8192;
// The frame number of a frame whose image was found nowhere: it never equals
// a frame number of the entry's range, so the current-frame scan skips it.
constexpr int32_t kPlaceholderFrameNumber = INT32_MIN;
// Texture object class slots the builder calls.
constexpr uint32_t kTextureSlotCreateBlank = 2;  // (kind, width, height, format code, depth)
constexpr uint32_t kTextureSlotSamplingUpgrade = 4;

TextureFrameArrayHeader& HeaderOf(GuestAddress frames) {
    return *GuestPtr<TextureFrameArrayHeader>(frames - sizeof(TextureFrameArrayHeader));
}

GuestPtr<TextureFrame> FrameAt(GuestAddress frames, uint32_t index) {
    return GuestPtr<TextureFrame>(frames + index * sizeof(TextureFrame));
}

// Address modes of a texture: 0 wraps, 2 clamps.
void ApplyWrap(GuestPtr<TextureObject> texture, uint8_t wrapU, uint8_t wrapV) {
    texture->addressMode[0] = wrapU != 0 ? 0u : 2u;
    texture->addressMode[1] = wrapV != 0 ? 0u : 2u;
    texture->addressMode[2] = 0u;
}

}  // namespace

// ---- construction, wrap, name copy ---------------------------------------------------------

GuestPtr<TextureEntry> TextureEntryConstruct(GuestPtr<TextureEntry> entry, GuestPtr<ModelResource> owner) {
    TextureEntry& e = *entry;
    e.owner = owner;
    e.texture = nullptr;
    e.frames = 0;
    e.name[0] = 0;
    e.name[kTextureNameLength] = 0;
    e.fileName[0] = 0;
    e.fileName[kFileNameLength] = 0;
    e.wrapU = 1;
    e.wrapV = 1;
    e.uvScale[0] = 1.0f, e.uvScale[1] = 1.0f;
    e.uvOffset[0] = 0.0f, e.uvOffset[1] = 0.0f;
    e.animated = 0;
    e.frameCount = 0;
    e.currentFrame = 0;
    e.firstFrame = 0;
    e.lastFrame = 0;
    e.recordWord = 0;
    e.samplingFlag = 1;
    e.samplerValue = 1.0f;
    e.samplerByte = 31;
    return entry;
}
GUEST_ROUTINE_AT(0x822B23F0, TextureEntryConstruct);

void SetTextureEntryWrap(GuestPtr<TextureEntry> entry, uint32_t wrapU, uint32_t wrapV) {
    TextureEntry& e = *entry;
    e.wrapU = static_cast<uint8_t>(wrapU);
    e.wrapV = static_cast<uint8_t>(wrapV);
    if (e.animated == 0) {
        if (e.texture) ApplyWrap(e.texture, e.wrapU, e.wrapV);
        return;
    }
    if (e.frames == 0u || e.lastFrame < e.firstFrame) return;
    // Departure: the console walked the whole frame range; an array holds at most its
    // count, so the walk stops there as well.
    const int64_t range = int64_t{e.lastFrame} - int64_t{e.firstFrame} + 1;
    const uint32_t count = HeaderOf(e.frames).count;
    for (uint32_t i = 0; i < range && i < count; ++i)
        ApplyWrap(GuestPtr<TextureObject>(FrameAt(e.frames, i).Address()), e.wrapU, e.wrapV);
}
GUEST_ROUTINE_AT(0x822B2460, SetTextureEntryWrap);

void CopyNameWithoutExtension(GuestAddress destination, GuestAddress name) {
    const char* text = reinterpret_cast<const char*>(HostPtr(name));
    const char* dot = std::strrchr(text, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - text) : std::strlen(text);
    std::memmove(HostPtr(destination), text, length);  // the builder copies a name onto itself
    Store8(destination + static_cast<uint32_t>(length), 0);
}
GUEST_ROUTINE_AT(0x822B2530, CopyNameWithoutExtension);

GuestAddress AssignTextureEntryTexture(GuestPtr<TextureEntry> entry, GuestAddress texture) {
    if (texture != 0u && entry->texture) return texture;
    entry->texture = texture;
    return texture;
}
GUEST_ROUTINE_AT(0x822B25A0, AssignTextureEntryTexture);

GuestAddress GetTextureOrDefault(GuestPtr<TextureEntry> entry) {
    if (entry->texture) return entry->texture.Address();
    return ShaderParams().Address() + offsetof(ShaderParamState, texturesA) + sizeof(TextureObject);
}
GUEST_ROUTINE_AT(0x822B25C0, GetTextureOrDefault);

namespace {

// Points the entry's texture at the first frame numbered as its current frame.
void PointAtCurrentFrame(TextureEntry& e) {
    if (e.frames == 0u || e.frameCount <= 0) return;
    const uint32_t count = HeaderOf(e.frames).count;
    for (uint32_t i = 0; i < static_cast<uint32_t>(e.frameCount) && i < count; ++i) {
        GuestPtr<TextureFrame> frame = FrameAt(e.frames, i);
        if (frame->frameNumber == e.currentFrame) {
            e.texture = frame.Address();
            return;
        }
    }
}

}  // namespace

void SelectTextureEntryFrame(GuestPtr<TextureEntry> entry) {
    TextureEntry& e = *entry;
    if (e.animated != 0) PointAtCurrentFrame(e);
    if (!e.texture) return;
    TextureObject& t = *e.texture;
    t.pair68[0] = e.uvScale[0];
    t.pair68[1] = e.uvScale[1];
    t.pair70[0] = e.uvOffset[0];
    t.pair70[1] = e.uvOffset[1];
}
GUEST_ROUTINE_AT(0x822B25E0, SelectTextureEntryFrame);

// ---- layer sets ------------------------------------------------------------------------------

GuestPtr<TextureLayerSet> TextureLayerSetConstruct(GuestPtr<TextureLayerSet> set, GuestPtr<ModelResource> owner) {
    TextureLayerSet& s = *set;
    s.owner = owner;
    s.name[0] = 0;
    s.name[kTextureNameLength] = 0;
    s.layerCount = 0;
    for (int i = 0; i < 4; ++i) {
        s.entries[i] = nullptr;
        s.modes[i] = 0;
        s.factors[i] = 1.0f;
    }
    s.layersDiffer = 0;
    return set;
}
GUEST_ROUTINE_AT(0x822B2660, TextureLayerSetConstruct);

GuestAddress GetLayerTexture(GuestPtr<TextureLayerSet> set, uint32_t layer) {
    const GuestAddress textures = ShaderParams().Address() + offsetof(ShaderParamState, texturesA);
    // Only four layers exist, whatever the count says.
    if (layer >= set->layerCount || layer >= 4) return textures;
    GuestPtr<TextureEntry> entry = set->entries[layer];
    if (entry && entry->texture) return entry->texture.Address();
    return textures + sizeof(TextureObject);
}
GUEST_ROUTINE_AT(0x822B26B8, GetLayerTexture);

void BuildTextureLayerSet(GuestPtr<TextureLayerSet> set, GuestAddress record) {
    TextureLayerSet& s = *set;
    GuestStrNCopy(s.name, reinterpret_cast<const char*>(HostPtr(record + 12)), kTextureNameLength);
    s.name[kTextureNameLength] = 0;
    s.layerCount = Load32(record + 44);
    for (uint32_t i = 0; i < 4; ++i) {
        const int32_t k = static_cast<int32_t>(Load32(record + 48 + 4 * i));
        s.entries[i] = ElementListEntry(s.owner, kTextureList, k);  // 0 past the list
        s.modes[i] = static_cast<uint8_t>(Load32(record + 64 + 4 * i));
        s.factors[i] = LoadFloat(record + 80 + 4 * i);
    }
    s.layersDiffer = (s.modes[0] != s.modes[1] || s.modes[0] != s.modes[2] || s.modes[0] != s.modes[3]) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822B2700, BuildTextureLayerSet);

GuestAddress DeleteTextureFrames(GuestAddress object, uint32_t flags) {
    GuestAddress block = object;
    auto destroy = [](GuestAddress texture) {
        Store32(texture, image::kTextureObjectClass);
        TextureDestructBase(texture);
    };
    if ((flags & 2u) != 0u) {
        block = object - sizeof(TextureFrameArrayHeader);
        const uint32_t count = HeaderOf(object).count;
        for (uint32_t i = count; i-- > 0;) destroy(FrameAt(object, i).Address());
    } else {
        destroy(object);
    }
    if ((flags & 1u) != 0u) platform::OperatorDelete(block);
    return block;
}
GUEST_ROUTINE_AT(0x822B27E8, DeleteTextureFrames);

int32_t GetTextureEntryIndex(GuestPtr<TextureEntry> entry) {
    return ElementListIndex(entry->owner, kTextureList, entry.Address());
}
GUEST_ROUTINE_AT(0x822B2880, GetTextureEntryIndex);

// ---- the builder ---------------------------------------------------------------------------

namespace {

// Fields of a PTE record.
struct PteRecord {
    uint8_t pad_00[12];           // +0x000
    char name[32];                // +0x00C
    char fileName[260];           // +0x02C
    be<uint32_t> wrapU;           // +0x130
    be<uint32_t> wrapV;           // +0x134
    be<uint32_t> uvTransform[4];  // +0x138  2.0.2: scale u, v, offset u, v
    be<uint32_t> word148;         // +0x148
    be<int32_t> currentFrame;     // +0x14C
    be<uint32_t> word150;         // +0x150
    be<uint32_t> animated;        // +0x154
    be<int32_t> firstFrame;       // +0x158
    be<int32_t> lastFrame;        // +0x15C
    be<uint32_t> recordWord;      // +0x160
    be<uint32_t> word164;         // +0x164
    be<float> samplerValue;       // +0x168  3.0.1
    be<uint32_t> samplerByte;     // +0x16C  3.0.2: the low-order byte
};
static_assert(offsetof(PteRecord, fileName) == 44);
static_assert(offsetof(PteRecord, wrapU) == 304);
static_assert(offsetof(PteRecord, uvTransform) == 312);
static_assert(offsetof(PteRecord, currentFrame) == 332);
static_assert(offsetof(PteRecord, animated) == 340);
static_assert(offsetof(PteRecord, firstFrame) == 344);
static_assert(offsetof(PteRecord, lastFrame) == 348);
static_assert(offsetof(PteRecord, recordWord) == 352);
static_assert(offsetof(PteRecord, samplerValue) == 360);
static_assert(offsetof(PteRecord, samplerByte) == 364);
static_assert(sizeof(PteRecord) == 368);

// A terminated string of guest memory, at most `limit` characters.
std::string GuestText(GuestAddress at, size_t limit) {
    const char* text = reinterpret_cast<const char*>(HostPtr(at));
    return std::string(text, strnlen(text, limit));
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name that would open a file outside the model's folder: a parent step,
// a separator or a drive.
bool LeavesModelFolder(std::string_view name) {
    return name.find("..") != std::string_view::npos || name.find_first_of("/\\:") != std::string_view::npos;
}

// The frame-name template of the game image, taken apart: text, then the
// prefix ("%s"), text, then the frame number zero-padded to the digit count
// ("%%0%dd"), then text; no other conversion is accepted.
struct FrameTemplate {
    std::string before, between, after;
};

bool ParseFrameTemplate(const std::string& t, FrameTemplate& out) {
    const size_t prefix = t.find("%s");
    if (prefix == std::string::npos) return false;
    const size_t number = t.find("%%0%dd", prefix + 2);
    if (number == std::string::npos) return false;
    out.before = t.substr(0, prefix);
    out.between = t.substr(prefix + 2, number - prefix - 2);
    out.after = t.substr(number + 6);
    for (const std::string* part : {&out.before, &out.between, &out.after})
        if (part->find('%') != std::string::npos) return false;
    return true;
}

// Departure: the name of frame `number`: the prefix copied as text (a '%' in a file's
// name is never read as a conversion), the number written with `digits`
// digits at least. Empty when it would not fit a name buffer.
std::string FrameName(const FrameTemplate& t, const std::string& prefix, uint32_t digits, int32_t number) {
    if (digits >= kPathBufferSize) return {};
    char digitsText[kPathBufferSize + 16];
    std::snprintf(digitsText, sizeof digitsText, "%0*d", static_cast<int>(digits), number);
    std::string name = t.before + prefix + t.between + digitsText + t.after;
    if (name.size() >= kPathBufferSize) return {};
    return name;
}

// The one-pixel placeholder of a texture found nowhere.
void MakePlaceholder(GuestAddress texture) {
    CallVirtual<void>(texture, kTextureSlotCreateBlank, 1u, 1u, 1u, 2u, 1u);
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> colour = frame.Alloc<be<uint32_t>>();
    *colour = kPlaceholderTextureColour;
    UpdateTexturePixels(texture, colour.Address(), 0, 0, 1, 1);
}

// The sampler byte: the value truncated to a signed 64-bit integer
// (saturating; a NaN gives the most negative value), its low-order byte.
uint8_t SamplerByteOf(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18f) return 0xFF;
    if (value <= -9.2233720368547758e18f) return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(value));
}

// Address and sampling modes of a loaded texture (single or frame).
void ApplySampling(const TextureEntry& e, GuestPtr<TextureObject> texture, bool isFrame) {
    ApplyWrap(texture, e.wrapU, e.wrapV);
    const bool high = e.samplingFlag != 0u;
    if (isFrame) {
        const uint32_t levels = GetTextureLevelField(texture.Address());
        texture->minFilter = static_cast<int32_t>(levels) < 1 ? (high ? 2u : 1u) : (high ? 6u : 3u);
        texture->magFilter = high ? 2u : 1u;
    } else {
        const int32_t mode = static_cast<int32_t>(static_cast<uint32_t>(texture->minFilter));
        if (mode >= 3) {
            texture->minFilter = 6u;
        } else if (Load8(kTextureOptionByteAddress) != 0) {
            CallVirtual<void>(texture.Address(), kTextureSlotSamplingUpgrade);
            texture->minFilter = high ? 6u : 3u;
        }
        texture->magFilter = 2u;
    }
    texture->maxAnisotropy = SamplerByteOf(e.samplerValue);
    texture->byte59 = e.samplerByte;
}

// Opens `path`, reads it whole and loads it into the texture under `name`.
// False when the file could not be opened.
// Departure: a file that cannot be read leaves the texture as an image that
// failed to decode (the console decoded what the buffer held).
bool LoadLooseImage(GuestAddress texture, const std::string& path, const std::string& name) {
    GuestStackFrame frame(sizeof(platform::GameFile) + 2 * kPathBufferSize);
    GuestPtr<platform::GameFile> file = frame.Alloc<platform::GameFile>();
    const GuestAddress pathText = frame.Take(kPathBufferSize);
    const GuestAddress nameText = frame.Take(kPathBufferSize);
    std::memcpy(HostPtr(pathText), path.c_str(), path.size() + 1);
    std::memcpy(HostPtr(nameText), name.c_str(), name.size() + 1);
    platform::InitGameFile(file);
    const bool opened = platform::OpenGameFile(file, pathText, platform::kGameFileRead) != 0u;
    if (opened) {
        // Departure: a file larger than the heap can hold is read as one that cannot be
        // read (the console's allocation would have failed).
        const uint32_t size = platform::CanAllocate(file->roundedSize) ? uint32_t{file->roundedSize} : 0u;
        const GuestAddress buffer = size != 0u ? platform::OperatorNew(size) : 0u;
        const bool read = size != 0u && platform::ReadGameFile(file, buffer, size) != 0u;
        const uint32_t length = read ? static_cast<uint32_t>(file->lastCount) : 0u;
        platform::CloseGameFile(file);
        if (read) {
            LoadTextureFromImage(texture, buffer, nameText, 0, length);
        } else {
            ZUK_LOG_WARN("io", "Texture file {} could not be read", path);
        }
        if (buffer != 0u) platform::OperatorDelete(buffer);
    }
    platform::DestroyGameFile(file);
    return opened;
}

// The data of the pack entry whose name without extension is `name`, and its
// length up to the end of the pack's file; false when no entry has that name.
bool FindPackEntry(GuestPtr<platform::ResourceTable> pack, uint32_t packSize, const std::string& name,
                   GuestAddress& data, uint32_t& length) {
    GuestStackFrame frame(kPathBufferSize);
    const GuestAddress entryName = frame.Take(kPathBufferSize);
    const uint32_t nameLimit = pack->version < 3 ? 32u : 128u;
    for (uint32_t i = 0; i < pack->count; ++i) {
        // A name record fills its element when it has no terminator; only
        // the element's bytes are read.
        const std::string recordName = GuestText(platform::GetStrideElement(pack, i), nameLimit - 1);
        std::memcpy(HostPtr(entryName), recordName.c_str(), recordName.size() + 1);
        CopyNameWithoutExtension(entryName, entryName);
        if (GuestText(entryName, kPathBufferSize) != name) continue;
        data = platform::GetResourceEntry(pack, i);
        const GuestAddress file = pack->file.Address();
        length = data >= file && data - file < packSize ? packSize - (data - file) : 0u;
        return true;
    }
    return false;
}

uint32_t FrameArrayBytes(uint32_t count) {
    return static_cast<uint32_t>(sizeof(TextureFrameArrayHeader) + count * sizeof(TextureFrame));
}

// A frames array of `count` constructed frames, each numbered as a
// placeholder until its image is found; answers its first element.
GuestAddress NewFrameArray(uint32_t count) {
    const GuestAddress block = platform::OperatorNew(FrameArrayBytes(count));
    const GuestAddress frames = block + sizeof(TextureFrameArrayHeader);
    std::memset(HostPtr(block), 0, sizeof(TextureFrameArrayHeader));
    HeaderOf(frames).count = count;
    for (uint32_t i = 0; i < count; ++i) {
        TextureConstruct(FrameAt(frames, i).Address());
        FrameAt(frames, i)->frameNumber = kPlaceholderFrameNumber;
    }
    return frames;
}

}  // namespace

void BuildTextureEntry(GuestPtr<TextureEntry> entry, GuestAddress sectionHeader, GuestAddress record,
                       GuestPtr<platform::ResourceTable> pack, GuestAddress suffix, uint32_t packSize) {
    TextureEntry& e = *entry;
    const PteRecord& r = *GuestPtr<PteRecord>(record);
    GuestStrNCopy(e.name, r.name, kTextureNameLength);
    GuestStrNCopy(e.fileName, r.fileName, kFileNameLength);
    e.wrapU = r.wrapU != 0u ? 1 : 0;
    e.wrapV = r.wrapV != 0u ? 1 : 0;
    e.animated = r.animated != 0u ? 1 : 0;
    e.currentFrame = r.currentFrame;
    e.firstFrame = r.firstFrame;
    e.lastFrame = r.lastFrame;
    e.recordWord = r.recordWord;
    e.frameCount = static_cast<int32_t>(static_cast<uint32_t>(r.lastFrame) - static_cast<uint32_t>(r.firstFrame) + 1u);
    if (CompareThreeByteKey(sectionHeader, 2, 0, 2) != 0u) {
        e.uvScale[0] = LoadFloat(record + offsetof(PteRecord, uvTransform));
        e.uvScale[1] = LoadFloat(record + offsetof(PteRecord, uvTransform) + 4);
        e.uvOffset[0] = LoadFloat(record + offsetof(PteRecord, uvTransform) + 8);
        e.uvOffset[1] = LoadFloat(record + offsetof(PteRecord, uvTransform) + 12);
    }
    if (CompareThreeByteKey(sectionHeader, 3, 0, 1) != 0u) e.samplerValue = r.samplerValue;
    if (CompareThreeByteKey(sectionHeader, 3, 0, 2) != 0u) e.samplerByte = static_cast<uint8_t>(r.samplerByte);

    const std::string suffixText = suffix != 0u ? GuestText(suffix, kPathBufferSize) : std::string();
    const std::string fileName = GuestText(entry.Address() + offsetof(TextureEntry, fileName), kFileNameLength);
    const std::string lowerName = Lower(fileName + suffixText);
    const std::string extension = GuestText(image::kTextureExtension, 7);
    const std::string directory =
        GuestText(e.owner.Address() + offsetof(ModelResource, directory), kPathBufferSize - 1);

    // Departure: a loose file's path, or empty when the name is refused: it would leave
    // the model's folder or overflow a name or path buffer (the console
    // formatted such names into its 260-byte buffers unchecked).
    auto loosePath = [&](const std::string& name) -> std::string {
        if (LeavesModelFolder(name) || name.size() + extension.size() >= kPathBufferSize ||
            directory.size() + name.size() + extension.size() >= kPathBufferSize) {
            ZUK_LOG_WARN("io", "Texture name {} refused: a placeholder is used", name);
            return {};
        }
        return directory + name + extension;
    };

    if (e.animated == 0) {
        const GuestAddress texture = platform::OperatorNew(sizeof(TextureObject));
        e.texture = texture;
        TextureConstruct(texture);
        {
            GuestStackFrame frame(16 + kPathBufferSize);
            const GuestAddress key = frame.Take(16);
            const GuestAddress nameText = frame.Take(kPathBufferSize);
            const std::string keyName = lowerName.substr(0, kPathBufferSize - 1);
            std::memcpy(HostPtr(nameText), keyName.c_str(), keyName.size() + 1);
            MakeTextureNameKey(key, nameText);
            AttachTextureByName(texture, Load64(key), Load64(key + 8));
        }
        if (GuestPtr<TextureObject>(texture)->valid == 0) {
            if (!pack) {
                const std::string path = loosePath(lowerName);
                if (path.empty() || !LoadLooseImage(texture, path, lowerName + extension)) MakePlaceholder(texture);
            } else {
                const std::string lookup = fileName + suffixText;
                GuestAddress data = 0;
                uint32_t length = 0;
                if (lookup.size() < kPathBufferSize && FindPackEntry(pack, packSize, lookup, data, length)) {
                    GuestStackFrame frame(kPathBufferSize);
                    const GuestAddress nameText = frame.Take(kPathBufferSize);
                    const std::string lowered = Lower(lookup);
                    std::memcpy(HostPtr(nameText), lowered.c_str(), lowered.size() + 1);
                    LoadTextureFromImage(texture, data, nameText, 0, length);
                } else {
                    MakePlaceholder(texture);
                }
            }
        }
        ApplySampling(e, GuestPtr<TextureObject>(texture), false);
        return;
    }

    // Departure: a frame sequence. A count the allocator cannot serve stopped the game on
    // the console; the entry is left without frames instead.
    const uint32_t count = static_cast<uint32_t>(static_cast<int32_t>(e.frameCount));
    if (count >= kLargestFrameCount) {
        ZUK_LOG_WARN("io", "Texture {} has an impossible frame range {}..{}", fileName, int32_t{e.firstFrame},
                     int32_t{e.lastFrame});
        e.frames = 0;
        return;
    }
    // Departure: every frame may need a placeholder: a range whose frames and
    // placeholders the heap cannot hold is refused before anything is asked
    // for (the console's allocation failed part of the way through).
    if (!platform::CanAllocate(uint64_t{FrameArrayBytes(count)} + uint64_t{kPlaceholderHeapBytes} * count)) {
        ZUK_LOG_WARN("io", "Texture {} has more frames ({}) than the heap can hold: left without frames", fileName,
                     count);
        e.frames = 0;
        return;
    }
    const GuestAddress frames = NewFrameArray(count);
    e.frames = frames;

    // The format: the prefix before the name's last '.' (not its first
    // character) and as many digits as follow that dot.
    size_t dot = 0;
    for (size_t p = lowerName.size(); p-- > 1;)
        if (lowerName[p] == '.') {
            dot = p;
            break;
        }
    const std::string prefix = dot != 0 ? lowerName.substr(0, dot) : lowerName;
    const uint32_t digits = dot != 0 ? static_cast<uint32_t>(lowerName.size() - dot - 1) : 1u;
    FrameTemplate format;
    const bool formatOk = ParseFrameTemplate(GuestText(image::kFrameNameTemplate, kPathBufferSize - 1), format);
    if (!formatOk) ZUK_LOG_WARN("io", "The frame-name template is not one the builder accepts");

    int32_t number = e.firstFrame;
    for (uint32_t i = 0; i < count; ++i, ++number) {
        const GuestAddress frame = FrameAt(frames, i).Address();
        const std::string name = formatOk ? FrameName(format, prefix, digits, number) : std::string();
        bool found = false;
        if (!name.empty() && !pack) {
            const std::string path = loosePath(name);
            found = !path.empty() && LoadLooseImage(frame, path, name + extension);
        } else if (!name.empty()) {
            GuestAddress data = 0;
            uint32_t length = 0;
            if (name.size() + extension.size() < kPathBufferSize && FindPackEntry(pack, packSize, name, data, length)) {
                GuestStackFrame local(kPathBufferSize);
                const GuestAddress nameText = local.Take(kPathBufferSize);
                const std::string withExtension = name + extension;
                std::memcpy(HostPtr(nameText), withExtension.c_str(), withExtension.size() + 1);
                LoadTextureFromImage(frame, data, nameText, 0, length);
                found = true;
            }
        }
        if (found) {
            FrameAt(frames, i)->frameNumber = number;
            ApplySampling(e, GuestPtr<TextureObject>(frame), true);
        } else {
            MakePlaceholder(frame);
        }
    }
    PointAtCurrentFrame(e);
}
GUEST_ROUTINE_AT(0x822B2908, BuildTextureEntry);

// ---- copies and release --------------------------------------------------------------------

void CopyTextureEntry(GuestPtr<TextureEntry> destination, GuestPtr<TextureEntry> source) {
    TextureEntry& d = *destination;
    const TextureEntry& s = *source;
    GuestStrNCopy(d.name, s.name, kTextureNameLength);
    GuestStrNCopy(d.fileName, s.fileName, kFileNameLength);
    d.wrapU = s.wrapU;
    d.wrapV = s.wrapV;
    d.animated = s.animated;
    d.frameCount = s.frameCount;
    d.currentFrame = s.currentFrame;
    d.firstFrame = s.firstFrame;
    d.lastFrame = s.lastFrame;
    d.recordWord = s.recordWord;
    d.samplingFlag = s.samplingFlag;
    for (int i = 0; i < 2; ++i) {
        d.uvScale[i] = s.uvScale[i];
        d.uvOffset[i] = s.uvOffset[i];
    }
    if (d.animated == 0) {
        const GuestAddress texture = platform::OperatorNew(sizeof(TextureObject));
        TextureConstruct(texture);
        d.texture = texture;
        // A source without its texture has nothing to share.
        if (s.texture) CopyTextureObject(texture, s.texture.Address());
        return;
    }
    // Departure: a source built here holds as many frames as its count says; a count the
    // allocator cannot serve is refused rather than stopping the game.
    const uint32_t count = static_cast<uint32_t>(static_cast<int32_t>(s.frameCount));
    if (count >= kLargestFrameCount || s.frames == 0u) {
        d.frames = 0;
        return;
    }
    if (!platform::CanAllocate(FrameArrayBytes(count))) {
        ZUK_LOG_WARN("io", "Texture {}: no room for a copy of its {} frames",
                     GuestText(source.Address() + offsetof(TextureEntry, fileName), kFileNameLength), count);
        d.frames = 0;
        return;
    }
    const GuestAddress frames = NewFrameArray(count);
    d.frames = frames;
    const uint32_t sourceCount = HeaderOf(s.frames).count;
    for (uint32_t i = 0; i < count && i < sourceCount; ++i) {
        CopyTextureObject(FrameAt(frames, i).Address(), FrameAt(s.frames, i).Address());
        FrameAt(frames, i)->frameNumber = FrameAt(s.frames, i)->frameNumber;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (FrameAt(frames, i)->frameNumber == d.currentFrame) {
            d.texture = FrameAt(frames, i).Address();
            break;
        }
    }
}
GUEST_ROUTINE_AT(0x822B3448, CopyTextureEntry);

int32_t GetTextureLayerSetIndex(GuestPtr<TextureLayerSet> set) {
    return ElementListIndex(set->owner, kPmuList, set.Address());
}
GUEST_ROUTINE_AT(0x822B3628, GetTextureLayerSetIndex);

void CopyTextureLayerSet(GuestPtr<TextureLayerSet> destination, GuestPtr<TextureLayerSet> source) {
    TextureLayerSet& d = *destination;
    const TextureLayerSet& s = *source;
    GuestStrNCopy(d.name, s.name, kTextureNameLength);
    d.layerCount = s.layerCount;
    for (int i = 0; i < 4; ++i) {
        if (s.entries[i]) {
            // Departure: an entry its resource does not list has no counterpart: the
            // layer stays empty (the console read the list at -1).
            const int32_t k = GetTextureEntryIndex(s.entries[i]);
            d.entries[i] = ElementListEntry(d.owner, kTextureList, k);
        }
        d.modes[i] = s.modes[i];
        d.factors[i] = s.factors[i];
    }
    d.layersDiffer = s.layersDiffer;
}
GUEST_ROUTINE_AT(0x822B36B0, CopyTextureLayerSet);

void DestroyTextureEntry(GuestPtr<TextureEntry> entry) {
    TextureEntry& e = *entry;
    if (e.frames != 0u) {
        DeleteTextureFrames(e.frames, 3);
        e.frames = 0;
    } else if (e.texture) {
        CallVirtual<void>(e.texture.Address(), kTextureSlotDelete, 1u);
        e.texture = nullptr;
    }
}
GUEST_ROUTINE_AT(0x822B3748, DestroyTextureEntry);

}  // namespace game::render
