// The driven objects' particle system: particles wait until the request word
// or their lane triggers them, are launched, fall to the floor, rest and rise
// there, are recycled around the fighters' midpoint, and are finally drawn to
// a bone point of the owner when the request word asks for it. Every frame
// it also publishes how many particles may still be triggered.
#include "game/effects/spawned/driven_particles.h"

#include <cmath>

#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/renderers.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_anchors.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/platform/chain_pool.h"
#include "game/fight/records/fighter_damage.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr uint32_t kAgeless = 0x00080000;
constexpr int32_t kMidpointBone = 14;
constexpr uint16_t kWaiting = 0, kLaunched = 1, kResting = 2, kAbsorbed = 3;

// The style of the object's renderer, whatever its layout; 0 without one.
GuestAddress RendererStyle(GuestPtr<ParticleSystem> ps) {
    GuestPtr<TaskNode> node = ps->rendererNode;
    if (!node) return 0;
    const GuestAddress work = node.Address() + framework::kTaskWorkOffset;
    const bool generic = node->wordC == GUEST_ADDRESS_OF(EndSpriteRenderer);
    return Load32(work + (generic ? offsetof(GenericRenderer, style) : offsetof(PlainRenderer, style)));
}

uint16_t PickVariantOf(GuestAddress style) {
    return style != 0 ? static_cast<uint16_t>(PickStyleVariant(GuestPtr<StyleRecord>(style))) : 0;
}

// The translation of bone `bone` of the fighter's current pose, into `out`;
// false when the fighter has no pose.
bool BoneTranslation(GuestPtr<fight::FighterRecord> fighter, int32_t bone, GuestPtr<Float4> out) {
    if (!fighter || fighter->boneMatrices == 0) return false;
    GuestPtr<framework::Matrix44> m(fighter->boneMatrices + 64u * static_cast<uint32_t>(bone));
    *out = Float4{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
    return true;
}

}  // namespace

void UpdateDrivenParticleSystem(GuestPtr<TaskNode> node) {
    if (fight::IsObjectLinkDone(node) != 0) return;
    GuestPtr<ParticleSystem> ps(node.Address() + framework::kTaskWorkOffset);
    const SpawnedImageData& d = g_spawnedImageData;
    DrivenWords words = DrivenEmission();
    GuestPtr<fight::FighterRecord> owner = ps->owner;
    // The owner's gauge sets how many particles may be triggered. An object
    // without an owner has no gauge to read and leaves the count as it is.
    if (owner)
        *words.available =
            TruncateToInt32((1.0f - fight::GetCharacter19EffectScale(owner.Address())) * d.drivenAvailableScale);
    if (ps->firstLive == 0) {
        if (ps->emitter == 0) node->command = framework::kTaskCommandEnd;
        return;
    }
    const float step = fight::ObjectControl()->timeScale;
    GuestStackFrame frame(208);
    GuestPtr<Float4> drift = frame.Alloc<Float4>(), bias = frame.Alloc<Float4>(), scratch = frame.Alloc<Float4>();
    GuestPtr<Float4> midpoint = frame.Alloc<Float4>(), mine = frame.Alloc<Float4>(), theirs = frame.Alloc<Float4>();
    GuestPtr<be<uint32_t>> cursor = frame.Alloc<be<uint32_t>>();
    GuestPtr<be<int32_t>> bone = frame.Alloc<be<int32_t>>();
    // The midpoint between the fighters; the origin when either has no pose.
    *midpoint = Float4{0.0f, 0.0f, 0.0f, 1.0f};
    if (owner && BoneTranslation(owner, kMidpointBone, mine) &&
        BoneTranslation(owner->opponent, kMidpointBone, theirs)) {
        framework::Vec3Lerp(midpoint, mine, theirs, d.drivenMidpoint);
        midpoint->w = 1.0f;
    }
    const Float4 mid = *midpoint;
    float damping = 1.0f;
    if (ps->driftParams != 0) damping = ComputeDriftAndDamping(GuestPtr<DriftParams>(ps->driftParams), drift, step);
    const int32_t oldSlot = ps->ringIndex;
    const int32_t newSlot = (oldSlot + 7) & 7;
    ps->ringIndex = newSlot;
    const uint32_t flags = ps->flags;
    const GuestAddress style = RendererStyle(ps);
    GuestPtr<platform::NodeChain> chain(ps.Address());
    GuestPtr<ParticleChannelBlock> block(ps->channelBlock);
    *cursor = static_cast<uint32_t>(ps->firstLive);
    while (GuestPtr<Particle> p{static_cast<uint32_t>(*cursor)}) {
        p->isNew = 0;
        const uint16_t seen = p->phase;
        GuestPtr<Float4> velocity(p.Address() + offsetof(Particle, velocity));
        if (seen == kWaiting && (p->lane == *words.lane || *words.request == 1)) {
            for (int k = 0; k < 3; ++k)
                StoreFloat(bias.Address() + 4u * k,
                           std::fma(framework::RandomFloatTaus(), d.drivenBiasRange, -d.drivenBiasHalf));
            if (d.drivenLaunchTemplate != 0)
                fight::RandomEmissionDirection(GuestPtr<fight::EmissionDescriptor>(d.drivenLaunchTemplate), velocity,
                                               scratch, bias, 0);
            p->phase = kLaunched;
            *words.consumed = *words.consumed + 1;
            if (*words.available <= *words.consumed) *words.lane = -1;
        }
        if (seen != kWaiting && (p->phase == kLaunched || p->phase == kResting) && *words.request == 3) {
            InitParticleChannels(p, block, flags,
                                 std::fma(framework::RandomFloatTaus(), d.drivenLife[0], d.drivenLife[1]));
            p->styleVariant = PickVariantOf(style);
            p->phase = kAbsorbed;
        }
        GuestPtr<fight::ObjectChannelState> channels(p.Address() + offsetof(Particle, channels));
        GuestPtr<Float4> slotNew = RingEntry(p, newSlot), slotOld = RingEntry(p, oldSlot);
        if (fight::UpdateObjectMotion(channels, block, (flags & kAgeless) ? 0x41u : 0u, step) != 0) {
            const uint16_t phase = p->phase;
            if (phase == kWaiting) {
                platform::ReleaseChainNode(chain, cursor);
                continue;
            }
            if (phase == kAbsorbed) {
                platform::ReleaseChainNode(chain, cursor);
                *words.consumed = *words.consumed - 1;
                if (*words.consumed < 1) {
                    *words.consumed = 0;
                    *words.request = 0;
                }
                continue;
            }
            if (phase == kLaunched) {
                InitParticleChannels(p, block, flags,
                                     std::fma(framework::RandomFloatTaus(), d.drivenLife[2], d.drivenLife[3]));
                p->styleVariant = PickVariantOf(style);
            } else {
                // Recycled around the midpoint, with a mark task and a tracked object.
                const float r0 = framework::RandomFloatTaus();
                const float life = std::fma(r0, d.drivenLife[4], d.drivenLife[5]);
                InitParticleChannels(p, block, flags, life);
                p->styleVariant = PickVariantOf(style);
                slotOld->x = mid.x + std::fma(framework::RandomFloatTaus(), d.drivenSpread, -d.drivenSpreadHalf);
                slotOld->y = d.drivenRespawnHeight;
                slotOld->z = mid.z + std::fma(framework::RandomFloatTaus(), d.drivenSpread, -d.drivenSpreadHalf);
                // Without the mark's descriptor in the image no mark task is made.
                if (d.drivenBurstTask != 0) {
                    GuestPtr<TaskNode> mark = framework::SpawnTask(node, 0, 0, 0, 0, 0, 0);
                    if (mark) {
                        mark->descriptor = GuestPtr<framework::TaskDescriptor>(d.drivenBurstTask);
                        const GuestAddress w = mark.Address() + framework::kTaskWorkOffset + 96;
                        StoreFloat(w, slotOld->x);
                        StoreFloat(w + 4, slotOld->y);
                        StoreFloat(w + 8, slotOld->z);
                        StoreFloat(w + 12, 1.0f);
                        StoreFloat(w + 16, life * d.drivenBurstFactor);
                        StoreFloat(w + 20, std::fma(r0, d.drivenBurstScale, d.drivenBurstBase));
                    }
                }
                slotOld->y = framework::RandomFloatTaus() * d.drivenDrop - d.drivenFloor;
                SpawnDrivenTrackedObject(slotOld, owner);
            }
        }
        if (p->phase == kAbsorbed) {
            GuestAddress record = 0;
            const int32_t lane = p->lane;
            // Lanes below 23 read the driven point table (the bone is the lane);
            // a particle without a lane, an owner or a pose stays where it is.
            // Departure: the table begins two entries before the attachment
            // point table, so lanes 0 and 1 have no point of their own: their
            // particles stay too (the console took the two words before it for
            // records).
            if (owner && owner->boneMatrices != 0 && lane >= 0) {
                if (lane < kDrivenFirstPointLane) {
                    record = 0;
                } else if (lane < kAttachPointTableLength) {
                    if (d.drivenPointTable != 0) {
                        record = Load32(d.drivenPointTable + 4u * static_cast<uint32_t>(lane));
                        *bone = lane;
                    }
                } else {
                    record = ResolveAttachPoint(owner, lane, bone);
                }
            }
            if (record != 0 && *bone >= 0) {
                FollowBonePoint(owner, *bone, record, channels->channels[3].value, slotNew, slotOld);
            } else {
                *slotNew = *slotOld;
            }
        } else {
            OffsetPosition(slotNew, slotOld, velocity, drift, step);
            if (p->phase == kLaunched) {
                slotNew->y = slotNew->y - d.drivenFallStep;
                if (slotNew->y <= d.drivenFloor) {
                    p->auxVector.x = static_cast<float>(slotNew->x);
                    p->auxVector.y = d.drivenFloor;
                    p->auxVector.z = static_cast<float>(slotNew->z);
                    velocity->x = 0.0f, velocity->y = 0.0f, velocity->z = 0.0f;
                    p->phase = kResting;
                } else {
                    velocity->x = velocity->x * damping;
                    velocity->y = velocity->y * damping;
                    velocity->z = velocity->z * damping;
                }
            } else if (p->phase == kResting) {
                slotNew->y = slotNew->y + d.drivenRiseStep;
            }
        }
        *cursor = static_cast<uint32_t>(p->next);
    }
}
GUEST_ROUTINE(UpdateDrivenParticleSystem);

DrivenWords DrivenEmission() {
    GuestPtr<fight::ObjectStateWords> w = fight::ObjectStates();
    const GuestAddress at = w.Address();
    return DrivenWords{GuestPtr<be<int32_t>>(fight::kCharacter19VariantAddress),
                       GuestPtr<be<int32_t>>(at + offsetof(fight::ObjectStateWords, modeObjectRequest)),
                       GuestPtr<be<int32_t>>(at + offsetof(fight::ObjectStateWords, glowKind4Count)),
                       GuestPtr<be<int32_t>>(at + offsetof(fight::ObjectStateWords, character19WordA)),
                       GuestPtr<be<int32_t>>(at + offsetof(fight::ObjectStateWords, character19WordB))};
}

// The tracked object of a driven particle is a kind-4 glow (the glow spawn
// is also called FindOrSpawnTrackedObject; it counts its kind-4 objects in
// the tracked count). The float the console passed after its arguments is
// not read by it.
void SpawnDrivenTrackedObject(GuestPtr<Float4> position, GuestPtr<fight::FighterRecord> owner) {
    const GuestAddress record = g_spawnedImageData.drivenModeRecord;
    // Without the driven-mode record in the image no tracked object is made.
    if (record == 0 || *DrivenEmission().trackedCount >= 16) return;
    fight::SpawnGlowObject(position.Address(), record, 12, 4, owner, 0, 0);
}

}  // namespace game::effects
