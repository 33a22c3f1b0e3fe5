// The fight layer element and its layer-fade companion.
#include "game/text/elements/fight_layer.h"

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/render/lights/light_environment.h"
#include "game/text/elements/text_popup.h"

namespace game::text {

using framework::TaskNode;
using render::LightRecord;

namespace {

constexpr int32_t kFighterReady = 5;

GuestPtr<render::LightEnvironment> DrawOwner() { return render::LightEnvironmentPointer(); }
float LayerFrameTime() { return input::PadTime()->frameStepFactor; }

// The screen fade lets the element run: its first value above the first
// threshold and its second below the second. No fade object: it waits.
bool FadeAllows() {
    const FightLayerImageData& k = g_fightLayerImageData;
    const GuestAddress fade = Load32(framework::kScreenEffectPointerAddress);
    if (fade == 0) return false;
    return LoadFloat(fade + kFadeStateDimOffset) > k.dimThreshold &&
           LoadFloat(fade + kFadeStateFadeOffset) < k.fadeThreshold;
}

// A fighter is ready to draw once its character data is in place.
bool FightersReady() {
    return fight::GetFighterRecord(0)->loadState1 == kFighterReady &&
           fight::GetFighterRecord(1)->loadState1 == kFighterReady;
}

}  // namespace

// ---- reached by placeholder ----

void InstallFightLayerDescriptor(GuestPtr<TaskNode> node) {
    InstallMatchTextDescriptor(node, offsetof(MatchTextGlobals, fightLayer), GUEST_ADDRESS_OF(StartFightLayerElement),
                               GUEST_ADDRESS_OF(UpdateFightLayerElement), GUEST_ADDRESS_OF(EndFightLayerElement), 0);
}
GUEST_ROUTINE(InstallFightLayerDescriptor);

void StartFightLayerElement(GuestPtr<TaskNode> node) {
    const FightLayerImageData& k = g_fightLayerImageData;
    LightRecord& r = *FightLayerRecord(node);
    r.flags = static_cast<uint8_t>(r.flags | 0x40);
    r.lightClass = render::LightTypeClass(kFightLayerClassType);
    r.keyLevel = 253;
    r.type = 8;
    r.slotWeight = 1.0f;
    r.mainWeight = 1.0f;
    r.intensity = 1.0f;
    r.unscaled = 1;
    r.directionMode = 2;
    r.param0 = k.param0;
    r.level = 2u;
    r.curve = 0u;
    r.basePosition = framework::Float4{0.0f, k.positionY, k.movingStart, 1.0f};
    r.baseColour = framework::Float4{k.colourHue, 0.5f, 0.0f, 1.0f};
    node->wordC = 1u;
    node->command = uint16_t{framework::kTaskCommandDelay};
    node->counter = kFightLayerHoldFrames;
    // Departure: the companion's parent is the element's third ancestor; with fewer
    // ancestors, the highest there is (the console read through parents of 0).
    GuestPtr<TaskNode> parent = node;
    for (int i = 0; i < 3 && parent->parent; ++i) parent = parent->parent;
    if (parent.Address() == node.Address()) parent = GuestPtr<TaskNode>(nullptr);
    GuestPtr<TaskNode> companion = framework::SpawnTask(parent, 0, kLayerFadePriority, 0, 0, 0, 0);
    if (!companion) return;
    companion->flags = static_cast<uint16_t>(companion->flags | framework::kTaskRunsWhilePaused);
    InstallMatchTextDescriptor(companion, offsetof(MatchTextGlobals, layerFade), 0,
                               GUEST_ADDRESS_OF(UpdateLayerFadeCompanion), 0, 0);
    companion->float48 = k.layerStart;
    LayerFade& c = *GuestPtr<LayerFade>(companion.Address() + framework::kTaskWorkOffset);
    c.owner = node;
    c.ownerSerial = node->serial;
}
GUEST_ROUTINE(StartFightLayerElement);

void UpdateFightLayerElement(GuestPtr<TaskNode> node) {
    const FightLayerImageData& k = g_fightLayerImageData;
    if (!FadeAllows()) return;
    if (fight::GetFighterRecord(0)->active == 0 || fight::GetFighterRecord(1)->active == 0) {
        node->command = uint16_t{framework::kTaskCommandEnd};
        return;
    }
    if (!FightersReady()) return;
    LightRecord& r = *FightLayerRecord(node);
    const uint32_t frames = node->word44;
    if (frames == 1u) CallRegistered<&render::LinkLightToSets>(DrawOwner(), FightLayerRecord(node), kFightLayerMask);
    node->word44 = frames + 1u;
    if (static_cast<int32_t>(frames) > 0) r.basePosition.z = r.basePosition.z + LayerFrameTime() * k.movingSpeed;
    r.baseColour.z = framework::ClampFloat(r.baseColour.z + k.fadeStep, 0.0f, 1.0f);
}
GUEST_ROUTINE(UpdateFightLayerElement);

void EndFightLayerElement(GuestPtr<TaskNode> node) {
    CallRegistered<&render::UnlinkLightFromSets>(DrawOwner(), FightLayerRecord(node), kFightLayerMask,
                                                 GuestPtr<render::LightLink>());
}
GUEST_ROUTINE(EndFightLayerElement);

void UpdateLayerFadeCompanion(GuestPtr<TaskNode> node) {
    const FightLayerImageData& k = g_fightLayerImageData;
    const LayerFade& c = *GuestPtr<LayerFade>(node.Address() + framework::kTaskWorkOffset);
    GuestPtr<TaskNode> owner = c.owner;
    if (!owner || owner->serial != c.ownerSerial) {
        node->command = uint16_t{framework::kTaskCommandEnd};
        return;
    }
    const float moving = FightLayerRecord(owner)->basePosition.z;
    if (framework::Scheduler()->manager->pause == 0 && owner->counter == 0 && moving > 0.0f)
        node->float48 = framework::ClampFloat(node->float48 + LayerFrameTime() * k.layerSpeed, 0.0f, 1.0f);
    CallRegistered<&render::SetFloatSlots140>(DrawOwner(), kFightLayerMask, static_cast<float>(node->float48));
}
GUEST_ROUTINE(UpdateLayerFadeCompanion);

}  // namespace game::text
