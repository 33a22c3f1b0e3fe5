// The front end's screen manager.
#include "game/frontend/screens.h"

namespace game::frontend {

GUEST_PENDING_AT(0x82199EC0, ResetOptionRecords, ());
GUEST_PENDING_AT(0x8219A150, ResetPadConfigRecords, ());
GUEST_PENDING_AT(0x82174348, SetUpMenuRecordSet, (GuestAddress record), record);
GUEST_PENDING_AT(0x82174DC0, GetCaptionWindowConstant, ());

GUEST_PENDING_AT(0x8219A7A8, ClearFighterPanelWords, (GuestAddress object, GuestAddress fighter), object, fighter);
GUEST_PENDING_AT(0x8219A7D8, RefreshPlayerPadEntry, (GuestAddress object, GuestAddress fighter), object, fighter);

GUEST_PENDING_AT(0x821746F8, SetUpCharacterPanel,
                 (GuestAddress templateRecord, GuestAddress record, int32_t kind, int32_t index), templateRecord,
                 record, kind, index);

// ---- reached by the fighter damage step (not built yet) ----
GUEST_PENDING_AT(0x8219A8C8, QueryPadRumble, (GuestAddress service, int32_t pad), service, pad);

// ---- reached by the match screens (not built yet) ----

// ---- reached by the match start (not built yet) ----


// ---- sub-screens the menu hub opens (not built yet) ----
GUEST_PENDING_AT(0x82173140, SetUpPageViewer, (GuestAddress node, GuestAddress result, GuestAddress padRecord), node,
                 result, padRecord);
GUEST_PENDING_AT(0x82172DA0, SetUpConfirmDialog,
                 (GuestAddress node, GuestAddress result, GuestAddress padRecord, GuestAddress textureData), node,
                 result, padRecord, textureData);
GUEST_PENDING_AT(0x82173000, SetUpAudioOptionsScreen,
                 (GuestAddress node, GuestAddress result, GuestAddress padRecord, GuestAddress textureData,
                  GuestAddress soundBuffer),
                 node, result, padRecord, textureData, soundBuffer);
GUEST_PENDING_AT(0x8219A8E8, OpenPadConfigScreen,
                 (GuestAddress node, int32_t pad, GuestAddress padRecord, GuestAddress result, GuestAddress slot),
                 node, pad, padRecord, result, slot);
GUEST_PENDING_AT(0x8219B1F0, ConstructSingleOptionScreen,
                 (GuestAddress node, GuestAddress padRecord, GuestAddress result, GuestAddress scratch,
                  uint32_t scratchSize, GuestAddress slot),
                 node, padRecord, result, scratch, scratchSize, slot);
GUEST_PENDING_AT(0x8219AC00, ConstructOptionListScreen,
                 (GuestAddress node, GuestAddress padRecord, GuestAddress result, GuestAddress slot), node, padRecord,
                 result, slot);

}  // namespace game::frontend
