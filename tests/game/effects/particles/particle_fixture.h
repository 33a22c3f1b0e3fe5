// The effects harness for the particle tasks: their image values by role,
// their descriptors naming this build's routines, the effect block pool, a
// set-header builder and small helpers over the task list.
#pragma once

#include <cstdint>
#include <vector>

#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/records/image_constants.h"
#include "support/effects_harness.h"

namespace particle_testing {

using namespace game;
using namespace game::effects;

inline constexpr uint32_t kPoolBytes = 64 * 1024 * 16;
inline constexpr uint32_t kPoolUnit = 256;

class ParticleTest : public effects_testing::EffectsTest {
protected:
    explicit ParticleTest(uint32_t nodes = 160) : EffectsTest(nodes) {
        // Image constants at their addresses (the harness's others stay).
        StoreFloat(::game::image::kAnimPeriodConstant, 120.0f);
        StoreFloat(kRampEndAddress, 3.0f);
        StoreFloat(kEmitSpreadConstantAddress, 0.05f);
        StoreFloat(kEmitBaseConstantAddress, 0.9f);
        StoreFloat(kSparkAttractScaleAddress, 2.0f);
        StoreFloat(kFlakeEndThresholdAddress, 0.01f);
        StoreFloat(kGlowParam5Address, 0.75f);
        LoadSharedEmissionConstants();
        g_spawnedImageData.flipConstant = -1.0f;
        g_spawnedImageData.wordTaskDescriptor = ::game::image::kPointPairEmitterDescriptor;

        ParticleImageData d;
        d.animTickConstant = -10.0f;
        d.shimmerLowConstant = 0.11f, d.shimmerHighConstant = 0.13f, d.shimmerStepConstant = 0.017f;
        d.shimmerAlphaRange = 0.4f, d.shimmerAlphaBase = 0.3f;
        d.emitGapSpread = 0.7f, d.emitGapBase = 0.35f;
        d.pulseScale = 1.0f, d.pulseHoldBase = 0.45f;
        d.flakeFadeFactor = 0.96f, d.flakeSizeScale = 0.6f, d.flakeSpeedScale = 0.08f;
        d.flakeFallBase = 0.2f, d.flakeParam5 = 0.33f;
        d.dropAnimRate = 8.0f, d.dropAccelConstant = 0.02f;
        d.splashHeightLimit = 0.0f, d.splashParamConstant = 0.123f, d.splashScaleZDefault = 2.5f;
        d.flareTargetX = 10.0f, d.flareTargetY = 20.0f;
        d.flareFadeNear = 4.0f, d.flareFadeFar = 40.0f, d.flareFadeSlope = 0.025f;
        d.flareSizeFar = 30.0f, d.flareSizeSlope = 0.03f;
        d.dropDescriptor = Alloc(16), d.splashDescriptor = Alloc(16);
        d.rippleName = Alloc(8), d.splashName = Alloc(8);
        d.dropListTable = Alloc(64), d.splashEntryTable = Alloc(4 * 80);
        g_particleImageData = d;

        noOp_ = GUEST_ADDRESS_OF(NoOpTaskRoutine);
        emptyDescriptor_ = Alloc(16);
        PlaceDescriptor4(emptyDescriptor_, 0, 0, 0, 0);
        PlaceDescriptor4(::game::image::kPointPairEmitterDescriptor, GUEST_ADDRESS_OF(UpdatePointPairEmitter), 0, 0, 0);
        PlaceDescriptor4(::game::image::kDripEmitterDescriptor, 0, GUEST_ADDRESS_OF(UpdateDripEmitter), 0, 0);
        PlaceDescriptor4(::game::image::kFlakeDescriptor, 0, GUEST_ADDRESS_OF(UpdateFanSparkTask), 0, 0);
        PlaceDescriptor4(::game::image::kGlowDescriptor, 0, GUEST_ADDRESS_OF(UpdateTimedSpriteTask), 0,
                         GUEST_ADDRESS_OF(UpdateAlphaFromSource));
        PlaceDescriptor4(d.dropDescriptor, 0, GUEST_ADDRESS_OF(UpdateFallingDrop), 0, 0);
        PlaceDescriptor4(d.splashDescriptor, 0, 0, 0, 0);

        const GuestAddress memory = Alloc(kPoolBytes, 16);
        pool_ = fight::PoolCreate(memory, kPoolBytes, kPoolUnit, 0).Address();
        Store32(kEffectBlockPoolWordAddress, pool_);
        set_ = BuildPointSet(4);
    }

    // A descriptor of four routine words; 0 stands for the empty routine.
    void PlaceDescriptor4(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress end,
                          GuestAddress hook) {
        const GuestAddress words[4] = {start, update, end, hook};
        for (uint32_t i = 0; i < 4; ++i) Store32(at + 4 * i, words[i] != 0 ? words[i] : noOp_);
    }

    // A set with an 80-byte header (all zero but the counts) and `count`
    // points; point i's first vector is (i, 10 + i, 0, 1).
    GuestAddress BuildPointSet(int count, uint8_t textures = 5) {
        GuestAddress header = Alloc(80, 16);
        Store8(header + 1, textures);
        Store8(header + 2, static_cast<uint8_t>(count));
        GuestAddress words = Alloc(4 * (textures + 1u));
        GuestAddress table = Alloc(32u * static_cast<uint32_t>(count + 1), 16);
        for (int i = 0; i < count; ++i) {
            StoreFloat(table + 32 * i, static_cast<float>(i));
            StoreFloat(table + 32 * i + 4, 10.0f + static_cast<float>(i));
            StoreFloat(table + 32 * i + 12, 1.0f);
        }
        GuestAddress set = Alloc(sizeof(RenderSet));
        Store32(set, header);
        Store32(set + 4, words);
        Store32(set + 8, table);
        return set;
    }

    // A top-level task with the descriptor (0: the empty one).
    GuestPtr<framework::TaskNode> SpawnTaskWith(GuestAddress descriptor) {
        GuestPtr<framework::TaskNode> node =
            framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0x0300, 0, 0, 0, 0, 0);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(descriptor != 0 ? descriptor : emptyDescriptor_);
        return node;
    }
    // A top-level task whose draw record points at its inline sprite.
    GuestPtr<framework::TaskNode> SpawnSprite(GuestAddress update) {
        GuestAddress descriptor = 0;
        if (update != 0) {
            descriptor = Alloc(16);
            PlaceDescriptor4(descriptor, 0, update, 0, 0);
        }
        GuestPtr<framework::TaskNode> node = SpawnTaskWith(descriptor);
        Store32(node.Address() + 92, node.Address() + 112);
        return node;
    }

    // The live children of `parent`, in node order.
    std::vector<GuestAddress> Children(GuestPtr<framework::TaskNode> parent) {
        std::vector<GuestAddress> out;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<framework::TaskNode> n(manager_->nodes.Address() + i * sizeof(framework::TaskNode));
            if (!framework::IsFreeTask(n) && n->parent == parent) out.push_back(n.Address());
        }
        return out;
    }
    uint32_t LiveTasks() {
        uint32_t live = 0;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<framework::TaskNode> n(manager_->nodes.Address() + i * sizeof(framework::TaskNode));
            if (!framework::IsFreeTask(n)) ++live;
        }
        return live;
    }
    uint32_t UsedUnits() const {
        GuestPtr<fight::BlockPool> p(pool_);
        uint32_t used = 0;
        for (uint32_t g = 0; g < p->groupCount; ++g)
            used += static_cast<uint32_t>(__builtin_popcount(p->groups[g].usedMask));
        return used;
    }

    GuestAddress noOp_ = 0, emptyDescriptor_ = 0, pool_ = 0, set_ = 0;
};

}  // namespace particle_testing
