// The emitter task of a spawned object: it takes new particles from the object's particle system,
// places and launches them, and ends itself when its lifetime runs out.
#pragma once

#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// The emitter task.
void StartEmitterTask(GuestPtr<framework::TaskNode> node);
void RunEmitterTask(GuestPtr<framework::TaskNode> node);
void EndEmitterTask(GuestPtr<framework::TaskNode> node);
void EmitParticles(GuestPtr<ObjectEmitter> emitter, int32_t count);

}  // namespace game::effects
