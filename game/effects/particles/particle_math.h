// Small helpers shared by the particle tasks and their emitters: the
// particle and velocity of an index, three-lane vector steps on host values
// and the centred random vector of the game's generator A.
#pragma once

#include <cstdint>

#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/framework/math/math_native.h"
#include "game/framework/random.h"

namespace game::effects::particles {

using framework::native::Vec4;

inline GuestPtr<BurstParticle> ParticleAt(GuestPtr<EffectKindTask> t, uint32_t i) {
    return GuestPtr<BurstParticle>(t->particles + sizeof(BurstParticle) * i);
}
inline GuestPtr<ParticleVelocity> VelocityAt(GuestPtr<EffectKindTask> t, uint32_t i) {
    return GuestPtr<ParticleVelocity>(t->velocities + sizeof(ParticleVelocity) * i);
}
inline Vec4 Velocity(const ParticleVelocity& v) {
    return framework::native::Load(*reinterpret_cast<const framework::Float4*>(&v));
}
inline void PutVelocity(ParticleVelocity& v, const Vec4& value) {
    framework::native::Store(*reinterpret_cast<framework::Float4*>(&v), value);
}
// Three lanes; w keeps the first operand's.
inline Vec4 Add3(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline Vec4 Scale3(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w}; }
// Three draws for the look (generator A offline), each less one half (x first).
inline Vec4 RandomCentred3() {
    const float x = framework::LookRandomFloat() - LoadFloat(image::kHalf);
    const float y = framework::LookRandomFloat() - LoadFloat(image::kHalf);
    const float z = framework::LookRandomFloat() - LoadFloat(image::kHalf);
    return {x, y, z, 0.0f};
}

}  // namespace game::effects::particles
