// The front end's start-up routines: the character panel floats, the seal of
// the settings block, the state-word reset, the controlling pad's word and
// the camera's menu pose.
#include "game/frontend/menu_flow/frontend_startup.h"

#include "game/camera/camera_controller.h"
#include "game/flow/match/character_tables.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"

namespace game::frontend {

namespace {

constexpr uint32_t kPanelKind = 14;
constexpr GuestAddress kPanelFloatFactor = image::kAt82000958;
constexpr uint32_t kSettingsBlockSize = sizeof(FrontEndSettingsBlock);
constexpr GuestAddress kCameraInput = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 408;
constexpr GuestAddress kCameraFloatA = image::kAt82006F94;
constexpr GuestAddress kCameraFloatB = image::kAt82006FF8;
// Room on the stack for the record row FillRecordRow fills;
// the front end reads its byte +0 (the panel's slot) and float +36.
constexpr uint32_t kPanelRecordSize = 0x100;
constexpr uint32_t kPanelRecordValue = 36;

GuestAddress ControllingPlayer() { return flow::GetGameState()->controllingPlayer; }

}  // namespace

void FillCharacterPanelFloats() {
    guest::GuestStackFrame frame(kPanelRecordSize + 16);
    const GuestAddress record = frame.Take(kPanelRecordSize, 16);
    for (int32_t i = 0; i < kCharacterPanelFloatCount; ++i) {
        CallRegistered<&FillRecordRow>(Records(), record, kPanelKind, i);
        const uint32_t b = Load8(record);
        // Departure: the console stored at 0x82574FE8 + 4 * b with b unchecked: a byte
        // of 25 or more wrote past the 25 floats. Such a panel is skipped.
        if (b >= static_cast<uint32_t>(kCharacterPanelFloatCount)) continue;
        StoreFloat(kCharacterPanelFloatsAddress + 4 * b,
                   LoadFloat(record + kPanelRecordValue) * LoadFloat(kPanelFloatFactor));
    }
}
GUEST_ROUTINE_AT(0x8212FF80, FillCharacterPanelFloats);

float GetCharacterPanelFloat(int32_t code) {
    const int32_t i = flow::FindCharacterIndexByCode(code);
    if (i < 0 || i >= kCharacterPanelFloatCount) return 0.0f;
    return LoadFloat(kCharacterPanelFloatsAddress + 4 * static_cast<uint32_t>(i));
}
GUEST_ROUTINE_AT(0x8212FFF0, GetCharacterPanelFloat);

void SealSettingsBlock(GuestPtr<FrontEndState> base, GuestAddress block) {
    base->settings = block;
    int32_t sum = 0;
    for (uint32_t i = 0; i < kSettingsBlockSize; ++i) sum += static_cast<int8_t>(Load8(block + i));
    base->checksum = sum;
    base->category = 0;
    base->entry = 0;
    base->bookIndex = 0;
    base->musicTrack = 0;
    const GuestAddress player = ControllingPlayer();
    base->controllingPlayer = player != 0 ? static_cast<int8_t>(Load8(player)) : 0;
}
GUEST_ROUTINE_AT(0x82130170, SealSettingsBlock);

void ResetFrontEndStateWords(GuestPtr<FrontEndState> base) {
    for (uint32_t offset = 8; offset <= 200; offset += 4) {
        if (offset == offsetof(FrontEndState, word24) || offset == offsetof(FrontEndState, controllingPlayer)) continue;
        Store32(base.Address() + offset, 0);
    }
    base->visitedValue = 0.0f;
}
GUEST_ROUTINE_AT(0x821301E0, ResetFrontEndStateWords);

uint32_t GetActivePadWord() {
    const GuestAddress player = ControllingPlayer();
    if (flow::GetGameState()->restartWord != 0 || player == 0) return 0;
    const uint32_t pad = static_cast<uint32_t>(static_cast<int8_t>(Load8(player + 2)));
    return (GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad)->pressed;
}
GUEST_ROUTINE_AT(0x821307D0, GetActivePadWord);

uint32_t GetActiveMovementWord() {
    const GuestAddress player = ControllingPlayer();
    if (flow::GetGameState()->restartWord != 0 || player == 0) return 0;
    const int32_t pad = static_cast<int8_t>(Load8(player + flow::kFighterPadOffset));
    return GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress +
                                           sizeof(input::PadInputRecord) * static_cast<uint32_t>(pad))
        ->repeat;
}

void ApplyFrontEndParameters() {
    camera::ControllerPtr controller = camera::ActiveCameraController();
    camera::SetupCameraFromDefaults(controller, 0, 2, kCameraInput, 1.0f, 0.0f);
    camera::SelectCameraChild(controller, 0);
    const GuestAddress child = camera::CameraGetChild(controller, 0).Address();
    if (child == 0) return;  // no camera child: nothing to pose
    CallVirtual<void>(child, 17, LoadFloat(kCameraFloatA), LoadFloat(kCameraFloatB));
    CallVirtual<void>(child, 13, LoadFloat(kCameraFloatA), LoadFloat(kCameraFloatB), LoadFloat(image::kCameraFloatC));
}
GUEST_ROUTINE_AT(0x821308E8, ApplyFrontEndParameters);

}  // namespace game::frontend
