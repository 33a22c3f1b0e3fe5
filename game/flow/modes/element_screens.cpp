// The element screens A to D and their shared confirm test.
#include "game/flow/modes/element_screens.h"

#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/text/hud_popup.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/screen_support.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

constexpr uint32_t kConfirmButtons = 0xC020;
constexpr int32_t kSceneKindElement = 6;

// The element under the mode task, with the generic descriptor; nothing when
// no node is free (the screen then waits, as the console's did).
void SpawnElement(GuestPtr<framework::TaskNode> node, GuestAddress name, GuestAddress start, GuestAddress update,
                  GuestAddress end) {
    if (GuestPtr<framework::TaskNode> e = framework::SpawnTask(node, 0, 0, name, start, update, end))
        e->descriptor = framework::kGenericTaskDescriptorAddress;
}

void ToFrontEnd(float from, float to, int32_t frames) {
    CallRegistered<&sound::SetMusicVolume>(from, to, frames, 1);
    CallRegistered<&progress::RequestModeSixteen>(kElementScreenFront);
}

// Screens A and B: the fade in on their first counted frame, then the wait
// for the element's done byte.
void UpdateFadedElementScreen(GuestPtr<framework::TaskNode> node, bool done) {
    if (CallRegistered<&framework::DimUpdate>() != 0u) return;
    if (node->word44 == 0u) {
        const float black = LoadFloat(kZeroFloatAddress);
        framework::FadeStart(2, 60, black, black, black);
        input::PadTime()->frameHoldRequest = 0;
    }
    if (done) ToFrontEnd(LoadFloat(kMusicFadeFromAddress), 0.0f, 30);
    node->word44 = node->word44 + 1;
}

}  // namespace

void StartElementScreenA(GuestPtr<framework::TaskNode> node) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    switch (GetGameState()->word24) {
        case 11:
            SpawnElement(node, image::kElementNameA0, GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup0),
                         GUEST_ADDRESS_OF(frontend::UpdatePictureGallery),
                         GUEST_ADDRESS_OF(frontend::EndPictureGallery));
            break;
        case 12:
            SpawnElement(node, image::kElementNameA1, GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup1),
                         GUEST_ADDRESS_OF(frontend::UpdatePictureGallery),
                         GUEST_ADDRESS_OF(frontend::EndPictureGallery));
            break;
        case 13:
            SpawnElement(node, image::kElementNameA0, GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup2),
                         GUEST_ADDRESS_OF(frontend::UpdatePictureGallery),
                         GUEST_ADDRESS_OF(frontend::EndPictureGallery));
            break;
        default:
            break;  // no element: the screen waits until another request ends it
    }
    CallRegistered<&sound::PlayMusicTrack>(kElementScreenMusic, 0, 0, 0);
    SetSceneKindForMode(kSceneKindWordAddress, kSceneKindElement);
}
GUEST_ROUTINE_AT(0x821D2BC0, StartElementScreenA);

void StartElementScreenB(GuestPtr<framework::TaskNode> node) {
    SpawnElement(node, image::kElementNameB, GUEST_ADDRESS_OF(frontend::StartItemGallery),
                 GUEST_ADDRESS_OF(frontend::UpdateItemGallery), GUEST_ADDRESS_OF(frontend::EndItemGallery));
    CallRegistered<&sound::PlayMusicTrack>(kElementScreenMusic, 0, 0, 0);
    SetSceneKindForMode(kSceneKindWordAddress, kSceneKindElement);
}
GUEST_ROUTINE_AT(0x821D2CA8, StartElementScreenB);

void StartElementScreenC(GuestPtr<framework::TaskNode> node) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    SpawnElement(node, image::kElementNameCD, GUEST_ADDRESS_OF(text::BeginPresentationOne),
                 GUEST_ADDRESS_OF(text::RunPresentationOne), GUEST_ADDRESS_OF(text::EndPresentationOne));
    SetSceneKindForMode(kSceneKindWordAddress, kSceneKindElement);
}
GUEST_ROUTINE_AT(0x821D2D38, StartElementScreenC);

void StartElementScreenD(GuestPtr<framework::TaskNode> node) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    SpawnElement(node, image::kElementNameCD, GUEST_ADDRESS_OF(text::BeginPresentationTwo),
                 GUEST_ADDRESS_OF(text::RunPresentationTwo), GUEST_ADDRESS_OF(text::EndPresentationTwo));
    SetSceneKindForMode(kSceneKindWordAddress, kSceneKindElement);
}
GUEST_ROUTINE_AT(0x821D2DC8, StartElementScreenD);

void StartElementScreenE(GuestPtr<framework::TaskNode> node) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    SpawnElement(node, image::kElementNameE, GUEST_ADDRESS_OF(text::BeginCharacterPresentation),
                 GUEST_ADDRESS_OF(text::RunCharacterPresentation), GUEST_ADDRESS_OF(text::EndCharacterPresentation));
    SetSceneKindForMode(kSceneKindWordAddress, kSceneKindElement);
}
GUEST_ROUTINE_AT(0x821D2EE8, StartElementScreenE);

void UpdateElementScreenA(GuestPtr<framework::TaskNode> node) {
    UpdateFadedElementScreen(node, CallRegistered<&frontend::IsPictureGalleryExitRequested>() != 0);
}
GUEST_ROUTINE_AT(0x821D1508, UpdateElementScreenA);

void UpdateElementScreenB(GuestPtr<framework::TaskNode> node) {
    UpdateFadedElementScreen(node, CallRegistered<&frontend::IsGalleryExitRequested>() != 0);
}
GUEST_ROUTINE_AT(0x821D15C0, UpdateElementScreenB);

void UpdateElementScreenCD(GuestPtr<framework::TaskNode> node) {
    if (static_cast<int32_t>(static_cast<uint32_t>(node->word44)) > 30 &&
        CallRegistered<&text::GetScreenFlagByteA>() != 0u &&
        (CallRegistered<&text::GetScreenFlagByteB>() != 0u || PressedConfirm() == 1))
        ToFrontEnd(LoadFloat(kMusicFadeFromAddress), LoadFloat(kMusicFadeToAddress), 0);
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D2E58, UpdateElementScreenCD);

uint32_t PressedConfirm() {
    GuestPtr<input::PadInputRecord> record(framework::GetPlayerRecordSlot());
    // Departure: no pad record: no press (the console read the null page).
    if (!record || (static_cast<uint32_t>(record->pressed) & kConfirmButtons) == 0) return 0;
    CallRegistered<&sound::PlaySoundEffect>(3, LoadFloat(kZeroFloatAddress));
    return 1;
}
GUEST_ROUTINE_AT(0x821D1DF0, PressedConfirm);

}  // namespace game::flow
