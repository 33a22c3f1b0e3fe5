// One frame of a 32-entry render set-up list: the walk (the view and
// projection matrices into the context and the device, two state blocks, two
// light points, 26 models prepared and their depth-sorted meshes keyed and
// sorted) and the list's draw (both ordered walks with each model's light set
// and draw operation, then the sorted meshes with their own light blocks),
// against the same work on host records with the same device writes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/frame_globals.h"
#include "game/render/instances/instance_draw.h"
#include "game/render/model/model_resource.h"
#include "game/render/model_instance.h"
#include "game/render/render_math_native.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/transform_state.h"
#include "game/render/frame/view_draw_pass.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace render_setup_bench {

// The listed models' two draw operations: nothing to draw.
void DrawNothing(guest::GuestAddress) {}
GUEST_ROUTINE(DrawNothing);

using namespace guest;
using namespace game::render;
using game::framework::Float4;
using game::framework::Matrix44;
namespace fn = game::framework::native;

constexpr GuestAddress kRecords = 0x20000000;
constexpr uint32_t kMinimumFrame = 0x70;
constexpr uint32_t kModels = 26, kTriangles = 4, kVertices = 6;
constexpr float kDirectionScale = 0.9f, kLocalDistance = 50.0f, kLocalRange = 200.0f;

GuestAddress New(uint32_t bytes) {
    const GuestAddress a = game::platform::OperatorNew(bytes);
    std::memset(HostPtr(a), 0, bytes);
    return a;
}

// The values both sides start from.
float VertexZ(uint32_t model, uint32_t v) { return 0.5f * static_cast<float>(v) - 0.37f * static_cast<float>(model); }
uint32_t Index(uint32_t t, uint32_t c) { return (t + 2 * c) % kVertices; }
void StateValues(uint32_t b, float out[48]) {
    for (uint32_t i = 0; i < 48; ++i) out[i] = 0.1f * static_cast<float>((i * 7 + b * 3) % 11) - 0.4f;
}
fn::Mat44 ViewMatrix() {
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    return fn::Mat44{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {-2.0f, -3.0f, -20.0f, 1}}};
}
fn::Mat44 ProjectionMatrix() {
    return fn::Mat44{{{1.2f, 0, 0, 0}, {0, 2.1f, 0, 0}, {0, 0, -1.01f, -1}, {0, 0, -2.0f, 0}}};
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<RenderDeviceWrapper> wrapper;
    GuestPtr<RenderSetupList> list;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(::game::image::kNormalizeGuardThreshold, 1.0e-6f);
        StoreFloat(kLightDirectionScaleAddress, kDirectionScale);
        StoreFloat(::game::image::kLocalLightDistance, kLocalDistance);
        StoreFloat(::game::image::kLocalLightRange, kLocalRange);
        Store32(kShaderParamStateWordAddress, New(sizeof(ShaderParamState)));
        Store32(kGraphicsRootWordAddress, kRecords);
        wrapper = GuestPtr<RenderDeviceWrapper>(kRecords + 0x1000);
        std::memset(HostPtr(wrapper.Address()), 0, sizeof(RenderDeviceWrapper));
        Store32(kRecords + 8, wrapper.Address());
        wrapper->shadowSetup = GuestPtr<ShadowMapSetup>(New(sizeof(ShadowMapSetup)));
        RenderGlobalsBlock()->device = wrapper.Address();
        g_modelInstanceImageData.triangleKeyFactor = 1.0f / 3.0f;
        g_viewDrawImageData.layerOffset = 0.25f;
        g_viewDrawImageData.fixedValue = 1.0f;
        const GuestPtr<game::render::LightEnvironment> env(New(sizeof(game::render::LightEnvironment)));
        for (auto& v : env->shadeColours) v = Float4{0.5f, 0.4f, 0.3f, 0.0f};
        Store32(game::render::kLightEnvironmentPointerAddress, env.Address());

        list = GuestPtr<RenderSetupList>(New(sizeof(RenderSetupList)));
        InitRenderSetupList(list, New(8 * kRenderSetupCapacity));
        const GuestPtr<Matrix44> view(New(sizeof(Matrix44))), projection(New(sizeof(Matrix44)));
        fn::Store(*view, ViewMatrix());
        fn::Store(*projection, ProjectionMatrix());
        AppendMatrixEntry(list, view.Address(), 0);
        AppendMatrixEntry(list, projection.Address(), 1);
        const GuestAddress modelClass = New(4 * 8);
        Store32(modelClass + 4 * kModelFirstDrawSlot, GUEST_ADDRESS_OF(DrawNothing));
        Store32(modelClass + 4 * kModelSecondDrawSlot, GUEST_ADDRESS_OF(DrawNothing));
        for (uint32_t k = 0; k < kModels; ++k) {
            if (k == 0 || k == 13) {
                const GuestAddress block = New(kRenderStateBlockSize);
                float values[48];
                StateValues(k, values);
                for (uint32_t i = 0; i < 48; ++i) StoreFloat(block + 4 * i, values[i]);
                RecordEntryType8(list, block);
                const GuestAddress point = New(16);
                StoreFloat(point, static_cast<float>(k));
                AppendPointEntry(list, point);
            }
            GuestPtr<ModelInstance> m(New(sizeof(ModelInstance)));
            m->model = GuestPtr<ModelResource>(New(sizeof(ModelResource)));
            Store32(m->model.Address(), modelClass);
            m->meshCount = 1;
            m->meshes = GuestPtr<InstanceMesh>(New(sizeof(InstanceMesh)));
            GuestPtr<VmpMeshRecord> record(New(sizeof(VmpMeshRecord)));
            record->flags = kMeshDepthSorted;
            record->indexCount = 3 * kTriangles;
            m->meshes->record = record.Address();
            m->meshes->sourceVertices = New(kPlainSourceVertexSize * kVertices);
            for (uint32_t v = 0; v < kVertices; ++v)
                StoreFloat(m->meshes->sourceVertices + kPlainSourceVertexSize * v + 8, VertexZ(k, v));
            m->meshes->indices = New(4 * 3 * kTriangles);
            for (uint32_t t = 0; t < kTriangles; ++t)
                for (uint32_t c = 0; c < 3; ++c) Store32(m->meshes->indices + 4 * (3 * t + c), Index(t, c));
            AppendDrawModelEntry(list, m.Address(), k % 5 == 0 ? 1 : 0, 0, 0);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_RenderSetupListFrame(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        RunRenderSetupList(w.list.Address(), 1.0f / 60.0f);
        DrawRenderSetupList(w.list);
        benchmark::DoNotOptimize(w.wrapper->transform.ambient[0]);
    }
}
BENCHMARK(BM_RenderSetupListFrame);

// ---- the same work on host records -----------------------------------------------------

struct HostLightBlock {
    fn::Vec4 keyDirection, slotDirection[4], keyColour, slotColour[4], ambient, tint;
};
static_assert(sizeof(HostLightBlock) == kRenderStateBlockSize);

struct HostMesh {
    uint32_t flags = 0, indexCount = 0;
    std::vector<fn::Vec4> vertices;
    std::vector<uint32_t> indices;
    const void* drawMesh = nullptr;  // the model's mesh: none here
};
struct HostModel {
    void (*draw[2])(const HostModel*) = {};
    std::vector<HostMesh> meshes;
};
struct HostEntry {
    uint8_t kind, p1, p3;
    const void* value;
};
struct HostContext {
    HostLightBlock state;
    fn::Mat44 view, projection;
    fn::Vec4 cameraPosition, cameraAxis;
    fn::Vec4* points[kEnvironmentPointCapacity];
    int32_t pointCount;
    float timeStep;
    uint32_t modelFlags;
};
struct HostLight {
    uint8_t enabled;
    fn::Vec4 direction, colour, position;
    float range, falloff, quadratic, linear;
};
struct HostDevice {
    fn::Mat44 slots[4];
    uint32_t changeWord;
    uint8_t identity[4], byteStates[64], dirChanged, localChanged, viewChanged, projectionChanged;
    HostLight dir[2], local[2];
    float ambient[3], auxiliary[3];
};
struct HostDeferred {
    const HostLightBlock* state;
    const HostMesh* mesh;
    float key;
};
struct HostFrame {
    std::vector<HostEntry> entries;
    HostContext context{};
    HostDevice device{};
    HostDeferred deferred[kDeferredMeshCapacity];
    int32_t deferredCount = 0;
    uint8_t auxiliaryPass = 0, lateStage = 0;
    fn::Vec4 shade{};
    float layerOffset = 0.25f, fixedValue = 1.0f;
};

void HostDrawNothing(const HostModel*) {}

constexpr uint32_t kViewStaleBit = 1, kFrustumStaleBit = 2, kFacingStaleBit = 4, kProjectionStaleBit = 8;

void HostSetMatrix(HostDevice& d, uint32_t slot, const fn::Mat44& m) {
    if (slot == 1) {
        d.viewChanged = 1;
        d.changeWord = (d.changeWord & ~kViewStaleBit) | kFrustumStaleBit | kFacingStaleBit;
    } else {
        d.projectionChanged = 1;
        d.changeWord &= ~kProjectionStaleBit;
    }
    d.slots[slot] = m;
    d.identity[slot] = 0;
}

float HostKeys(const HostMesh& m, float zw, float k) {
    if (!(m.flags & kMeshDepthSorted)) return 0.0f;
    float s = 0.0f;
    if (m.indexCount < 3) return s;
    for (uint32_t t = 0; t < m.indexCount / 3; ++t) {
        const float az = m.vertices[m.indices[3 * t]].z, bz = m.vertices[m.indices[3 * t + 1]].z;
        const float cz = m.vertices[m.indices[3 * t + 2]].z;
        s = std::fma(k, std::fma(zw, cz, std::fma(zw, bz, zw * az)), s);
    }
    return s;
}

void HostRun(HostFrame& f, float time) {
    HostContext& c = f.context;
    c.timeStep = time;
    c.pointCount = 0;
    f.auxiliaryPass = 0;
    f.deferredCount = 0;
    const HostLightBlock* state = nullptr;
    for (const HostEntry& e : f.entries) {
        switch (e.kind) {
            case 0: {
                uint32_t flags = e.p3;
                if (std::signbit(c.view.m[0][3])) flags |= kModelFlagBounce;
                c.modelFlags = flags;
                const HostModel& model = *static_cast<const HostModel*>(e.value);
                for (const HostMesh& mesh : model.meshes) {
                    if (f.deferredCount >= static_cast<int32_t>(kDeferredMeshCapacity)) break;
                    HostDeferred& r = f.deferred[f.deferredCount++];
                    r.state = state;
                    r.mesh = &mesh;
                    r.key = HostKeys(mesh, f.device.slots[1].m[2][2], 1.0f / 3.0f);
                }
                break;
            }
            case 1:
                f.auxiliaryPass = 1;
                break;
            case 3:
                if (e.p1 == 0) {
                    c.view = *static_cast<const fn::Mat44*>(e.value);
                    HostSetMatrix(f.device, 1, c.view);
                    const fn::Mat44 inverse = fn::InverseRigid(c.view);
                    c.cameraPosition = fn::Vec4{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f};
                    c.cameraAxis = fn::Vec4{inverse.m[2][0], inverse.m[2][1], inverse.m[2][2], 0.0f};
                } else if (e.p1 == 1) {
                    c.projection = *static_cast<const fn::Mat44*>(e.value);
                    HostSetMatrix(f.device, 2, c.projection);
                }
                break;
            case 8:
                state = static_cast<const HostLightBlock*>(e.value);
                c.state = *state;
                break;
            case 10:
                if (c.pointCount < static_cast<int32_t>(kEnvironmentPointCapacity)) {
                    fn::Vec4* p = const_cast<fn::Vec4*>(static_cast<const fn::Vec4*>(e.value));
                    c.points[c.pointCount++] = p;
                    p->w = 1.0f;
                }
                break;
            default:
                break;
        }
    }
    for (int32_t pass = 0; pass + 1 < f.deferredCount; ++pass)
        for (int32_t j = 0; j + 1 < f.deferredCount; ++j)
            if (f.deferred[j + 1].key > f.deferred[j].key) std::swap(f.deferred[j], f.deferred[j + 1]);
    f.device.byteStates[kStateShadows] = f.auxiliaryPass;
}

fn::Vec4 Scaled(float k, const fn::Vec4& v) { return fn::Vec4{k * v.x, k * v.y, k * v.z, 0.0f}; }

void HostApplyLightSet(HostDevice& d, const HostLightBlock& set) {
    for (uint32_t i = 0; i < 2; ++i) {
        d.dir[i].enabled = 1;
        d.dir[i].direction = native::NormalizeGuarded(Scaled(kDirectionScale, set.slotDirection[i]));
        d.dir[i].colour = set.slotColour[i];
        d.dirChanged = 1;
    }
    for (uint32_t k = 0; k < 2; ++k) {
        HostLight& l = d.local[k];
        l.enabled = 1;
        const fn::Vec4 dir = Scaled(kDirectionScale, set.slotDirection[2 + k]);
        l.direction = native::NormalizeGuarded(dir);
        l.position = Scaled(kLocalDistance, dir);
        l.range = kLocalRange;
        if (l.range != 0.0f) {
            l.quadratic = -l.falloff / (l.range * l.range);
            l.linear = -((1.0f - l.falloff) / l.range);
        }
        l.colour = set.slotColour[2 + k];
        d.localChanged = 1;
    }
    d.ambient[0] = set.ambient.x, d.ambient[1] = set.ambient.y, d.ambient[2] = set.ambient.z;
}

void HostAuxiliary(HostDevice& d, float x, float y, float z) {
    d.auxiliary[0] = x, d.auxiliary[1] = y, d.auxiliary[2] = z;
}

void HostDraw(HostFrame& f) {
    HostDevice& d = f.device;
    f.lateStage = 0;
    const fn::Vec4 layer{f.shade.x + f.layerOffset, f.shade.y + f.layerOffset, f.shade.z + f.layerOffset, 0.0f};
    for (uint32_t walk = 0; walk < 2; ++walk) {
        for (const HostEntry& e : f.entries) {
            if (e.kind == 0) {
                if (e.p3 & 1) continue;
                HostApplyLightSet(d, f.context.state);
                if (e.p1 == 1) HostAuxiliary(d, f.fixedValue, f.fixedValue, f.fixedValue);
                else HostAuxiliary(d, layer.x, layer.y, layer.z);
                const HostModel* model = static_cast<const HostModel*>(e.value);
                model->draw[walk](model);
            } else if (e.kind == 8) {
                f.context.state = *static_cast<const HostLightBlock*>(e.value);
            }
        }
    }
    f.lateStage = 1;
    HostAuxiliary(d, f.fixedValue, f.fixedValue, f.fixedValue);
    for (int32_t r = 0; r < f.deferredCount; ++r) {
        const HostDeferred& m = f.deferred[r];
        if (m.state) f.context.state = *m.state;
        HostApplyLightSet(d, f.context.state);
        benchmark::DoNotOptimize(m.mesh->drawMesh);
    }
}

void BM_HostRenderSetupListFrame(benchmark::State& state) {
    TheWorld();  // the normalisation's threshold is image data in guest memory
    std::vector<HostModel> models(kModels);
    std::vector<HostLightBlock> blocks(2);
    std::vector<fn::Vec4> points(2);
    const fn::Mat44 view = ViewMatrix(), projection = ProjectionMatrix();
    HostFrame f;
    f.shade = fn::Vec4{0.5f, 0.4f, 0.3f, 0.0f};
    f.entries.push_back({3, 0, 0, &view});
    f.entries.push_back({3, 1, 0, &projection});
    for (uint32_t k = 0; k < kModels; ++k) {
        if (k == 0 || k == 13) {
            HostLightBlock& b = blocks[k == 0 ? 0 : 1];
            float values[48];
            StateValues(k, values);
            std::memcpy(&b, values, sizeof b);
            f.entries.push_back({8, 0, 0, &b});
            fn::Vec4& p = points[k == 0 ? 0 : 1];
            p = fn::Vec4{static_cast<float>(k), 0, 0, 0};
            f.entries.push_back({10, 0, 0, &p});
        }
        HostModel& m = models[k];
        m.draw[0] = m.draw[1] = &HostDrawNothing;
        HostMesh mesh;
        mesh.flags = kMeshDepthSorted;
        mesh.indexCount = 3 * kTriangles;
        for (uint32_t v = 0; v < kVertices; ++v) mesh.vertices.push_back(fn::Vec4{0, 0, VertexZ(k, v), 0});
        for (uint32_t t = 0; t < kTriangles; ++t)
            for (uint32_t c = 0; c < 3; ++c) mesh.indices.push_back(Index(t, c));
        m.meshes.push_back(mesh);
        f.entries.push_back({0, static_cast<uint8_t>(k % 5 == 0 ? 1 : 0), 0, &m});
    }
    for (auto _ : state) {
        HostRun(f, 1.0f / 60.0f);
        HostDraw(f);
        benchmark::DoNotOptimize(f.device.ambient[0]);
    }
}
BENCHMARK(BM_HostRenderSetupListFrame);

ZUK_BENCH_RATIO(BM_RenderSetupListFrame, BM_HostRenderSetupListFrame, 3.0);

}  // namespace render_setup_bench
