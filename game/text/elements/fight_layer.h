// The fight layer element: a draw record in draw layers 1 and 2 whose moving
// value advances with time and whose fade value rises to 1.0, while both
// fighters take part; and its companion, which raises the two layers' float
// slot to 1.0 once the element is under way (also while paused).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/lights/light_records.h"
#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr uint32_t kFightLayerMask = 0x80000006;  // layers 1 and 2
inline constexpr int16_t kFightLayerHoldFrames = 40;
inline constexpr int32_t kLayerFadePriority = 599;
inline constexpr uint32_t kFightLayerClassType = 8;     // the class comes from LightTypeClassTable entry 8
inline constexpr uint32_t kFadeStateDimOffset = 0x50;   // the screen-fade object's first watched value
inline constexpr uint32_t kFadeStateFadeOffset = 0xBC;  // its second

// The companion's work area.
struct LayerFade {
    GuestPtr<framework::TaskNode> owner;  // +0x00  the element's node
    be<uint32_t> ownerSerial;             // +0x04  its serial at the spawn
};
static_assert(sizeof(LayerFade) == 8);
static_assert(sizeof(render::LightRecord) <= framework::kTaskWorkSize);

// ---- game-image data named by its role (host memory) -----------------------
struct FightLayerImageData {
    float param0 = 1.0f;         // the record's +0x4C
    float positionY = 0.0f;      // base position y
    float movingStart = 0.0f;    // base position z: the moving value
    float colourHue = 0.0f;      // base colour x
    float movingSpeed = 1.0f;    // per time unit
    float fadeStep = 0.05f;      // per frame
    float dimThreshold = 0.5f;   // the fade object's first value must be above it
    float fadeThreshold = 0.5f;  // its second value must be below it
    float layerStart = 0.0f;     // the companion's start value
    float layerSpeed = 1.0f;     // per time unit
};
inline FightLayerImageData g_fightLayerImageData;

void StartFightLayerElement(GuestPtr<framework::TaskNode> node);    // start
void UpdateFightLayerElement(GuestPtr<framework::TaskNode> node);   // update
void EndFightLayerElement(GuestPtr<framework::TaskNode> node);      // end
void UpdateLayerFadeCompanion(GuestPtr<framework::TaskNode> node);  // update
// Writes the element's descriptor and points the node at it.
void InstallFightLayerDescriptor(GuestPtr<framework::TaskNode> node);

inline GuestPtr<render::LightRecord> FightLayerRecord(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<render::LightRecord>(node.Address() + framework::kTaskWorkOffset);
}

}  // namespace game::text
