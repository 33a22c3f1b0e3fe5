// The spawned objects' image tables for tests: a type table whose records
// carry their own id (in the value source's w lane), style and colour tables
// of distinct sentinels, lane tables, a channel block with a life channel, an
// effect block pool in the arena word, and a view of the objects a task list
// holds, in creation order.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "game/effects/spawned/driven_particles.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/renderers.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::effects::testing {

inline constexpr uint32_t kTestStyleCount = 8;
inline constexpr uint32_t kTestColourCount = 64;
inline constexpr uint32_t kTestPoolBytes = 0x300000;
inline constexpr uint32_t kTestPoolUnit = 4096;

struct SpawnedImage {
    uint32_t typeCount = 256;       // type ids 0..255
    uint32_t laneTableLength = 64;  // lane indexes 0..63
    GuestAddress types = 0, styles = 0, colours = 0, defaultStyle = 0, defaultColour = 0;
    GuestAddress channelBlock = 0, rate = 0, launch = 0, drift = 0, laneMasks = 0, laneCounts = 0;
    GuestAddress defaultPoint = 0, defaultPosition = 0, hues = 0, pool = 0;

    // Lays the tables out with `alloc` and fills g_spawnedImageData.
    void Install(const std::function<GuestAddress(uint32_t)>& alloc) {
        types = alloc(sizeof(SpawnedObjectType) * typeCount);
        styles = alloc(16 * kTestStyleCount);
        colours = alloc(16 * kTestColourCount);
        defaultStyle = alloc(16);
        defaultColour = alloc(16);
        channelBlock = alloc(sizeof(ParticleChannelBlock));
        rate = alloc(sizeof(ChannelDescriptor));
        launch = alloc(sizeof(LaunchTemplate));
        drift = alloc(sizeof(DriftParams));
        laneMasks = alloc(4 * laneTableLength);
        laneCounts = alloc(4 * laneTableLength);
        defaultPoint = alloc(16);
        defaultPosition = alloc(16);
        hues = alloc(4 * 8);
        // Styles: frames word 0xF0000 + i, draw slot 0x100 + i; the default 0xF0DE.
        for (uint32_t i = 0; i < kTestStyleCount; ++i) {
            Store32(styles + 16 * i, 0xF0000 + i);
            Store16(styles + 16 * i + 4, static_cast<uint16_t>(0x100 + i));
        }
        Store32(defaultStyle, 0xF0DE);
        // Colours: entry i is (i, i + 0.25, i + 0.5, 1); the default (9, 9, 9, 9).
        for (uint32_t i = 0; i < kTestColourCount; ++i)
            for (uint32_t c = 0; c < 4; ++c) StoreFloat(colours + 16 * i + 4 * c, c == 3 ? 1.0f : i + 0.25f * c);
        for (uint32_t c = 0; c < 4; ++c) StoreFloat(defaultColour + 4 * c, 9.0f);
        // Channel 0 is the life: from 1.0 down to 0.0 over the particle's life.
        GuestPtr<ParticleChannelBlock> block(channelBlock);
        block->channels[0].start = 1.0f, block->channels[0].rate = -1.0f, block->channels[0].bound = 0.0f;
        // Two particles a frame.
        GuestPtr<ChannelDescriptor> r(rate);
        r->start = 2.0f, r->rate = 0.0f, r->end = 2.0f;
        GuestPtr<DriftParams>(drift)->damping = 1.0f;
        for (uint32_t i = 0; i < typeCount; ++i) {
            GuestPtr<SpawnedObjectType> t(types + sizeof(SpawnedObjectType) * i);
            t->emissionTemplate = launch;
            t->emissionRate = rate;
            t->rateScale = 1.0f;
            t->valueBase.w = static_cast<float>(i);  // the type's own id, carried into the emitter
            t->emitValueA = 3.0f;
            t->channelBlock = channelBlock;
            t->driftParams = drift;
            t->defaultStyle = defaultStyle;
            t->defaultColour = defaultColour;
        }
        // Shared lanes: index i from 30 on masks lanes 0, 1 and the bits of i
        // from lane 8 on (a mask of its own), count x1 (x2 at index 31).
        for (uint32_t i = kFirstSharedLane; i < laneTableLength; ++i) {
            Store32(laneMasks + 4 * i, (i << 8) | 3u);
            Store32(laneCounts + 4 * i, i == 31 ? 2 : 1);
        }
        StoreFloat(defaultPoint, 71.0f), StoreFloat(defaultPoint + 4, 72.0f), StoreFloat(defaultPoint + 8, 73.0f);
        StoreFloat(defaultPosition, 81.0f), StoreFloat(defaultPosition + 4, 82.0f);
        StoreFloat(defaultPosition + 8, 83.0f);
        for (uint32_t i = 0; i < 8; ++i) StoreFloat(hues + 4 * i, 0.1f * i);

        SpawnedImageData d{};
        d.typeTable = types, d.typeCount = typeCount;
        d.styleTable = styles, d.styleCount = kTestStyleCount;
        d.colourTable = colours, d.colourCount = kTestColourCount;
        d.laneMaskTable = laneMasks, d.laneCountTable = laneCounts, d.laneTableLength = laneTableLength;
        d.characterHueTable = hues, d.characterHueCount = 8;
        d.hueStep = 1.0f / 192.0f, d.defaultSaturation = 1.0f, d.defaultValue = 1.0f, d.defaultAlpha = 0.5f;
        d.defaultPointB = defaultPoint, d.defaultPositionB = defaultPosition;
        d.minNormalLength = 0.001f;
        d.emitterLifeShare = 0.5f;
        d.boneBlendScale = 0.0f, d.boneBlendOffset = 0.5f;
        d.groundColourScale = 1.0f / 255.0f;
        d.driftSpread = 0.0f, d.driftBias = 1.0f;
        g_spawnedImageData = d;

        // The effect block pool, its address in the arena word.
        const GuestAddress memory = alloc(kTestPoolBytes);
        pool = fight::PoolCreate(memory, kTestPoolBytes, kTestPoolUnit, 0).Address();
        Store32(kEffectBlockPoolWordAddress, pool);
    }

    // Units of the pool in use.
    uint32_t UsedUnits() const {
        GuestPtr<fight::BlockPool> p(pool);
        uint32_t used = 0;
        for (uint32_t g = 0; g < p->groupCount; ++g) {
            uint32_t m = GuestPtr<fight::PoolGroup>(p->groups.Address() + sizeof(fight::PoolGroup) * g)->usedMask;
            for (; m; m &= m - 1) ++used;
        }
        return used;
    }

    // The lane index a fresh emitter's mask came from.
    int32_t LaneOf(uint32_t mask) const {
        if (mask != 0 && (mask & (mask - 1)) == 0) {
            int32_t bit = 0;
            while (!(mask & (1u << bit))) ++bit;
            return bit - 2;
        }
        for (uint32_t i = kFirstSharedLane; i < laneTableLength; ++i)
            if (Load32(laneMasks + 4 * i) == mask) return static_cast<int32_t>(i);
        return -100;
    }

    int32_t StyleIndex(GuestAddress style) const {
        if (style == defaultStyle) return -1;
        return static_cast<int32_t>((style - styles) / 16);
    }
    int32_t ColourIndex(GuestAddress colour) const {
        if (colour == defaultColour) return -1;
        return static_cast<int32_t>((colour - colours) / 16);
    }
};

// One object as the factories left it.
struct SpawnedView {
    GuestAddress node = 0;  // the particle system's node (the handle)
    GuestPtr<ParticleSystem> system;
    GuestPtr<ObjectEmitter> emitter;
    GuestAddress renderer = 0;  // work area
    int32_t type = -1;
    int32_t count = 0;
    float lifetime = 0.0f;
    uint32_t flags = 0;
    GuestAddress parent = 0;  // the pool root

    // The renderer's style and colour words and own colour, by its layout.
    GuestAddress Style() const { return Load32(renderer + (IsGeneric() ? 36 : 52)); }
    GuestAddress Colour() const { return Load32(renderer + (IsGeneric() ? 40 : 56)); }
    framework::Float4 OwnColour() const { return *GuestPtr<framework::Float4>(renderer + (IsGeneric() ? 44 : 60)); }
    bool IsGeneric() const {
        return GuestPtr<framework::TaskNode>(renderer - framework::kTaskWorkOffset)->wordC ==
               GUEST_ADDRESS_OF(EndSpriteRenderer);
    }
    // The point the emitter places at (its point source's first point).
    float Point(int i) const {
        return *GuestPtr<be<float>>(emitter.Address() + offsetof(ObjectEmitter, pointSource) + 4u * i);
    }
    float Position(int i) const { return emitter->position[i]; }
};

// The objects whose particle system is live in the manager's list, oldest first.
// With `withEnded`, also those already told to end (still in the list).
inline std::vector<SpawnedView> SpawnedObjects(GuestPtr<framework::TaskManager> manager, bool withEnded = false) {
    std::vector<std::pair<uint32_t, SpawnedView>> found;
    const GuestAddress update = GUEST_ADDRESS_OF(UpdateParticleSystem);
    const GuestAddress driven = GUEST_ADDRESS_OF(UpdateDrivenParticleSystem);
    for (GuestPtr<framework::TaskNode> n = manager->firstActive; n; n = n->next) {
        if (framework::IsFreeTask(n) || (n->wordB != update && n->wordB != driven)) continue;
        if (!withEnded && n->state == framework::kTaskStateFinish) continue;
        SpawnedView v;
        v.node = n.Address();
        v.system = GuestPtr<ParticleSystem>(n.Address() + framework::kTaskWorkOffset);
        v.emitter = GuestPtr<ObjectEmitter>(static_cast<uint32_t>(v.system->emitter));
        if (v.system->rendererNode) v.renderer = v.system->rendererNode.Address() + framework::kTaskWorkOffset;
        v.type = v.emitter ? static_cast<int32_t>(static_cast<float>(v.emitter->valueSource.base.w)) : -1;
        v.count = v.system->capacity;
        v.lifetime = v.emitter ? static_cast<float>(v.emitter->lifetime) : 0.0f;
        v.flags = v.system->flags;
        v.parent = n->parent.Address();
        found.push_back({static_cast<uint32_t>(n->serial), v});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SpawnedView> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

}  // namespace game::effects::testing
