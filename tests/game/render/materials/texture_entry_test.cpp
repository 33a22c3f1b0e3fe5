// Texture entries and layer sets: construction, accessors, the builder from
// loose files and texture packs, copies and release.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/files/par_data.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/scene_node.h"
#include "game/render/materials/texture_entry.h"
#include "../model/par_builder.h"
#include "runtime/vfs.h"
#include "standins/crt/heap.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "../model/model_element_fixture.h"

namespace game::render::testing {
namespace {

namespace fs = std::filesystem;
using guest::testing::FakeRoutine;

constexpr uint32_t kArgb = 0x18280186;
// The image-data pair this suite places: the extension and a frame-name
// template of the accepted shape (prefix, then the zero-padded number).
constexpr const char* kExtension = ".tex";
constexpr const char* kFrameTemplate = "%s%%0%dd";

// A texture record as the builder reads it.
struct RecordPlan {
    std::string fileName = "wall";
    bool animated = false;
    int32_t first = 0, last = 0, current = 0;
    uint32_t wrapU = 1, wrapV = 1;
    float samplerValue = 4.75f;
    uint32_t samplerByte = 0x1234;
};

class TextureEntryTest : public ModelElementTest {
protected:
    TextureEntryTest() {
        Store32(image::kFormatCodeTable + 4 * 3, kArgb);
        Store32(image::kFormatCodeTable + 4 * 2, kArgb);
        std::strcpy(reinterpret_cast<char*>(HostPtr(image::kTextureExtension)), kExtension);
        std::strcpy(reinterpret_cast<char*>(HostPtr(image::kFrameNameTemplate)), kFrameTemplate);
        Store32(image::kTextureObjectClass + 16, upgrade_.address());
        std::string pattern = (fs::temp_directory_path() / "texture_entry_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        fs::create_directories(top_ / "game" / "models");
        zuk::vfs::SetDeviceRoot("game", top_ / "game");
        std::strcpy(resource_->directory, "models\\");
    }
    ~TextureEntryTest() override {
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
    }

    // A header block of w x h texels.
    std::vector<uint8_t> Image(uint32_t width, uint32_t height, uint32_t cut = 0) {
        GuestAddress scratch = Alloc(d3d::kTextureHeaderSize);
        uint32_t size = xg::XGInitTextureHeader2D(width, height, 1, 0, kArgb, scratch);
        std::vector<uint8_t> bytes(d3d::kTextureHeaderSize + size - cut, 0x5A);
        std::memcpy(bytes.data(), HostPtr(scratch), d3d::kTextureHeaderSize);
        return bytes;
    }
    void WriteFile(const fs::path& relative, const std::vector<uint8_t>& bytes) {
        fs::create_directories((top_ / "game" / relative).parent_path());
        std::ofstream out(top_ / "game" / relative, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    GuestAddress Record(const RecordPlan& plan) {
        const GuestAddress r = Alloc(368);
        std::strcpy(reinterpret_cast<char*>(HostPtr(r + 12)), "entry name");
        std::strncpy(reinterpret_cast<char*>(HostPtr(r + 44)), plan.fileName.c_str(), 259);
        Store32(r + 304, plan.wrapU);
        Store32(r + 308, plan.wrapV);
        StoreFloat(r + 312, 2.0f), StoreFloat(r + 316, 3.0f), StoreFloat(r + 320, 0.25f), StoreFloat(r + 324, 0.5f);
        Store32(r + 332, static_cast<uint32_t>(plan.current));
        Store32(r + 340, plan.animated ? 1u : 0u);
        Store32(r + 344, static_cast<uint32_t>(plan.first));
        Store32(r + 348, static_cast<uint32_t>(plan.last));
        Store32(r + 352, 0x352);
        StoreFloat(r + 360, plan.samplerValue);
        Store32(r + 364, plan.samplerByte);
        return r;
    }
    // A pack in guest memory bound to a resource table; its size in `size`.
    GuestPtr<platform::ResourceTable> Pack(const std::vector<device_testing::ParEntry>& entries, uint32_t& size) {
        std::vector<uint8_t> bytes = device_testing::BuildParFile(entries);
        size = static_cast<uint32_t>(bytes.size());
        const GuestAddress file = PlaceBytes(bytes.data(), size);
        GuestPtr<platform::ResourceTable> table(Alloc(sizeof(platform::ResourceTable)));
        platform::InitResourceTable(table, file, size);
        EXPECT_EQ(table->count, entries.size());
        return table;
    }
    GuestPtr<TextureEntry> NewEntry() {
        GuestPtr<TextureEntry> e(platform::OperatorNew(sizeof(TextureEntry)));
        std::memset(HostPtr(e.Address()), 0xCD, sizeof(TextureEntry));
        TextureEntryConstruct(e, resource_);
        entries_.push_back(e.Address());
        return e;
    }
    GuestPtr<TextureEntry> Build(const RecordPlan& plan, GuestPtr<platform::ResourceTable> pack = nullptr,
                                 uint32_t packSize = 0, GuestAddress header = 0) {
        GuestPtr<TextureEntry> e = NewEntry();
        BuildTextureEntry(e, header != 0 ? header : Header(3, 0, 2), Record(plan), pack, 0, packSize);
        return e;
    }
    bool IsPlaceholderCall(size_t i, GuestAddress object) const {
        return createTexture_.calls().size() > i &&
               createTexture_.calls()[i] == std::make_tuple(object, 1u, 1u, 1u, 2u, 1u);
    }
    static GuestPtr<TextureFrame> Frame(GuestPtr<TextureEntry> e, uint32_t i) {
        return GuestPtr<TextureFrame>(e->frames + i * sizeof(TextureFrame));
    }
    void Release(GuestPtr<TextureEntry> e) {
        if (e->frames != 0u) DeleteTextureFrames(e->frames, 3), e->frames = 0;
        else if (e->texture) TextureDestructBase(e->texture.Address()), platform::OperatorDelete(e->texture.Address());
        e->texture = nullptr;
    }

    FakeRoutine<void(GuestAddress)> upgrade_{0x82FF0510};
    fs::path top_;
    std::vector<GuestAddress> entries_;
};

TEST_F(TextureEntryTest, ConstructionAndTheSmallAccessors) {
    GuestPtr<TextureEntry> e = NewEntry();
    EXPECT_EQ(e->owner.Address(), resource_.Address());
    EXPECT_EQ(e->texture.Address(), 0u);
    EXPECT_EQ(e->frames, 0u);
    EXPECT_EQ(e->name[0], 0);
    EXPECT_EQ(e->fileName[259], 0);
    EXPECT_EQ(e->wrapU, 1);
    EXPECT_EQ(static_cast<float>(e->uvScale[1]), 1.0f);
    EXPECT_EQ(static_cast<float>(e->uvOffset[0]), 0.0f);
    EXPECT_EQ(e->samplingFlag, 1u);
    EXPECT_EQ(static_cast<float>(e->samplerValue), 1.0f);
    EXPECT_EQ(e->samplerByte, 31);
    EXPECT_EQ(GetTextureOrDefault(e), sp().Address() + 192);
    // The assignment keeps a texture that is there; 0 always clears.
    EXPECT_EQ(AssignTextureEntryTexture(e, 0x20000100), 0x20000100u);
    EXPECT_EQ(AssignTextureEntryTexture(e, 0x20000200), 0x20000200u);
    EXPECT_EQ(e->texture.Address(), 0x20000100u);
    EXPECT_EQ(GetTextureOrDefault(e), 0x20000100u);
    AssignTextureEntryTexture(e, 0);
    EXPECT_EQ(e->texture.Address(), 0u);
    // Positions in the owner's lists.
    GuestPtr<TextureEntry> a = NewEntry(), b = NewEntry();
    Fill(kTextureList, {a.Address(), b.Address(), e.Address()});
    EXPECT_EQ(GetTextureEntryIndex(e), 2);
    EXPECT_EQ(GetTextureEntryIndex(NewEntry()), -1);
    GuestPtr<TextureLayerSet> s0(Alloc(sizeof(TextureLayerSet))), s1(Alloc(sizeof(TextureLayerSet))),
        s2(Alloc(sizeof(TextureLayerSet)));
    for (auto s : {s0, s1, s2}) TextureLayerSetConstruct(s, resource_);
    Fill(kPmuList, {s0.Address(), s1.Address()});
    EXPECT_EQ(GetTextureLayerSetIndex(s1), 1);
    EXPECT_EQ(GetTextureLayerSetIndex(s2), -1);
    for (auto& x : entries_) platform::OperatorDelete(x);
}

TEST_F(TextureEntryTest, NameCopyStopsAtTheLastDot) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"wall.tex", "wall"}, {"a.b.c", "a.b"}, {"plain", "plain"}, {".hidden", ""}, {"dir.x\\name", "dir"}};
    for (const Case& c : cases) {
        const GuestAddress out = Alloc(64);
        std::memset(HostPtr(out), 'Z', 64);
        CopyNameWithoutExtension(out, PlaceString(c.in));
        EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(out)), c.out) << c.in;
    }
}

TEST_F(TextureEntryTest, LayerSetsNameUpToFourEntriesAndAnswerDefaults) {
    GuestPtr<TextureEntry> a = NewEntry(), b = NewEntry(), bare = NewEntry();
    a->texture = NewObject();
    b->texture = NewObject();
    Fill(kTextureList, {a.Address(), b.Address(), bare.Address()});
    struct Case {
        uint32_t modes[4];
        uint8_t differ;
    } cases[] = {{{3, 3, 3, 3}, 0}, {{3, 3, 3, 4}, 1}, {{0x103, 3, 0x203, 3}, 0}};
    for (const Case& c : cases) {
        GuestPtr<TextureLayerSet> s(Alloc(sizeof(TextureLayerSet)));
        TextureLayerSetConstruct(s, resource_);
        EXPECT_EQ(static_cast<float>(s->factors[3]), 1.0f);
        const GuestAddress r = Alloc(96);
        std::strcpy(reinterpret_cast<char*>(HostPtr(r + 12)), "layers");
        Store32(r + 44, 3);
        const int32_t indexes[4] = {1, 7, -1, 2};  // 7 lies past the list
        for (uint32_t i = 0; i < 4; ++i) {
            Store32(r + 48 + 4 * i, static_cast<uint32_t>(indexes[i]));
            Store32(r + 64 + 4 * i, c.modes[i]);
            StoreFloat(r + 80 + 4 * i, 0.5f * static_cast<float>(i));
        }
        BuildTextureLayerSet(s, r);
        EXPECT_STREQ(s->name, "layers");
        EXPECT_EQ(s->layerCount, 3u);
        EXPECT_EQ(s->entries[0].Address(), b.Address());
        EXPECT_EQ(s->entries[1].Address(), 0u);
        EXPECT_EQ(s->entries[2].Address(), 0u);
        EXPECT_EQ(s->entries[3].Address(), bare.Address());
        EXPECT_EQ(s->modes[0], 3);
        EXPECT_EQ(static_cast<float>(s->factors[3]), 1.5f);
        EXPECT_EQ(s->layersDiffer, c.differ);
        EXPECT_EQ(GetLayerTexture(s, 0), b->texture.Address());
        EXPECT_EQ(GetLayerTexture(s, 1), sp().Address() + 192);  // no entry
        EXPECT_EQ(GetLayerTexture(s, 3), sp().Address() + 48);   // past the count
        s->layerCount = 9;
        EXPECT_EQ(GetLayerTexture(s, 3), sp().Address() + 192);  // an entry without texture
        EXPECT_EQ(GetLayerTexture(s, 4), sp().Address() + 48);   // only four layers exist
    }
    for (auto& x : entries_) platform::OperatorDelete(x);
}

TEST_F(TextureEntryTest, SingleTextureFromALooseFileWithItsSamplingState) {
    WriteFile("models/wall.tex", Image(8, 4));
    RecordPlan plan;
    plan.fileName = "Wall";  // the file name is lower-cased
    plan.wrapU = 0;
    GuestPtr<TextureEntry> e = Build(plan);
    ASSERT_TRUE(e->texture);
    GuestPtr<TextureObject> t = e->texture;
    EXPECT_EQ(t->valid, 1);
    EXPECT_EQ(GetTextureWidth(t.Address()), 8u);
    EXPECT_EQ(createTexture_.callCount(), 0u);
    EXPECT_STREQ(e->name, "entry name");
    EXPECT_EQ(e->recordWord, 0x352u);
    EXPECT_EQ(static_cast<float>(e->uvScale[1]), 3.0f);
    EXPECT_EQ(t->addressMode[0], 2u);  // clamps
    EXPECT_EQ(t->addressMode[1], 0u);
    EXPECT_EQ(t->addressMode[2], 0u);
    EXPECT_EQ(t->magFilter, 2u);
    EXPECT_EQ(t->maxAnisotropy, 4);  // 4.75 truncated
    EXPECT_EQ(t->byte59, 0x34);      // the low-order byte
    Release(e);
}

TEST_F(TextureEntryTest, OldSectionsKeepTheConstructorsSamplingValues) {
    struct Case {
        int8_t major, minor, patch;
        float uvScale, samplerValue;
        uint8_t samplerByte;
    } cases[] = {
        {2, 0, 1, 1.0f, 1.0f, 31}, {2, 0, 2, 2.0f, 1.0f, 31}, {3, 0, 1, 2.0f, 4.75f, 31}, {3, 0, 2, 2.0f, 4.75f, 0x34}};
    for (const Case& c : cases) {
        GuestPtr<TextureEntry> e = Build(RecordPlan{}, nullptr, 0, Header(c.major, c.minor, c.patch));
        EXPECT_EQ(static_cast<float>(e->uvScale[0]), c.uvScale);
        EXPECT_EQ(static_cast<float>(e->samplerValue), c.samplerValue);
        EXPECT_EQ(e->samplerByte, c.samplerByte);
        Release(e);
    }
}

TEST_F(TextureEntryTest, AResidentTextureIsSharedWithoutReadingAFile) {
    GuestPtr<TextureResource> resident = NewResource("wall");
    RecordPlan plan;
    plan.fileName = "WALL";
    GuestPtr<TextureEntry> e = Build(plan);
    EXPECT_EQ(e->texture->valid, 1);
    EXPECT_EQ(e->texture->resource, resident.Address());
    EXPECT_EQ(resident->refCount, 1u);
    EXPECT_EQ(createTexture_.callCount(), 0u);
    Release(e);
}

TEST_F(TextureEntryTest, AMissingImageBecomesTheOnePixelPlaceholder) {
    GuestPtr<TextureEntry> e = Build(RecordPlan{});
    ASSERT_TRUE(IsPlaceholderCall(0, e->texture.Address()));
    EXPECT_EQ(e->texture->magFilter, 2u);  // the sampling state applies to it too
    Release(e);
}

TEST_F(TextureEntryTest, PackEntriesMatchTheStoredNameWithItsCase) {
    uint32_t size = 0;
    auto pack = Pack({{"Other.tex", 0, Image(2, 2)}, {"Wall.tex", 0, Image(16, 2)}}, size);
    RecordPlan plan;
    plan.fileName = "Wall";
    GuestPtr<TextureEntry> found = Build(plan, pack, size);
    EXPECT_EQ(found->texture->valid, 1);
    EXPECT_EQ(GetTextureWidth(found->texture.Address()), 16u);
    plan.fileName = "wALL";
    GuestPtr<TextureEntry> other = Build(plan, pack, size);
    // The key is lower case, so the resident "wall" is shared before the pack is searched.
    EXPECT_EQ(other->texture->resource, found->texture->resource);
    plan.fileName = "Missing";
    GuestPtr<TextureEntry> missing = Build(plan, pack, size);
    EXPECT_TRUE(IsPlaceholderCall(0, missing->texture.Address()));
    for (auto e : {found, other, missing}) Release(e);
}

TEST_F(TextureEntryTest, AMalformedPackImageLeavesTheTextureInvalid) {
    uint32_t size = 0;
    // The image's header asks for more texels than the pack holds after it.
    auto pack = Pack({{"wall.tex", 0, Image(64, 64, 64 * 64 * 4 - 16)}}, size);
    GuestPtr<TextureEntry> e = Build(RecordPlan{}, pack, size);
    EXPECT_EQ(e->texture->valid, 0);
    EXPECT_EQ(createTexture_.callCount(), 0u);  // not a placeholder either
    Release(e);
}

TEST_F(TextureEntryTest, FramesFiveToSevenWithTheCurrentFrameSix) {
    uint32_t size = 0;
    auto pack = Pack({{"anim005.tex", 0, Image(4, 4)}, {"anim006.tex", 0, Image(8, 8)}}, size);
    RecordPlan plan;
    plan.fileName = "Anim.000";  // prefix "anim", three digits
    plan.animated = true;
    plan.first = 5, plan.last = 7, plan.current = 6;
    GuestPtr<TextureEntry> e = Build(plan, pack, size);
    ASSERT_NE(e->frames, 0u);
    EXPECT_EQ(e->frameCount, 3);
    EXPECT_EQ(Load32(e->frames - 16), 3u);
    EXPECT_EQ(Frame(e, 0)->frameNumber, 5);
    EXPECT_EQ(Frame(e, 1)->frameNumber, 6);
    EXPECT_EQ(Frame(e, 2)->frameNumber, INT32_MIN);  // the placeholder is told apart
    EXPECT_TRUE(IsPlaceholderCall(0, Frame(e, 2).Address()));
    EXPECT_EQ(e->texture.Address(), Frame(e, 1).Address());
    EXPECT_EQ(GetTextureWidth(Frame(e, 1).Address()), 8u);
    EXPECT_EQ(Frame(e, 0)->texture.magFilter, 2u);

    // Wrap on every frame, then the current frame moves.
    SetTextureEntryWrap(e, 0, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Frame(e, i)->texture.addressMode[0], 2u);
        EXPECT_EQ(Frame(e, i)->texture.addressMode[1], 0u);
    }
    e->currentFrame = 5;
    SelectTextureEntryFrame(e);
    EXPECT_EQ(e->texture.Address(), Frame(e, 0).Address());
    EXPECT_EQ(static_cast<float>(Frame(e, 0)->texture.pair68[1]), 3.0f);
    e->currentFrame = 9;  // outside: the texture stays, its UV transform is still copied
    e->uvOffset[0] = 0.75f;
    SelectTextureEntryFrame(e);
    EXPECT_EQ(e->texture.Address(), Frame(e, 0).Address());
    EXPECT_EQ(static_cast<float>(Frame(e, 0)->texture.pair70[0]), 0.75f);
    Release(e);
}

TEST_F(TextureEntryTest, LooseFrameFilesAndAnEmptyRange) {
    WriteFile("models/fire01.tex", Image(4, 4));
    WriteFile("models/fire02.tex", Image(4, 4));
    RecordPlan plan;
    plan.fileName = "fire.xx";
    plan.animated = true;
    plan.first = 1, plan.last = 2, plan.current = 2;
    GuestPtr<TextureEntry> e = Build(plan);
    EXPECT_EQ(Frame(e, 0)->texture.valid, 1);
    EXPECT_EQ(Frame(e, 1)->frameNumber, 2);
    EXPECT_EQ(e->texture.Address(), Frame(e, 1).Address());
    Release(e);
    plan.last = 0;  // count 0: a header and no frames
    GuestPtr<TextureEntry> none = Build(plan);
    ASSERT_NE(none->frames, 0u);
    EXPECT_EQ(Load32(none->frames - 16), 0u);
    EXPECT_EQ(none->texture.Address(), 0u);
    Release(none);
}

TEST_F(TextureEntryTest, FrameNamesCopyThePrefixAsText) {
    // A '%' in a file's name is never read as a conversion.
    uint32_t size = 0;
    auto pack = Pack({{"x%n%s07.tex", 0, Image(4, 4)}}, size);
    RecordPlan plan;
    plan.fileName = "x%n%s.00";
    plan.animated = true;
    plan.first = 7, plan.last = 7, plan.current = 7;
    GuestPtr<TextureEntry> e = Build(plan, pack, size);
    EXPECT_EQ(Frame(e, 0)->frameNumber, 7);
    EXPECT_EQ(Frame(e, 0)->texture.valid, 1);
    Release(e);
}

TEST_F(TextureEntryTest, NamesOutsideTheModelsFolderOrTooLongAreRefused) {
    WriteFile("secret.tex", Image(4, 4));
    WriteFile("models/sub/inner.tex", Image(4, 4));
    const std::string names[] = {"..\\secret", "../secret",   "sub/inner",
                                 "sub\\inner", "game:secret", std::string(255, 'a')};
    guest::testing::LogCapture io("io");
    size_t call = 0;
    for (const std::string& name : names) {
        RecordPlan plan;
        plan.fileName = name;
        GuestPtr<TextureEntry> e = Build(plan);
        EXPECT_EQ(e->texture->valid, 0) << name;
        EXPECT_TRUE(IsPlaceholderCall(call++, e->texture.Address())) << name;
        Release(e);
    }
    EXPECT_EQ(io.CategoryLines().size(), std::size(names));
}

TEST_F(TextureEntryTest, ImpossibleFrameRangesAndTemplatesAreRefused) {
    guest::testing::LogCapture io("io");
    RecordPlan plan;
    plan.animated = true;
    plan.first = 10, plan.last = 5;  // last below first - 1
    GuestPtr<TextureEntry> e = Build(plan);
    EXPECT_EQ(e->frames, 0u);
    EXPECT_EQ(e->texture.Address(), 0u);
    EXPECT_EQ(io.CategoryLines().size(), 1u);

    // A template of another shape: every frame is a placeholder.
    std::strcpy(reinterpret_cast<char*>(HostPtr(image::kFrameNameTemplate)), "%n%s%d");
    WriteFile("models/wall1.tex", Image(4, 4));
    plan.first = 1, plan.last = 2;
    GuestPtr<TextureEntry> f = Build(plan);
    EXPECT_TRUE(IsPlaceholderCall(0, Frame(f, 0).Address()));
    EXPECT_TRUE(IsPlaceholderCall(1, Frame(f, 1).Address()));
    Release(f);
}

TEST_F(TextureEntryTest, FrameRangesTheHeapCannotHoldAreRefusedBeforeAsking) {
    // A million frames (160 MB of frames) ask more than the whole heap; ten
    // thousand frames fit as an array (1.6 MB) but not with a placeholder
    // each in a heap held to 2 MB free. Both leave the entry without frames,
    // say so once, and ask the heap for nothing.
    struct Case {
        int32_t last;
        uint32_t heapBytes;  // free bytes the heap is held to, 0 for all of it
    };
    for (const Case& c : {Case{999999, 0}, Case{9999, 0x200000}}) {
        guest::testing::LogCapture io("io");
        RecordPlan plan;
        plan.fileName = "anim.000";
        plan.animated = true;
        plan.first = 0, plan.last = c.last;
        const GuestAddress record = Record(plan), header = Header(3, 0, 2);
        GuestPtr<TextureEntry> e = NewEntry();
        if (c.heapBytes != 0) crt::SetHeapLimitForTesting(crt::GetHeapStats().top + c.heapBytes);
        const crt::HeapStats before = crt::GetHeapStats();
        EXPECT_NO_THROW(BuildTextureEntry(e, header, record, nullptr, 0, 0)) << c.last;
        crt::SetHeapLimitForTesting(0);
        EXPECT_EQ(e->frames, 0u) << c.last;
        EXPECT_EQ(e->texture.Address(), 0u) << c.last;
        EXPECT_EQ(crt::GetHeapStats().blocksInUse, before.blocksInUse) << c.last;
        EXPECT_EQ(createTexture_.calls().size(), 0u) << c.last;
        EXPECT_EQ(io.CategoryLines().size(), 1u) << c.last;
    }
}

TEST_F(TextureEntryTest, CopiesShareTheDeviceTextures) {
    uint32_t size = 0;
    auto pack = Pack({{"wall.tex", 0, Image(4, 4)},
                      {"anim005.tex", 0, Image(4, 4)},
                      {"anim006.tex", 0, Image(4, 4)},
                      {"anim007.tex", 0, Image(4, 4)}},
                     size);
    GuestPtr<TextureEntry> single = Build(RecordPlan{}, pack, size);
    GuestPtr<TextureEntry> copy = NewEntry();
    CopyTextureEntry(copy, single);
    EXPECT_STREQ(copy->fileName, "wall");
    EXPECT_NE(copy->texture.Address(), single->texture.Address());
    EXPECT_EQ(copy->texture->resource, single->texture->resource);
    EXPECT_EQ(GuestPtr<TextureResource>(single->texture->resource)->refCount, 2u);
    EXPECT_EQ(static_cast<float>(copy->uvScale[0]), 2.0f);

    RecordPlan plan;
    plan.fileName = "anim.000";
    plan.animated = true;
    plan.first = 5, plan.last = 7, plan.current = 6;
    GuestPtr<TextureEntry> frames = Build(plan, pack, size);
    GuestPtr<TextureEntry> framesCopy = NewEntry();
    CopyTextureEntry(framesCopy, frames);
    ASSERT_NE(framesCopy->frames, 0u);
    EXPECT_EQ(Load32(framesCopy->frames - 16), 3u);
    EXPECT_EQ(framesCopy->firstFrame, 5);
    EXPECT_EQ(framesCopy->lastFrame, 7);
    EXPECT_EQ(Frame(framesCopy, 2)->frameNumber, 7);
    EXPECT_EQ(Frame(framesCopy, 2)->texture.resource, Frame(frames, 2)->texture.resource);
    EXPECT_EQ(framesCopy->texture.Address(), Frame(framesCopy, 1).Address());
    frames->currentFrame = 42;  // not among the frames: the copy keeps no texture
    GuestPtr<TextureEntry> noCurrent = NewEntry();
    CopyTextureEntry(noCurrent, frames);
    EXPECT_EQ(noCurrent->texture.Address(), 0u);

    // Releasing either keeps the other's uses.
    DestroyTextureEntry(framesCopy);
    EXPECT_EQ(framesCopy->frames, 0u);
    EXPECT_EQ(GuestPtr<TextureResource>(Frame(frames, 0)->texture.resource)->refCount, 2u);
    Store32(image::kTextureObjectClass + 4, GUEST_ADDRESS_OF(DeleteTextureFrames));
    DestroyTextureEntry(copy);  // slot 1 with 1: its deleting destructor
    EXPECT_EQ(copy->texture.Address(), 0u);
    EXPECT_EQ(GuestPtr<TextureResource>(single->texture->resource)->refCount, 1u);
    GuestPtr<TextureEntry> empty = NewEntry();
    DestroyTextureEntry(empty);  // neither frames nor texture: nothing
    for (auto e : {single, frames, noCurrent}) Release(e);
}

TEST_F(TextureEntryTest, LayerSetCopiesRePointIntoTheNewResource) {
    GuestPtr<TextureEntry> a = NewEntry(), b = NewEntry(), stray = NewEntry();
    Fill(kTextureList, {a.Address(), b.Address()});
    GuestPtr<TextureLayerSet> source(Alloc(sizeof(TextureLayerSet)));
    TextureLayerSetConstruct(source, resource_);
    std::strcpy(source->name, "set");
    source->layerCount = 4;
    source->entries[0] = b;
    source->entries[2] = a;
    source->entries[3] = stray;  // not in its resource's list
    source->modes[2] = 7;
    source->factors[1] = 0.5f;
    source->layersDiffer = 1;

    GuestPtr<ModelResource> other(platform::OperatorNew(sizeof(ModelResource)));
    ModelResourceConstruct(other);
    GuestPtr<TextureEntry> a2 = NewEntry(), b2 = NewEntry();
    const GuestAddress words = platform::OperatorNew(8);
    Store32(words, a2.Address()), Store32(words + 4, b2.Address());
    other->elementLists[kTextureList].items.begin = words;
    other->elementLists[kTextureList].items.end = words + 8;
    GuestPtr<TextureLayerSet> copy(Alloc(sizeof(TextureLayerSet)));
    TextureLayerSetConstruct(copy, other);
    CopyTextureLayerSet(copy, source);
    EXPECT_STREQ(copy->name, "set");
    EXPECT_EQ(copy->layerCount, 4u);
    EXPECT_EQ(copy->entries[0].Address(), b2.Address());
    EXPECT_EQ(copy->entries[1].Address(), 0u);
    EXPECT_EQ(copy->entries[2].Address(), a2.Address());
    EXPECT_EQ(copy->entries[3].Address(), 0u);
    EXPECT_EQ(copy->modes[2], 7);
    EXPECT_EQ(static_cast<float>(copy->factors[1]), 0.5f);
    EXPECT_EQ(copy->layersDiffer, 1);
    other->elementLists[kTextureList].items.end = words;
    ModelResourceDestruct(other);
    platform::OperatorDelete(other.Address());
    for (auto& x : entries_) platform::OperatorDelete(x);
}

}  // namespace
}  // namespace game::render::testing
