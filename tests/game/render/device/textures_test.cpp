// Texture objects, resources, the manager's list and the deferred release
// of texture headers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "standins/graphics/d3d.h"
#include "standins/graphics/xmem_alloc.h"
#include "texture_fixture.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/model/model_resource.h"
#include "support/fake_routine.h"
#include "support/guest_snapshot.h"

namespace game::render {
namespace {

using device_testing::FilterWord;
using device_testing::MipFilterWord;
using device_testing::TextureTest;

std::vector<d3d::Call> SamplerCalls() {
    std::vector<d3d::Call> out;
    for (const d3d::Call& c : d3d::Log())
        if (std::string_view(c.name).starts_with("D3DSetSampler")) out.push_back(c);
    return out;
}

size_t Frees() {
    size_t n = 0;
    for (const auto& e : xmem::AllocLog()) n += e.free ? 1 : 0;
    return n;
}

TEST_F(TextureTest, ConstructWritesTheDefaultsAndLeavesTheRest) {
    GuestAddress object = Alloc(kTextureObjectSize);
    std::memset(HostPtr(object), 0xCD, kTextureObjectSize);
    EXPECT_EQ(TextureConstruct(object), object);
    GuestPtr<TextureObject> o(object);
    EXPECT_EQ(o->classWord, image::kTextureObjectClass);
    EXPECT_EQ(o->bound, 0);
    EXPECT_EQ(o->sampler, 0u);
    EXPECT_EQ(o->resource, 0u);
    for (auto& m : o->addressMode) EXPECT_EQ(m, 0u);
    EXPECT_EQ(o->maxAnisotropy, 1);
    EXPECT_EQ(o->minFilter, 2u);
    EXPECT_EQ(o->magFilter, 2u);
    EXPECT_EQ(o->pair68[0], 1.0f);
    EXPECT_EQ(o->pair68[1], 1.0f);
    EXPECT_EQ(o->pair70[0], 0.0f);
    EXPECT_EQ(o->pair70[1], 0.0f);
    EXPECT_EQ(o->valid, 0);
    for (auto& c : o->borderColour) EXPECT_EQ(c, 0.0f);
    // Bytes the constructor does not write keep what was there.
    for (uint32_t at : {4u, 15u, 20u, 32u, 36u, 48u, 64u, 89u, 100u, 124u})
        EXPECT_EQ(Load8(object + at), 0xCD) << "+" << at;
}

TEST_F(TextureTest, ManagerStartsWithEveryNodeFreeAndNothingPending) {
    EXPECT_EQ(mgr()->classWord, kTextureResourceManagerClassAddress);
    EXPECT_EQ(FreeCount(), kHeaderReleaseNodeCount);
    EXPECT_EQ(PendingCount(), 0u);
    EXPECT_EQ(mgr()->resources.count, 0u);
    EXPECT_EQ(mgr()->noSharing, 0);
    // A second call keeps the one manager.
    EXPECT_EQ(GetTextureResourceManager(), 1u);
    EXPECT_EQ(Load32(kTextureResourceManagerWordAddress), manager());
}

struct BindCase {
    const char* what;
    uint32_t levelField;
    float border[4];
    bool mipFilterSet;
    uint32_t borderField;
};

class BindTextureCases : public TextureTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindTextureCases, AppliesTheSamplerSettings) {
    const BindCase& c = GetParam();
    GuestAddress object = NewObject();
    auto r = NewResource("stone");
    r->levelField = c.levelField;
    Hold(object, r);
    GuestPtr<TextureObject> o(object);
    o->addressMode[0] = 1;
    o->addressMode[1] = 2;
    o->addressMode[2] = 3;
    o->minFilter = 4;
    o->magFilter = 5;
    o->maxAnisotropy = 7;
    for (int i = 0; i < 4; ++i) o->borderColour[i] = c.border[i];
    d3d::ClearLog();

    CallVirtual<void>(object, kTextureSlotBind, 3u);

    EXPECT_EQ(o->sampler, 3u);
    EXPECT_EQ(o->bound, 1);
    EXPECT_EQ(o->appliedAddress[0], 1u);
    EXPECT_EQ(o->appliedAddress[2], 3u);
    EXPECT_EQ(o->appliedMinFilter, 4u);
    EXPECT_EQ(o->appliedMagFilter, 5u);
    EXPECT_EQ(o->appliedAnisotropy, 7);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o->appliedBorder[i], c.border[i]);
    const d3d::Mirrors& s = d3d::State();
    EXPECT_EQ(s.minFilter[3], FilterWord(4));
    EXPECT_EQ(s.magFilter[3], FilterWord(5));
    EXPECT_EQ(s.maxAnisotropy[3], 7u);
    GuestAddress fetch = d3d::Device() + d3d::kFetchConstantsOffset + 3 * d3d::kFetchConstantSize;
    EXPECT_EQ(Load32(fetch + 0), 1u);
    EXPECT_EQ(Load32(fetch + 4), 2u);
    EXPECT_EQ(Load32(fetch + 8), 3u);
    EXPECT_EQ(d3d::CallsNamed("D3DSetSamplerMipFilter").size(), c.mipFilterSet ? 1u : 0u);
    if (c.mipFilterSet) {
        EXPECT_EQ(Load32(fetch + 12), MipFilterWord(4) & 3u);
    }
    ASSERT_EQ(d3d::CallsNamed("D3DSetSamplerBorder").size(), 1u);
    EXPECT_EQ(Load32(fetch + 16), c.borderField);
}

INSTANTIATE_TEST_SUITE_P(Cases, BindTextureCases,
                         ::testing::Values(BindCase{"no levels, no border", 0, {0, 0, 0, 0}, false, 0},
                                           BindCase{"levels, red border", 1, {1, 0, 0, 0}, true, 1},
                                           BindCase{"levels, alpha only", 3, {0, 0, 0, 0.5f}, true, 1},
                                           BindCase{"below one step", 1, {0.001f, 0.002f, 0.003f, 0.001f}, true, 0},
                                           BindCase{"negative level field", 0xFFFFFFFF, {0, 0, 1, 0}, false, 1}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(TextureTest, BindOfAnObjectWithoutUsableResourceDoesNothing) {
    GuestAddress noResource = NewObject();
    Object(noResource)->valid = 1;
    GuestAddress invalid = NewObject();
    Object(invalid)->resource = NewResource("a").Address();
    d3d::ClearLog();
    BindTexture(noResource, 1);
    BindTexture(invalid, 2);
    EXPECT_TRUE(SamplerCalls().empty());
    EXPECT_EQ(Object(noResource)->bound, 0);
    EXPECT_EQ(Object(invalid)->bound, 0);
}

TEST_F(TextureTest, AccessorsAnswerTheirNeutralValuesWithoutUsableResource) {
    auto r = NewResource("wall", 320, 200);
    r->kind = 3;
    r->formatCode = 7;
    r->levelField = 5;
    struct Case {
        bool valid, hasResource;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        GuestAddress object = NewObject();
        Object(object)->valid = c.valid ? 1 : 0;
        Object(object)->resource = c.hasResource ? r.Address() : 0u;
        bool usable = c.valid && c.hasResource;
        SCOPED_TRACE(::testing::Message() << "valid " << c.valid << " resource " << c.hasResource);
        EXPECT_EQ(GetTextureWidth(object), usable ? 320 : 0);
        EXPECT_EQ(GetTextureHeight(object), usable ? 200 : 0);
        EXPECT_EQ(GetTextureLevelField(object), usable ? 5u : 0u);
        EXPECT_EQ(GetTextureKind(object), usable ? 3u : 1u);
        EXPECT_EQ(GetTextureFormatCode(object), usable ? 7u : 0u);
        SetTextureLevelField(object, 9);
        SetTextureResourceFlag(object, 1);
        EXPECT_EQ(r->levelField, usable ? 9u : 5u);
        EXPECT_EQ(r->flag, usable ? 1 : 0);
        r->levelField = 5;
    }
    EXPECT_EQ(GetTextureResourceWidth(r), 320);
    EXPECT_EQ(GetTextureResourceHeight(r), 200);
}

TEST_F(TextureTest, AssignCopiesTheNamedFieldsOnly) {
    GuestAddress source = Alloc(kTextureObjectSize), destination = Alloc(kTextureObjectSize);
    for (uint32_t i = 0; i < kTextureObjectSize; ++i) {
        Store8(source + i, static_cast<uint8_t>(i + 1));
        Store8(destination + i, 0xEE);
    }
    AssignTextureObjectFields(destination, source);
    auto copied = [](uint32_t at) {
        for (uint32_t b : {16u, 32u, 64u, 88u, 89u, 120u})
            if (at == b) return true;
        return (at >= 20 && at < 32) || (at >= 36 && at < 44) || (at >= 48 && at < 64) || (at >= 68 && at < 88) ||
               (at >= 92 && at < 104) || (at >= 104 && at < 120) || (at >= 128 && at < 144);
    };
    for (uint32_t i = 0; i < kTextureObjectSize; ++i)
        EXPECT_EQ(Load8(destination + i), copied(i) ? static_cast<uint8_t>(i + 1) : 0xEE) << "+" << i;
}

TEST_F(TextureTest, ReferencesAcrossCopyAndDestroy) {
    auto a = NewResource("first"), b = NewResource("second");
    GuestAddress holderA = NewObject(), holderB = NewObject(), copy = NewObject();
    Hold(holderA, a);
    Hold(holderB, b);
    Hold(copy, a);
    ASSERT_EQ(a->refCount, 2u);

    // The copy gives back its reference on `a` (slot 3) and shares `b`.
    CopyTextureObject(copy, holderB);
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(b->refCount, 2u);
    EXPECT_EQ(Object(copy)->resource, b.Address());
    EXPECT_EQ(Object(copy)->valid, 1);

    TextureDestructBase(holderB);
    EXPECT_EQ(b->refCount, 1u);
    EXPECT_EQ(IsTextureResourceRegistered(manager(), b), 1u);
    EXPECT_EQ(Object(holderB)->resource, 0u);
    EXPECT_EQ(Object(holderB)->valid, 0);

    // The last reference destroys the resource: memory freed at once, the
    // header waiting for the next flush, the resource out of the list.
    GuestAddress header = b->header;
    size_t freesBefore = Frees();
    TextureDestructBase(copy);
    EXPECT_EQ(mgr()->resources.count, 1u);
    EXPECT_EQ(FindTextureResource(manager(), Key("second")), 0u);
    EXPECT_EQ(Frees(), freesBefore + 1);
    EXPECT_EQ(xmem::BadFrees(), 0u);
    ASSERT_EQ(PendingCount(), 1u);
    EXPECT_EQ(mgr()->nodes[0].header, header);
    FlushHeaderReleases(manager());
    EXPECT_EQ(PendingCount(), 0u);
    EXPECT_EQ(FreeCount(), kHeaderReleaseNodeCount);
}

TEST_F(TextureTest, DestroyLeavesAnUnregisteredResourceReferenced) {
    auto r = NewResource("loose", 16, 8, false);
    GuestAddress object = NewObject();
    Hold(object, r);
    Object(object)->bound = 1;
    TextureDestructBase(object);
    EXPECT_EQ(Object(object)->resource, r.Address());
    EXPECT_EQ(r->refCount, 1u);
    EXPECT_EQ(Object(object)->valid, 0);
    EXPECT_EQ(Object(object)->bound, 0);
    EXPECT_EQ(PendingCount(), 0u);
}

TEST_F(TextureTest, FindRegisterAndMembership) {
    auto a = NewResource("grass"), b = NewResource("sand");
    auto loose = NewResource("grass", 4, 4, false);
    EXPECT_EQ(FindTextureResource(manager(), Key("grass")), a.Address());
    EXPECT_EQ(FindTextureResource(manager(), Key("sand")), b.Address());
    EXPECT_EQ(FindTextureResource(manager(), Key("gras")), 0u);
    EXPECT_EQ(IsTextureResourceRegistered(manager(), loose), 0u);
    EXPECT_EQ(mgr()->resources.count, 2u);
    EXPECT_EQ(mgr()->resources.last, b.Address());
    // The lock is left as often as it was entered.
    EXPECT_EQ(mgr()->lock.depth, 0u);
}

TEST_F(TextureTest, HeaderStaysPendingWhileTheDeviceHoldsIt) {
    auto r = NewResource("held");
    GuestAddress object = NewObject();
    Hold(object, r);
    GuestAddress header = r->header;
    d3d::D3DSetTexture(d3d::Device(), 0, header);
    TextureDestructBase(object);
    FlushHeaderReleases(manager());
    EXPECT_EQ(PendingCount(), 1u);
    d3d::D3DSetTexture(d3d::Device(), 0, 0);
    FlushHeaderReleases(manager());
    EXPECT_EQ(PendingCount(), 0u);
    EXPECT_EQ(FreeCount(), kHeaderReleaseNodeCount);
}

TEST_F(TextureTest, FlushKeepsHeldHeadersAndFreesTheOthersInAnyPosition) {
    std::vector<GuestAddress> headers;
    for (int i = 0; i < 5; ++i) {
        headers.push_back(platform::OperatorNew(d3d::kTextureHeaderSize));
        QueueHeaderRelease(manager(), headers.back());
    }
    d3d::D3DSetTexture(d3d::Device(), 0, headers[0]);
    d3d::D3DSetTexture(d3d::Device(), 1, headers[2]);
    d3d::D3DSetTexture(d3d::Device(), 2, headers[4]);
    FlushHeaderReleases(manager());
    ASSERT_EQ(PendingCount(), 3u);
    std::vector<GuestAddress> left;
    GuestAddress sentinel = manager() + offsetof(TextureResourceManager, sentinel);
    for (GuestAddress at = mgr()->pendingHead; at != sentinel; at = Load32(at + 8)) left.push_back(Load32(at));
    EXPECT_EQ(left, (std::vector<GuestAddress>{headers[0], headers[2], headers[4]}));
    EXPECT_EQ(Load32(mgr()->sentinel.previous), headers[4]);
    EXPECT_EQ(FreeCount(), kHeaderReleaseNodeCount - 3);
}

// The console takes the sentinel as the 1,001st node; here the queue first
// frees what the device let go, and keeps a header rather than freeing it
// while the device holds it.
TEST_F(TextureTest, AThousandAndFirstReleaseNeverTakesTheSentinel) {
    GuestAddress held = platform::OperatorNew(d3d::kTextureHeaderSize);
    d3d::D3DSetTexture(d3d::Device(), 0, held);
    for (uint32_t i = 0; i < kHeaderReleaseNodeCount; ++i) QueueHeaderRelease(manager(), held);
    EXPECT_EQ(FreeCount(), 0u);
    GuestAddress another = platform::OperatorNew(d3d::kTextureHeaderSize);
    d3d::D3DSetTexture(d3d::Device(), 1, another);
    QueueHeaderRelease(manager(), another);
    EXPECT_EQ(PendingCount(), kHeaderReleaseNodeCount);
    EXPECT_EQ(FreeCount(), 0u);
    EXPECT_EQ(mgr()->sentinel.header, 0u);
    GuestAddress sentinel = manager() + offsetof(TextureResourceManager, sentinel);
    EXPECT_EQ(mgr()->sentinel.next, sentinel);
}

TEST_F(TextureTest, AFullPoolMakesRoomFromHeadersTheDeviceLetGo) {
    for (uint32_t i = 0; i < kHeaderReleaseNodeCount; ++i)
        QueueHeaderRelease(manager(), platform::OperatorNew(d3d::kTextureHeaderSize));
    GuestAddress next = platform::OperatorNew(d3d::kTextureHeaderSize);
    QueueHeaderRelease(manager(), next);
    EXPECT_EQ(PendingCount(), 1u);
    EXPECT_EQ(Load32(mgr()->pendingHead), next);
    EXPECT_EQ(FreeCount(), kHeaderReleaseNodeCount - 1);
}

// The texture class's two operations that do nothing observable, reached by
// address: the touch (with or without a resource) and the empty hook.
TEST_F(TextureTest, TheTouchAndTheEmptyHookChangeNothing) {
    const GuestAddress object = Alloc(0x100);
    for (uint32_t i = 4; i < 0x100; ++i) Store8(object + i, static_cast<uint8_t>(i * 3));
    d3d::ClearLog();
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (GuestAddress routine : {GUEST_ADDRESS_OF(TouchTexture), GUEST_ADDRESS_OF(EmptyTextureHook)}) {
        CallGuest<void>(routine, object);
        EXPECT_EQ(before.Changes(), "") << routine;
    }
    EXPECT_TRUE(d3d::Log().empty());
}

// The list node's slot 0: unlinked from the list that holds it, freed only
// when bit 0 of the flags asks for it; a node in no list is only freed.
TEST_F(TextureTest, TheListNodesDeletingDestructor) {
    guest::testing::FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        GuestPtr<NodeList> list(Alloc(sizeof(NodeList)));
        GuestPtr<ListMember> a(Alloc(sizeof(ListMember))), b(Alloc(sizeof(ListMember))), c(Alloc(sizeof(ListMember)));
        for (GuestPtr<ListMember> n : {a, b, c}) ListAppendNode(list, n);
        ASSERT_EQ(list->count, 3u);
        const size_t freed = free.callCount();
        EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(ListNodeDelete), b, flags), b.Address());
        EXPECT_EQ(list->count, 2u);
        EXPECT_EQ(list->first, a.Address());
        EXPECT_EQ(list->last, c.Address());
        EXPECT_EQ(a->next, c.Address());
        EXPECT_EQ(c->previous, a.Address());
        EXPECT_EQ(b->owningList, 0u);
        ASSERT_EQ(free.callCount() - freed, flags);
        if (flags) EXPECT_EQ(std::get<0>(free.calls().back()), b.Address());
    }
    GuestPtr<ListMember> loose(Alloc(sizeof(ListMember)));
    const size_t freed = free.callCount();
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(ListNodeDelete), loose, 1u), loose.Address());
    EXPECT_EQ(free.callCount(), freed + 1);
}

TEST_F(TextureTest, FormatWordsMapToCodes) {
    struct Case {
        uint32_t word, code;
    };
    for (Case c :
         {Case{0x18280186, 3}, Case{0x1A200152, 6}, Case{0x1A200153, 7}, Case{0x1A200154, 8}, Case{0x1A22AB5D, 10},
          Case{0x1A22ABA6, 12}, Case{0x18280143, 13}, Case{0x28280144, 14}, Case{0x1828014F, 15}, Case{0x1A20017C, 19},
          Case{0x1A200171, 20}, Case{0x1A220197, 5}, Case{0x00000000, 3}, Case{0x18280187, 3}, Case{0xFFFFFFFF, 3}})
        EXPECT_EQ(MapTextureFormat(c.word), c.code) << std::hex << c.word;
}

}  // namespace
}  // namespace game::render
