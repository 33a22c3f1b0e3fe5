// One view pass of the camera with eight weighted children (both evaluation
// passes: blend into the accumulator, view matrix, publish) against the
// quaternion calls the blending needs and nothing else: per child and pass,
// two Euler-to-quaternion conversions, one slerp and one quaternion-to-matrix
// conversion for the current angles and the same for the targets.
#include "bench/ratio.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_node.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace camera_bench {
using namespace guest;
using namespace game::camera;
using game::framework::Matrix44;
using game::framework::Quaternion;

constexpr GuestAddress kArea = 0x20000000;
constexpr uint32_t kChildren = 8;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    BlendSetPtr set{kArea + 0x1000};
    GuestPtr<Matrix44> first{kArea + 0x2000};
    GuestPtr<Matrix44> second{kArea + 0x2040};
    GuestPtr<Quaternion> quats{kArea + 0x2100};
    GuestPtr<Matrix44> scratch{kArea + 0x2200};

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        StoreFloat(game::framework::kWrapLowerBoundAddress, -0.5f);
        GuestAddress table = CameraNodeClassTable();
        Store32(set.Address() + sizeof(CameraBlendSet), table);  // the accumulator
        for (uint32_t i = 0; i < kChildren; ++i) {
            NodePtr child(kArea + 0x4000 + 0x200 * i);
            child->vtable = table;
            InitCameraNode(child);
            child->pitch = 0.01f * static_cast<float>(i);
            child->yaw = 0.1f * static_cast<float>(i);
            child->roll = 0.002f * static_cast<float>(i);
            child->targetYaw = 0.05f * static_cast<float>(i);
            child->position.x = static_cast<float>(i);
            child->weight = 1.0f / kChildren;
            BlendSetSetChild(set, static_cast<int32_t>(i), child);
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_ViewPassEightChildren(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        EvaluateViewCamera(world.set, world.first);
        EvaluateViewCameraSecondary(world.set, world.second);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewPassEightChildren);

void BM_QuaternionCallsOfThePass(benchmark::State& state) {
    World& world = GetWorld();
    GuestPtr<Quaternion> qa = world.quats, qb = world.quats + 1, q = world.quats + 2;
    for (auto _ : state) {
        for (uint32_t pass = 0; pass < 2; ++pass) {
            for (uint32_t i = 0; i < kChildren * 2; ++i) {
                const float a = 0.01f * static_cast<float>(i);
                game::framework::QuatFromEulerXYZ(qa, a, 0.2f, 0.0f);
                game::framework::QuatFromEulerXYZ(qb, 0.0f, a, 0.01f);
                game::framework::QuatSlerp(q, qa, qb, 0.5f);
                game::framework::QuatToMat44(world.scratch, q);
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuaternionCallsOfThePass);

ZUK_BENCH_RATIO(BM_ViewPassEightChildren, BM_QuaternionCallsOfThePass, 3.0);

}  // namespace camera_bench
