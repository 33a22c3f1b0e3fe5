// The spawned objects against plain host code of the same work: a factory
// call (three task nodes spawned under a pool root, two blocks taken from the
// block pool, the particle chain linked, the three work areas filled from the
// type table), and one frame of a particle system of 1,000 free particles
// (eight channels stepped, the position moved by velocity and drift, the
// velocity damped).
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/game/effects/spawned/spawned_fixture.h"

namespace spawned_objects_bench {
using namespace guest;
using namespace game::effects;
using game::framework::Float4;
using game::framework::TaskNode;

constexpr GuestAddress kArea = 0x20000000;
constexpr GuestAddress kView = 0x2F000000;
constexpr uint32_t kTaskNodes = 512;
constexpr int kBatch = 32;            // factory calls between two clean-ups
constexpr int32_t kCount = 16;        // particles of a factory object
constexpr int32_t kParticles = 1000;  // particles of the updated system
constexpr int32_t kType = 50;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kArea + 0x100000;
    game::effects::testing::SpawnedImage image;
    GuestPtr<game::framework::TaskManager> manager;
    GuestPtr<TaskNode> root;

    GuestAddress Alloc(uint32_t size) {
        const GuestAddress at = (next + 15) & ~15u;
        next = at + size;
        std::memset(HostPtr(at), 0, size);
        return at;
    }

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        game::framework::InstallGenericTaskDescriptor();
        manager = game::framework::InitTaskManager(
            Alloc(sizeof(game::framework::TaskManager) + kTaskNodes * sizeof(TaskNode) + 16), 0, kTaskNodes);
        game::framework::Scheduler()->manager = manager;
        Store32(game::render::kCurrentViewAddress, kView);
        Store32(kView + game::render::kViewNumberOffset, 1);
        Store32(game::framework::kTausStateAddress, 0x12345678);
        Store32(game::framework::kTausStateAddress + 4, 0x9ABCDEF0);
        Store32(game::framework::kTausStateAddress + 8, 0x0F1E2D3C);
        // A pool root for the objects without an owner.
        root = game::framework::SpawnTask(nullptr, 0x380, 10, 0, 0, 0, 0);
        game::fight::ObjectControl()->poolTable[1] = root.Address();
        game::fight::ObjectControl()->timeScale = 1.0f;
        image.Install([this](uint32_t size) { return Alloc(size); });
        // A larger block pool: the 1,000-particle block needs 17 units of 16 KiB.
        const uint32_t bytes = 24 + 8 * (136 + 32 * 16384);
        Store32(kEffectBlockPoolWordAddress, game::fight::PoolCreate(Alloc(bytes), bytes, 16384, 0).Address());
        // Channels: life, four wrapping, one bouncing, one clamped, one still.
        GuestPtr<ParticleChannelBlock> block(image.channelBlock);
        for (int k = 1; k < 7; ++k) {
            block->channels[k].start = 0.1f * k;
            block->channels[k].rate = 0.01f * k;
            block->channels[k].bound = 1.0f;
        }
        block->maskA = 0x1E;
        block->maskB = 0x20;
        GuestPtr<DriftParams> drift(image.drift);
        drift->damping = 0.98f;
        drift->driftVector.y = -0.01f;
        GuestPtr<SpawnedObjectType>(image.types + sizeof(SpawnedObjectType) * kType)->typeFlags = 0;
        game::framework::RunTaskList(manager);
    }
};
World& TheWorld() {
    static World w;
    return w;
}

// ---- the factory call -------------------------------------------------------------------------

void BM_ObjectFactoryB(benchmark::State& state) {
    World& w = TheWorld();
    std::array<GuestAddress, kBatch> handles{};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            handles[i] = ObjectFactoryB(kType, kCount, 5.0f, -1, 8, 0, 0, 0, 0, 0x1, 1.0f, 0);
        benchmark::DoNotOptimize(handles.data());
        state.PauseTiming();
        for (GuestAddress h : handles)
            if (h != 0) game::fight::MarkObjectDead(GuestPtr<TaskNode>(h));
        game::framework::RunTaskList(w.manager);
        game::framework::RunTaskList(w.manager);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ObjectFactoryB);

// The host's own version: task nodes from a free list linked by priority
// under their parent, blocks from a bitmap of units, the same records filled.
namespace host {

struct Node {
    Node *parent = nullptr, *child = nullptr, *next = nullptr, *prev = nullptr;
    int32_t priority = 0;
    uint32_t flags = 0, start = 0, update = 0, end = 0;
    std::array<uint8_t, 336> work{};
};

struct Tasks {
    std::vector<Node> nodes = std::vector<Node>(kTaskNodes);
    std::vector<Node*> free;
    Tasks() {
        for (auto& n : nodes) free.push_back(&n);
    }
    Node* Spawn(Node* parent, int32_t priority, uint32_t flags) {
        if (free.empty()) return nullptr;
        Node* n = free.back();
        free.pop_back();
        *n = Node{};
        n->parent = parent;
        n->priority = priority;
        n->flags = flags;
        Node** at = &parent->child;
        Node* before = nullptr;
        while (*at && (*at)->priority <= priority) {
            before = *at;
            at = &(*at)->next;
        }
        n->next = *at;
        n->prev = before;
        if (*at) (*at)->prev = n;
        *at = n;
        return n;
    }
    void Clear(Node* root) {
        for (Node* c = root->child; c;) {
            Node* next = c->next;
            free.push_back(c);
            c = next;
        }
        root->child = nullptr;
    }
};

struct Blocks {
    static constexpr uint32_t kUnit = 4096;
    std::vector<uint8_t> memory = std::vector<uint8_t>(8 * 32 * kUnit);
    std::array<uint32_t, 8> used{};
    uint8_t* Take(uint32_t bytes) {
        const uint32_t units = (bytes + kUnit - 1) / kUnit;
        const uint32_t run = units >= 32 ? 0xFFFFFFFFu : (1u << units) - 1;
        for (uint32_t g = 0; g < used.size(); ++g)
            for (uint32_t s = 0; s + units <= 32; ++s)
                if ((used[g] & (run << s)) == 0) {
                    used[g] |= run << s;
                    return memory.data() + (g * 32 + s) * kUnit;
                }
        return nullptr;
    }
    void Clear() { used.fill(0); }
};

struct Particle {
    Particle *previous, *next;
    int32_t sortKey;
    uint32_t index;
    uint16_t isNew;
    int16_t lane;
    float channels[8][2];
    float ring[8][4];
    float velocity[4], aux[4], random[4];
    float spawnValue, bounceCount;
    uint16_t styleVariant, phase;
};

struct TypeRecord {
    float launch[12];
    float rate[4];
    float rateScale;
    float valueBase[4], valueRange[4];
    float emitA, emitB;
    const void* channelBlock;
    const void* drift;
    const float* style;
    uint32_t typeFlags;
};

struct World {
    Tasks tasks;
    Blocks blocks;
    Node root;
    std::vector<TypeRecord> types = std::vector<TypeRecord>(256);
    std::vector<std::array<float, 4>> colours = std::vector<std::array<float, 4>>(64);
    std::array<float, 4> style{};
};

// One object: the same steps as the guest factory, on host records.
Node* Factory(World& w, int32_t typeId, int32_t count, float lifetime, int32_t colour) {
    if (typeId < 0 || typeId >= static_cast<int32_t>(w.types.size())) return nullptr;
    const TypeRecord& t = w.types[static_cast<size_t>(typeId)];
    Node* emitterNode = w.tasks.Spawn(&w.root, 4, 0x380);
    if (!emitterNode) return nullptr;
    Node* psNode = w.tasks.Spawn(&w.root, 3, 0x380);
    uint8_t* particles = psNode ? w.blocks.Take(static_cast<uint32_t>(count) * sizeof(Particle)) : nullptr;
    Node* rendererNode = particles ? w.tasks.Spawn(&w.root, 5, 0x385) : nullptr;
    uint8_t* records = rendererNode ? w.blocks.Take(static_cast<uint32_t>(count) * 80) : nullptr;
    if (!records) return nullptr;
    // The particle chain over the block.
    Particle* first = reinterpret_cast<Particle*>(particles);
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = first[i];
        p.previous = i > 0 ? &first[i - 1] : nullptr;
        p.next = i + 1 < count ? &first[i + 1] : nullptr;
        p.index = static_cast<uint32_t>(i);
    }
    // The emitter's work area.
    uint8_t* e = emitterNode->work.data();
    std::memcpy(e, t.launch, 48);
    std::memcpy(e + 48, t.rate, 16);
    std::memcpy(e + 64, &t.rateScale, 4);
    std::memcpy(e + 68, t.valueBase, 16);
    std::memcpy(e + 84, t.valueRange, 16);
    std::memcpy(e + 104, &t.emitA, 4);
    std::memcpy(e + 108, &t.emitB, 4);
    std::memcpy(e + 112, &t.typeFlags, 4);
    std::memcpy(e + 188, &lifetime, 4);
    std::memcpy(e + 196, &count, 4);
    std::memset(e + 124, 0, 40);
    Node* psp = psNode;
    std::memcpy(e + 204, &psp, sizeof(psp));
    // The particle system's.
    uint8_t* s = psNode->work.data();
    std::memcpy(s, &first, sizeof(first));
    std::memset(s + 8, 0, 8);
    std::memcpy(s + 16, &count, 4);
    std::memcpy(s + 24, &t.channelBlock, sizeof(void*));
    std::memcpy(s + 32, &t.drift, sizeof(void*));
    std::memcpy(s + 40, &emitterNode, sizeof(void*));
    std::memcpy(s + 48, &rendererNode, sizeof(void*));
    // The renderer's: style, colour, own colour.
    uint8_t* r = rendererNode->work.data();
    std::memcpy(r, &records, sizeof(records));
    std::memcpy(r + 32, &count, 4);
    std::memcpy(r + 36, &t.style, sizeof(void*));
    std::memcpy(r + 44, w.colours[static_cast<size_t>(colour) % w.colours.size()].data(), 16);
    std::memcpy(r + 60, &psp, sizeof(psp));
    return psNode;
}

}  // namespace host

void BM_HostFactory(benchmark::State& state) {
    host::World w;
    std::array<host::Node*, kBatch> handles{};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) handles[i] = host::Factory(w, kType, kCount, 5.0f, 8);
        benchmark::DoNotOptimize(handles.data());
        state.PauseTiming();
        w.tasks.Clear(&w.root);
        w.blocks.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_HostFactory);

ZUK_BENCH_RATIO(BM_ObjectFactoryB, BM_HostFactory, 3.0);

// ---- one frame of 1,000 particles ------------------------------------------------------------

GuestPtr<TaskNode> ParticleSystemOf1000() {
    static GuestPtr<TaskNode> node = [] {
        World& w = TheWorld();
        const GuestAddress handle = ObjectFactoryB(kType, kParticles, 5.0f, -1, 8, 0, 0, 0, 0, 0, 1.0f, 0);
        GuestPtr<ParticleSystem> ps(handle + game::framework::kTaskWorkOffset);
        game::framework::RunTaskList(w.manager);  // started
        for (int32_t i = 0; i < kParticles; ++i) {
            GuestPtr<Particle> p = TakeParticle(ps, 1.0e9f, 0.0f, 0.0f);
            p->velocity = Float4{0.01f * (i % 7), 0.02f, -0.01f * (i % 5), 0.0f};
            for (int k = 0; k < 8; ++k) p->positionRing[k] = Float4{1.0f * i, 0.0f, 0.0f, 1.0f};
        }
        return GuestPtr<TaskNode>(handle);
    }();
    return node;
}

void BM_UpdateParticleSystem1000(benchmark::State& state) {
    GuestPtr<TaskNode> node = ParticleSystemOf1000();
    for (auto _ : state) {
        UpdateParticleSystem(node);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_UpdateParticleSystem1000);

// The same frame on host particles: the channel rules, the ring of
// positions, drift and damping, one random draw for the whole system.
namespace host {

struct Channel {
    float start, rate, end;
};
struct ChannelBlock {
    std::array<Channel, 8> channels;
    uint32_t wrap, bounce;
};

float Step(float (&c)[2], const Channel& d, bool wrap, bool bounce, float step, float bounceFactor) {
    const float delta = step * c[1];
    if (delta == 0.0f) return c[0];
    float v = c[0] + delta;
    const float lo = std::fmin(d.start, d.end), hi = std::fmax(d.start, d.end);
    if (bounce) {
        if (v <= lo) c[1] *= bounceFactor, v = lo + (lo - v);
        if (v >= hi) c[1] *= bounceFactor, v = hi - (v - hi);
    } else if (wrap) {
        if (v <= lo) v = hi - (lo - v);
        if (v >= hi) v = lo + (v - hi);
    } else {
        if (v <= lo) c[1] = 0.0f, v = lo;
        if (v >= hi) c[1] = 0.0f, v = hi;
    }
    c[0] = v;
    return v;
}

struct System {
    std::vector<Particle> particles = std::vector<Particle>(kParticles);
    Particle* firstLive = nullptr;
    int32_t ring = 0;
    ChannelBlock block{};
    float drift[3] = {0.0f, -0.01f, 0.0f};
    float damping = 0.98f, spread = 0.0f, bias = 1.0f;
    uint32_t random = 0x12345678;

    System() {
        for (int k = 1; k < 7; ++k) block.channels[k] = {0.1f * k, 0.01f * k, 1.0f};
        block.channels[0] = {1.0f, -1.0f, 0.0f};
        block.channels[7] = {0.0f, 0.0f, 0.0f};
        block.wrap = 0x1E, block.bounce = 0x20;
        for (int32_t i = 0; i < kParticles; ++i) {
            Particle& p = particles[static_cast<size_t>(i)];
            p = Particle{};
            p.next = i + 1 < kParticles ? &particles[static_cast<size_t>(i) + 1] : nullptr;
            for (int k = 0; k < 8; ++k) {
                p.channels[k][0] = block.channels[k].start;
                // Clamped channels run their change over the particle's life.
                const bool perStep = ((block.wrap | block.bounce) >> k) & 1u;
                p.channels[k][1] = block.channels[k].rate * (perStep ? 1.0f : 1.0f / 1.0e9f);
                p.ring[k][0] = 1.0f * i, p.ring[k][1] = 0.0f, p.ring[k][2] = 0.0f, p.ring[k][3] = 1.0f;
            }
            p.velocity[0] = 0.01f * (i % 7), p.velocity[1] = 0.02f, p.velocity[2] = -0.01f * (i % 5);
        }
        firstLive = particles.data();
    }

    void Update(float step, float bounceFactor) {
        random = random * 1664525u + 1013904223u;
        const float f = std::fma(static_cast<float>(random >> 8) * (1.0f / 16777216.0f), spread, bias);
        const float d[3] = {drift[0] * f, drift[1] * f, drift[2] * f};
        const float factor = damping;  // a whole step
        const int32_t old = ring, now = (ring + 7) & 7;
        ring = now;
        for (Particle* p = firstLive; p; p = p->next) {
            p->isNew = 0;
            bool dead = false;
            for (uint32_t k = 0; k < 8; ++k) {
                const float v = Step(p->channels[k], block.channels[k], (block.wrap >> k) & 1u,
                                     (block.bounce >> k) & 1u, step, bounceFactor);
                if (k == 0 && !(v > 0.0f)) dead = true;
            }
            if (dead) continue;
            for (int a = 0; a < 3; ++a) {
                p->ring[now][a] = p->ring[old][a] + (p->velocity[a] + d[a]) * step;
                p->velocity[a] *= factor;
            }
        }
    }
};

}  // namespace host

void BM_HostParticleUpdate1000(benchmark::State& state) {
    host::System system;
    for (auto _ : state) {
        system.Update(1.0f, -0.5f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_HostParticleUpdate1000);

ZUK_BENCH_RATIO(BM_UpdateParticleSystem1000, BM_HostParticleUpdate1000, 2.0);

}  // namespace spawned_objects_bench
