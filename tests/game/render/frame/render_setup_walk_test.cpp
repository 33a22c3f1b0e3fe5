// The render set-up list's walk: matrices, state blocks and points into the
// context, models prepared and their meshes collected and sorted, render
// state 11 and the shadow map's preparation with the device state restored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/render/instances/instance_skin.h"
#include "game/render/lights/light_records.h"
#include "game/render/instances/environment_model.h"
#include "game/render/frame_globals.h"
#include "game/render/model_instance.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/shadow/shadow_matrices.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/transform_state.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

namespace game::render::device_testing {
namespace {

using framework::Float4;
using framework::Matrix44;

class RenderSetupWalkTest : public DeviceTest {
protected:
    RenderSetupWalkTest() : prepare_(&PrepareEnvironmentModel), keys_(&PrepareSortedPart) {
        RenderGlobalsBlock()->device = w().Address();
        list_ = GuestPtr<RenderSetupList>(Alloc(sizeof(RenderSetupList)));
        InitRenderSetupList(list_, Alloc(8 * kRenderSetupCapacity));
        keys_.Invokes([this](GuestPtr<InstanceMesh>) { return nextKeys_.empty() ? 0.0f : Take(); });
        Activate();
    }
    float Take() {
        const float k = nextKeys_.front();
        nextKeys_.erase(nextKeys_.begin());
        return k;
    }
    GuestPtr<ModelInstance> Model(uint32_t meshes) {
        GuestPtr<ModelInstance> m(Alloc(sizeof(ModelInstance)));
        m->meshCount = meshes;
        if (meshes) m->meshes = GuestPtr<InstanceMesh>(Alloc(sizeof(InstanceMesh) * meshes));
        return m;
    }
    void Run() { RunRenderSetupList(list_.Address(), 0.5f); }

    guest::testing::FakeRoutine<decltype(PrepareEnvironmentModel)> prepare_;
    guest::testing::FakeRoutine<decltype(PrepareSortedPart)> keys_;
    std::vector<float> nextKeys_;
    GuestPtr<RenderSetupList> list_;
};

TEST_F(RenderSetupWalkTest, AnEmptyListTurnsState11OffAndCollectsNothing) {
    DeferredMeshes()->count = 5;
    w()->byteStates[kStateShadows] = 1;
    Run();
    EXPECT_EQ(DeferredMeshes()->count, 0);
    EXPECT_EQ(w()->byteStates[kStateShadows], 0);
    EXPECT_EQ(list_->context.timeStep, 0.5f);
    EXPECT_EQ(prepare_.callCount(), 0u);
}

TEST_F(RenderSetupWalkTest, ModelsArePreparedAndTheirMeshesSortedByDescendingKey) {
    GuestPtr<ModelInstance> a = Model(3), empty = Model(0), b = Model(1);
    const GuestAddress block = Alloc(kRenderStateBlockSize);
    Store32(block + 4, 0xABCD);
    AppendDrawModelEntry(list_, a.Address(), 0, 0, 5);
    RecordEntryType8(list_, block);
    AppendDrawModelEntry(list_, empty.Address(), 0, 0, 0);
    AppendDrawModelEntry(list_, b.Address(), 0, 0, 0);
    nextKeys_ = {1.0f, 3.0f, 2.0f, 2.0f};
    Run();
    ASSERT_EQ(prepare_.callCount(), 3u);
    EXPECT_EQ(std::get<1>(prepare_.calls()[0]).Address(), list_.Address() + 20);
    GuestPtr<DeferredMeshList> d = DeferredMeshes();
    ASSERT_EQ(d->count, 4);
    const float keys[] = {3.0f, 2.0f, 2.0f, 1.0f};
    const GuestAddress meshes[] = {a->meshes.Address() + 24, a->meshes.Address() + 48, b->meshes.Address(),
                                   a->meshes.Address()};
    const GuestAddress states[] = {0, 0, block, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<float>(d->records[i].key), keys[i]) << i;
        EXPECT_EQ(static_cast<GuestAddress>(d->records[i].mesh), meshes[i]) << i;  // equal keys keep their order
        EXPECT_EQ(static_cast<GuestAddress>(d->records[i].stateRecord), states[i]) << i;
    }
    EXPECT_EQ(Load32(list_.Address() + 20 + 4), 0xABCDu);
}

TEST_F(RenderSetupWalkTest, OnlySixteenPointsAreKept) {
    std::vector<GuestAddress> points;
    for (int i = 0; i < 17; ++i) {
        points.push_back(Alloc(16));
        AppendPointEntry(list_, points.back());
    }
    Run();
    EXPECT_EQ(list_->context.pointCount, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(LoadFloat(points[i] + 12), 1.0f);
    EXPECT_EQ(LoadFloat(points[16] + 12), 0.0f);
}

TEST_F(RenderSetupWalkTest, TheViewMatrixGivesTheCameraAndItsSignBitTheBounceFlag) {
    GuestPtr<Matrix44> view(Alloc(sizeof(Matrix44)));
    for (int i = 0; i < 4; ++i) view->m[i][i] = 1.0f;
    view->m[3][0] = -2.0f, view->m[3][1] = -3.0f, view->m[3][2] = -4.0f;
    view->m[0][3] = -0.0f;
    GuestPtr<ModelInstance> m = Model(0);
    uint32_t flags = 0;
    prepare_.Invokes([&](GuestPtr<ModelInstance>, GuestPtr<EnvironmentContext> c) { flags = c->modelFlags; });
    AppendMatrixEntry(list_, view.Address(), 0);
    AppendDrawModelEntry(list_, m.Address(), 0, 0, 0x13);
    Run();
    EXPECT_EQ(flags, 0x80000013u);
    const Float4& eye = list_->context.cameraPosition;
    EXPECT_EQ(static_cast<float>(eye.x), 2.0f);
    EXPECT_EQ(static_cast<float>(eye.z), 4.0f);
    EXPECT_EQ(static_cast<float>(eye.w), 1.0f);
    EXPECT_EQ(static_cast<float>(list_->context.cameraAxis.z), 1.0f);
    view->m[0][3] = 0.0f;
    Run();
    EXPECT_EQ(flags, 0x13u);
}

TEST_F(RenderSetupWalkTest, MoreThan128MeshesAreDroppedAndLoggedOnce) {
    guest::testing::LogCapture log("render");
    GuestPtr<ModelInstance> m = Model(100);
    AppendDrawModelEntry(list_, m.Address(), 0, 0, 0);
    AppendDrawModelEntry(list_, m.Address(), 0, 0, 0);
    const GuestAddress after = kDeferredMeshListAddress + sizeof(DeferredMeshList);
    Store32(after, 0x5EED5EED);
    Run();
    EXPECT_EQ(DeferredMeshes()->count, 128);
    EXPECT_EQ(Load32(after), 0x5EED5EEDu);
    size_t lines = 0;
    for (const auto& l : log.CategoryLines()) lines += l.text.find("more than 128 meshes") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(RenderSetupWalkTest, Kind11CallsSlot18WithTheFloat) {
    const GuestAddress table = Alloc(4 * 19);
    Store32(table + 4 * kRenderSetupKind11Slot, 0x30000500);
    list_->classTable = table;
    guest::testing::FakeRoutine<void(GuestAddress, float)> slot18(0x30000500);
    RecordFloatEntry11(list_, 0.75f);
    Run();
    ASSERT_EQ(slot18.callCount(), 1u);
    EXPECT_EQ(std::get<1>(slot18.calls()[0]), 0.75f);
}

TEST_F(RenderSetupWalkTest, AKind1EntryPreparesTheShadowMapAndRestoresTheDevice) {
    GuestPtr<ViewRecord> view(Alloc(sizeof(ViewRecord)));
    Store32(kCurrentViewAddress, view.Address());
    GuestPtr<render::LightEnvironment> env(Alloc(sizeof(render::LightEnvironment)));
    Store32(render::kLightEnvironmentPointerAddress, env.Address());
    for (auto& v : env->mainDirections) v = Float4{0.0f, 2.0f, 0.0f, 0.0f};
    for (auto& v : env->shadeColours) v = Float4{1.0f, 2.0f, 3.0f, 0.0f};
    g_renderSetupImageData.shadeOffset = 0.5f;
    g_renderSetupImageData.parameter[0] = 7.0f, g_renderSetupImageData.parameter[3] = 9.0f;
    GuestPtr<ShadowMapSetup> setup(Alloc(sizeof(ShadowMapSetup)));
    w()->shadowSetup = setup;
    // The matrices are computed with the pass's light in place: the layer's
    // direction, normalised, in directional light 0.
    guest::testing::FakeRoutine compute(&ComputeShadowMatrices);
    float lightSeen[3] = {};
    compute.Invokes([&](GuestPtr<ShadowMapSetup>) {
        const GuestAddress body = GetSlotRecordBody(w(), 0);
        for (int i = 0; i < 3; ++i) lightSeen[i] = LoadFloat(body + 4 * static_cast<uint32_t>(i));
    });
    GuestPtr<Matrix44> viewMatrix(Alloc(sizeof(Matrix44)));
    for (int i = 0; i < 4; ++i) viewMatrix->m[i][i] = 2.0f;
    SetTransformMatrix(w(), 1, viewMatrix);
    std::vector<uint8_t> slot1(64), slot2(64), light(12);
    std::memcpy(slot1.data(), HostPtr(GetTransformMatrix(w(), 1).Address()), 64);
    std::memcpy(slot2.data(), HostPtr(GetTransformMatrix(w(), 2).Address()), 64);
    std::memcpy(light.data(), HostPtr(GetSlotRecordBody(w(), 0)), 12);
    AppendKind7Entry(list_, 0);
    AppendAuxiliaryModelEntry(list_, 0, 0, 0, 0);
    Run();
    EXPECT_EQ(list_->auxiliaryPass, 1);
    EXPECT_EQ(w()->byteStates[kStateShadows], 1);
    ASSERT_EQ(compute.callCount(), 1u);
    EXPECT_EQ(std::get<0>(compute.calls()[0]).Address(), setup.Address());
    EXPECT_EQ(lightSeen[0], 0.0f);
    EXPECT_EQ(lightSeen[1], 1.0f);
    EXPECT_EQ(lightSeen[2], 0.0f);
    EXPECT_EQ(static_cast<float>(setup->float010[2]), 3.5f);
    EXPECT_EQ(static_cast<float>(setup->boxMin[2]), 7.0f);
    EXPECT_EQ(static_cast<float>(setup->boxMax[1]), 9.0f);
    EXPECT_EQ(static_cast<float>(env->mainDirections[1].y), 1.0f);  // normalised in place
    EXPECT_EQ(std::memcmp(slot1.data(), HostPtr(GetTransformMatrix(w(), 1).Address()), 64), 0);
    EXPECT_EQ(std::memcmp(slot2.data(), HostPtr(GetTransformMatrix(w(), 2).Address()), 64), 0);
    EXPECT_EQ(std::memcmp(light.data(), HostPtr(GetSlotRecordBody(w(), 0)), 12), 0);
    g_renderSetupImageData = {};
}

}  // namespace
}  // namespace game::render::device_testing
