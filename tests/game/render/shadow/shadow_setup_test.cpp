#include "game/render/shadow/shadow_setup.h"

#include <stdexcept>

#include "../device/device_fixture.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

class ShadowSetupTest : public DeviceTest {
protected:
    GuestPtr<ShadowPointList> List() { return GuestPtr<ShadowPointList>(Alloc(16)); }
    GuestPtr<ShadowPoint> Point(float x, float y, float z) {
        GuestPtr<ShadowPoint> p(Alloc(16));
        p->x = x;
        p->y = y;
        p->z = z;
        return p;
    }
    static float X(GuestPtr<ShadowPointList> list, uint32_t i) { return list->first[i].x; }
};

TEST_F(ShadowSetupTest, AFreshRecord) {
    GuestPtr<ShadowMapSetup> s(platform::OperatorNew(sizeof(ShadowMapSetup)));
    ConstructShadowMapSetup(s);
    EXPECT_EQ(s->shadowMode, 1u);
    EXPECT_EQ(s->lightKind, 0u);
    EXPECT_EQ(s->lightIndex, 0);
    EXPECT_EQ(s->keepSavedPoints, 1);
    EXPECT_EQ(s->snapToTexels, 1);
    EXPECT_EQ(s->texelScale, LoadFloat(kShadowTexelScaleAddress));
    EXPECT_EQ(s->boxMin[1], LoadFloat(kShadowBoxMinYAddress));
    EXPECT_EQ(ShadowPointCount(GuestAddressOf(&s->points)), 0u);
    EXPECT_EQ(s->points.end.Address() - s->points.first.Address(), 128u * 16);
    EXPECT_EQ(ShadowPointCount(GuestAddressOf(&s->savedPoints)), 0u);
    EXPECT_EQ(s->savedPoints.end.Address() - s->savedPoints.first.Address(), 128u * 16);
    ASSERT_EQ(s->faces.last.Address() - s->faces.first.Address(), 6u * 16);
    for (uint32_t i = 0; i < 6; ++i) {
        GuestPtr<ShadowPointList> face = s->faces.first + i;
        EXPECT_EQ(face->first, face->last);
        EXPECT_EQ(face->end.Address() - face->first.Address(), 10u * 16);
    }
    uint32_t blocks = crt::GetHeapStats().blocksInUse;
    DestroyShadowMapSetup(s);
    EXPECT_EQ(blocks - crt::GetHeapStats().blocksInUse, 9u);
}

TEST_F(ShadowSetupTest, ReleaseResourcesDeletesEachObjectOnce) {
    constexpr GuestAddress kSlot = 0x82FF0010;
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t)> remove(kSlot);
    GuestAddress vtable = PlaceVtable({0, kSlot});
    GuestPtr<ShadowMapSetup> s(Alloc(sizeof(ShadowMapSetup)));
    EXPECT_EQ(ReleaseShadowMapResources(s), 1u);
    EXPECT_EQ(remove.callCount(), 0u);
    GuestAddress map = PlaceObject(vtable), jitter = PlaceObject(vtable);
    s->shadowMap = map;
    s->jitterTexture = jitter;
    EXPECT_EQ(ReleaseShadowMapResources(s), 1u);
    EXPECT_EQ(ReleaseShadowMapResources(s), 1u);
    ASSERT_EQ(remove.callCount(), 2u);
    EXPECT_EQ(remove.calls()[0], std::make_tuple(map, 1u));
    EXPECT_EQ(remove.calls()[1], std::make_tuple(jitter, 1u));
    EXPECT_EQ(s->shadowMap, 0u);
}

TEST_F(ShadowSetupTest, APointAppendedToItsOwnGrowingList) {
    GuestPtr<ShadowPointList> list = List();
    ShadowPointListAppend(list, Point(1, 2, 3));
    for (uint32_t i = 0; i < 40; ++i) {
        // Append the first point whenever the list is full: its storage moves under it.
        ShadowPointListAppend(list, list->first);
        EXPECT_EQ(X(list, ShadowPointCount(list) - 1), 1.0f);
        EXPECT_EQ(list->first[ShadowPointCount(list) - 1].z, 3.0f);
    }
    EXPECT_EQ(ShadowPointCount(list), 41u);
    ShadowPointListRelease(list);
    EXPECT_EQ(list->first.Address(), 0u);
}

TEST_F(ShadowSetupTest, InsertClearMoveAndLimits) {
    GuestPtr<ShadowPointList> list = List();
    for (float x : {1.0f, 4.0f}) ShadowPointListAppend(list, Point(x, 0, 0));
    GuestPtr<ShadowPoint> range(Alloc(32));
    range[0].x = 2.0f;
    range[1].x = 3.0f;
    ShadowPointListInsert(list, list->first + 1, range, range + 2);
    ASSERT_EQ(ShadowPointCount(list), 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(X(list, i), 1.0f + i);
    // A range of the list's own points.
    ShadowPointListInsert(list, list->first, list->first + 2, list->first + 4);
    ASSERT_EQ(ShadowPointCount(list), 6u);
    EXPECT_EQ(X(list, 0), 3.0f);
    EXPECT_EQ(X(list, 1), 4.0f);
    EXPECT_EQ(X(list, 5), 4.0f);

    GuestPtr<ShadowPointList> other = List();
    ShadowPointListMove(other, list);
    EXPECT_EQ(ShadowPointCount(other), 6u);
    EXPECT_EQ(list->first.Address(), 0u);
    ShadowPointListClear(other);
    EXPECT_EQ(ShadowPointCount(other), 0u);
    EXPECT_NE(other->first.Address(), 0u);
    EXPECT_THROW(ShadowPointListReserve(other, kShadowListMaxElements + 1), std::length_error);
}

}  // namespace
}  // namespace game::render::device_testing
