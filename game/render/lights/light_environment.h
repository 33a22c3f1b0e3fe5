// The light environment: set-up, the link pool, linking lights into sets and
// unlinking them, light records and the per-set parameters.
#pragma once

#include "game/render/lights/light_records.h"
#include "guest/kit.h"

namespace game::render {

// Points both environment words at the environment's place and fills the
// animation descriptor; part of loading the image.
void PlaceLightEnvironment();

void InitLightEnvironment(GuestPtr<LightEnvironment> env);
// Also called InitDrawNodePool.
int32_t AttachLightLinkPool(GuestPtr<LightEnvironment> env, GuestPtr<LightLink> pool, int32_t count);  // 0x821FABA0
void ResetLightEnvironment(GuestPtr<LightEnvironment> env);
// Also called RegisterDrawNodes.
int32_t LinkLightToSets(GuestPtr<LightEnvironment> env, GuestPtr<LightRecord> light, uint32_t mask);  // 0x821FAC38
void AddLinkToLightRing(GuestPtr<LightLink> link);
// Also called UnregisterDrawNodes.
int32_t UnlinkLightFromSets(GuestPtr<LightEnvironment> env, GuestPtr<LightRecord> light, uint32_t selector,
                            GuestPtr<LightLink> link);  // 0x821FADC0
uint32_t MaskToBitIndex(uint32_t selector);             // 0x821FA860
uint32_t Vec4HasNaN(GuestPtr<framework::Float4> v);
void StopLightAnimation(GuestPtr<LightRecord> light);

// Also called ClearLayerViewSetup.
void ClearLightRecord(GuestPtr<LightRecord> light);  // 0x821F9870
// Also called PickSlotByByte.
void CopyLightName(GuestPtr<LightRecord> light, GuestAddress name);  // 0x821F98E8
// Also called SetLayerViewKind9.
void SetupLightPair(GuestPtr<LightRecord> first, GuestPtr<LightRecord> second, float pitch, float yaw, float scale,
                    float strength);  // 0x821F9CF8
void SetupPairedLight(GuestPtr<LightRecord> light, GuestPtr<LightRecord> partner, uint32_t unused3, uint32_t unused4,
                      uint32_t unused5, uint32_t level, float pitch, float yaw, float scale);
void SetFloatSlots140(GuestPtr<LightEnvironment> env, uint32_t selector, float value);
void SetFloatSlots268(GuestPtr<LightEnvironment> env, uint32_t selector, float value);  // 0x821FA8E8
void MarkLightSets(GuestPtr<LightEnvironment> env, uint32_t selector);
void RequestLightSetUpdate(GuestPtr<LightEnvironment> env, GuestPtr<framework::Float4> position, uint32_t selector);
void AddToLightSetGlare(GuestPtr<LightEnvironment> env, uint32_t selector, float value);
void ClearLightSetReferences(GuestPtr<LightEnvironment> env);

}  // namespace game::render
