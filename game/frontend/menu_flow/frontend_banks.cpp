// The front end's variable banks (the state bank beside the state block, the
// work bank in the work area), their animation step, the release routines
// that tear pages down in a fixed order, and the small routines that open a
// front-end screen, end the flow task and spawn the two-choice dialog.
#include "game/frontend/menu_flow/frontend_banks.h"

#include <cmath>

#include "game/framework/task_end.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"

namespace game::frontend {

namespace {

constexpr uint8_t kTaskEndState = 12;
constexpr uint32_t kTaskStateOffset = offsetof(framework::TaskHeader, state);
// Screen descriptors of screens 22, 23 and 24, and their word +120.
constexpr GuestAddress kBankScreenDescriptors[3] = {kPage22Screen, kPage23Screen, kPage24Screen};
constexpr uint32_t kDescriptorModeWord = 120;
// Image constants.
constexpr GuestAddress kMenuTimeScaleDelay = image::kAt82000924;
constexpr GuestAddress kMenuTimeScaleInterval = image::kAt82003F48;
constexpr GuestAddress kRisingStepFactor = image::kAt82003F2C;
constexpr GuestAddress kDialogX = image::kDialogX, kDialogY = image::kDialogY, kDialogDepth = image::kAt820068E8;
constexpr GuestAddress kDialogWidth = image::kDialogWidth, kDialogHeight = image::kAt82009E7C,
                       kDialogFrames = image::kAt8200091C;

GuestAddress WorkArea() { return Load32(kFrontEndWorkAreaWord); }

bool SlotValid(int32_t slot) { return slot >= 0 && slot < kBankSlots; }

// Ends the task in the word (task state 12), if any, and clears the word.
void EndTaskIn(be<uint32_t>& word) {
    if (word != 0) Store8(word.get() + kTaskStateOffset, kTaskEndState);
    word = 0;
}
void EndTaskAt(GuestAddress word) { EndTaskIn(*GuestPtr<be<uint32_t>>(word)); }

// Releases and frees the texture set holder in the word, if any, and clears it.
void FreeTextureSetIn(be<uint32_t>& word) {
    if (word == 0) return;
    render::ReleaseTextureSet(GuestPtr<render::TextureSetHolder>(word.get()));
    platform::OperatorDelete(word.get());
    word = 0;
}

void SetMenuRepeatTiming() {
    input::SetInputRepeatTiming(LoadFloat(kMenuTimeScaleDelay), LoadFloat(kMenuTimeScaleInterval));
}

GuestAddress WorkObjectList(int32_t i) { return WorkArea() + kWorkObjectList + 4 * static_cast<uint32_t>(i); }

// Ends every set task of the 48-list and clears all 48 words.
void EndWorkObjectList() {
    for (int32_t i = 0; i < kWorkObjectListSize; ++i) EndTaskAt(WorkObjectList(i));
}

void CloseDialogElements(FrontEndState& s) {
    RequestObjectClose(s.dialogElement);
    RequestObjectClose(s.dialogElementB);
}

}  // namespace

void SetScreenModeWords(int32_t value) {
    for (GuestAddress descriptor : kBankScreenDescriptors)
        Store32(descriptor + kDescriptorModeWord, static_cast<uint32_t>(value));
}

void EndFrontEndFlowTask() {
    framework::EndCurrentTaskDescendants();
    // The handles from the information panels' to the last task word.
    for (GuestAddress word = kFrontEndStateAddress + offsetof(FrontEndState, panelHandles);
         word <= kFrontEndStateAddress + offsetof(FrontEndState, taskC8); word += 4)
        Store32(word, 0);
}
GUEST_ROUTINE_AT(0x8212FEF0, EndFrontEndFlowTask);

int32_t OpenFrontEndScreen(int32_t screenSet, int32_t reset) {
    if (screenSet != -1) CloseAllScreens(screenSet);
    if (reset != 0) {
        SetScreenModeWords(1);
        FrontEndStateBlock()->choice = 0;
    }
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    const int32_t pad = player != 0 ? static_cast<int8_t>(Load8(player + 2)) : 0;
    return OpenScreenForPad(input::kPadTimeStateAddress +
                            static_cast<uint32_t>(pad) * static_cast<uint32_t>(sizeof(input::PadInputRecord)));
}
GUEST_ROUTINE_AT(0x82130038, OpenFrontEndScreen);

// Departure: the accessors take the slot unchecked on the console; a slot outside the
// 64 of a bank is not written (and reads 0) here, so no caller can reach past
// the banks.
int32_t SetStateByte(int32_t slot, int32_t value) {
    if (SlotValid(slot)) StateBanks()->bytes[slot] = static_cast<int8_t>(value);
    return static_cast<int8_t>(value);
}
GUEST_ROUTINE_AT(0x82130D60, SetStateByte);

int32_t GetStateByte(int32_t slot) { return SlotValid(slot) ? StateBanks()->bytes[slot] : 0; }
GUEST_ROUTINE_AT(0x82130D70, GetStateByte);

float SetStateFloat(int32_t slot, float value) {
    if (SlotValid(slot)) StateBanks()->floats[slot] = value;
    return value;
}
GUEST_ROUTINE_AT(0x82130D88, SetStateFloat);

float GetStateFloat(int32_t slot) { return SlotValid(slot) ? StateBanks()->floats[slot].get() : 0.0f; }
GUEST_ROUTINE_AT(0x82130DA0, GetStateFloat);

int32_t SetWorkByte(int32_t slot, int32_t value) {
    if (SlotValid(slot)) Store8(WorkArea() + kWorkBytes + static_cast<uint32_t>(slot), static_cast<uint8_t>(value));
    return static_cast<int8_t>(value);
}
GUEST_ROUTINE_AT(0x82130DB8, SetWorkByte);

int32_t GetWorkByte(int32_t slot) {
    return SlotValid(slot) ? static_cast<int8_t>(Load8(WorkArea() + kWorkBytes + static_cast<uint32_t>(slot))) : 0;
}
GUEST_ROUTINE_AT(0x82130DD8, GetWorkByte);

float SetWorkFloat(int32_t slot, float value) {
    if (SlotValid(slot)) StoreFloat(WorkArea() + kWorkFloats + 4 * static_cast<uint32_t>(slot), value);
    return value;
}
GUEST_ROUTINE_AT(0x82130E00, SetWorkFloat);

float GetWorkFloat(int32_t slot) {
    return SlotValid(slot) ? LoadFloat(WorkArea() + kWorkFloats + 4 * static_cast<uint32_t>(slot)) : 0.0f;
}
GUEST_ROUTINE_AT(0x82130E20, GetWorkFloat);

void ResetVariableBank(uint32_t endFlag) {
    const GuestAddress work = WorkArea();
    for (uint32_t i = 0; i < static_cast<uint32_t>(kBankSlots); ++i) {
        be<uint32_t>& object = *GuestPtr<be<uint32_t>>(work + kWorkObjectWords + 4 * i);
        if (endFlag != 0 && object != 0) Store8(object.get() + kTaskStateOffset, kTaskEndState);
        object = 0;
        Store8(work + kWorkBytes + i, 0);
        StoreFloat(work + kWorkFloats + 4 * i, 1.0f);
    }
}
GUEST_ROUTINE_AT(0x82130E40, ResetVariableBank);

void ReleaseFrontEndSetA(GuestPtr<be<uint32_t>> elementWord) {
    if (*elementWord != 0) RequestObjectClose(*elementWord);
    *elementWord = 0;
    FrontEndState& s = *FrontEndStateBlock();
    EndTaskIn(s.taskBC);
    EndTaskIn(StateBanks()->taskA);
    ResetVariableBank(1);
    FreeTextureSetIn(TextureSetWords()->setA);
}
GUEST_ROUTINE_AT(0x821316C0, ReleaseFrontEndSetA);

void ReleaseFrontEndSetB(GuestPtr<be<uint32_t>> elementWord) {
    if (*elementWord != 0) RequestObjectClose(*elementWord);
    *elementWord = 0;
    EndTaskIn(StateBanks()->taskB);
}
GUEST_ROUTINE_AT(0x82131780, ReleaseFrontEndSetB);

void FreeTaskTextureSet() {
    GuestPtr<framework::TaskNode> task = framework::Scheduler()->current;
    if (!task) return;
    const GuestAddress holder = Load32(task.Address() + framework::kTaskWorkOffset);
    if (holder == 0) return;
    render::ReleaseTextureSet(GuestPtr<render::TextureSetHolder>(holder));
    platform::OperatorDelete(holder);
}
GUEST_ROUTINE_AT(0x82131960, FreeTaskTextureSet);

void ReleaseFrontEndSetC(GuestPtr<be<uint32_t>> elementWord) {
    if (*elementWord != 0) RequestObjectClose(*elementWord);
    *elementWord = 0;
    EndTaskIn(StateBanks()->taskC1);
    EndTaskIn(StateBanks()->taskC2);
    FreeTextureSetIn(TextureSetWords()->setC);
}
GUEST_ROUTINE_AT(0x821319A8, ReleaseFrontEndSetC);

void StepBankValue(int32_t slot, float low, float high, float step, int32_t selector) {
    const bool work = selector == 1;
    const float v = work ? GetWorkFloat(slot) : GetStateFloat(slot);
    const int32_t d = work ? GetWorkByte(slot) : GetStateByte(slot);
    auto setFloat = work ? SetWorkFloat : SetStateFloat;
    auto setByte = work ? SetWorkByte : SetStateByte;
    if (d == -1) {
        const float next = v - step;
        if (next >= low) {
            setFloat(slot, next);
        } else {
            setFloat(slot, low);
            setByte(slot, 0);
        }
    } else if (d == 1) {
        const float next = std::fmaf(step, LoadFloat(kRisingStepFactor), v);
        if (next <= high) {
            setFloat(slot, next);
        } else {
            setFloat(slot, high);
            setByte(slot, 0);
        }
    }
}
GUEST_ROUTINE_AT(0x82131D00, StepBankValue);

void ReleaseFrontEndObject() {
    FrontEndState& s = *FrontEndStateBlock();
    if (s.pageElement != 0) RequestObjectClose(s.pageElement);
    EndTaskIn(s.taskBC);
    EndTaskIn(s.taskC0);
    ResetVariableBank(1);
    SetScreenModeWords(3);
    FreeTextureSetIn(TextureSetWords()->object);
}
GUEST_ROUTINE_AT(0x82131E50, ReleaseFrontEndObject);

void ReleaseFrontEndSetD() {
    FrontEndState& s = *FrontEndStateBlock();
    CloseDialogElements(s);
    EndTaskAt(WorkObjectList(0));
    EndTaskIn(s.taskC4);
    for (int32_t i = 1; i <= 16; ++i) EndTaskAt(WorkObjectList(i));
    if (s.bufferSlot != 0) fight::ReleaseBufferSlot(s.bufferSlot);
    s.bufferSlot = 0;
    FreeTextureSetIn(TextureSetWords()->setD1);
    FreeTextureSetIn(TextureSetWords()->setD2);
    EndWorkObjectList();
    SetScreenModeWords(2);
    SetMenuRepeatTiming();
}
GUEST_ROUTINE_AT(0x82131F28, ReleaseFrontEndSetD);

void ReleaseFrontEndSetE() {
    FrontEndState& s = *FrontEndStateBlock();
    CloseDialogElements(s);
    EndTaskIn(s.taskC8);
    EndWorkObjectList();
    SetScreenModeWords(4);
    SetMenuRepeatTiming();
}
GUEST_ROUTINE_AT(0x821323A8, ReleaseFrontEndSetE);

void CloseMenuDialog() {
    FrontEndState& s = *FrontEndStateBlock();
    RequestObjectClose(s.dialogElement);
    const uint32_t state = s.menuState;
    if (state == 0x103 || state == 0x104) SetScreenModeWords(6);
    else if (state == 0x105) SetScreenModeWords(4);
}
GUEST_ROUTINE_AT(0x82132488, CloseMenuDialog);

void SpawnMenuDialogElement() {
    const float frames = LoadFloat(kDialogFrames);
    const GuestAddress element = SpawnScreenElementTask(
        framework::Scheduler()->current, LoadFloat(kDialogX), LoadFloat(kDialogY), LoadFloat(kDialogDepth),
        LoadFloat(kDialogWidth), LoadFloat(kDialogHeight), frames, frames, 0, 0, 0, 1);
    FrontEndState& s = *FrontEndStateBlock();
    s.dialogElement = element;
    s.inputLock = 0;
    s.timer = 0;
    s.pageTurn = 1;
}
GUEST_ROUTINE_AT(0x82132530, SpawnMenuDialogElement);

void ReleaseFrontEndSetF() {
    FrontEndState& s = *FrontEndStateBlock();
    CloseDialogElements(s);
    EndTaskIn(StateBanks()->taskF1);
    EndTaskIn(StateBanks()->taskF2);
    EndTaskIn(StateBanks()->taskF3);
    SetMenuRepeatTiming();
    FreeTextureSetIn(TextureSetWords()->setF);
}
GUEST_ROUTINE_AT(0x821325D0, ReleaseFrontEndSetF);

// A mode task's end routine; the word is cleared, so a second call releases
// nothing.
void ReleaseMenuTextureSet() { FreeTextureSetIn(TextureSetWords()->introSet); }
GUEST_ROUTINE_AT(0x82134E80, ReleaseMenuTextureSet);

}  // namespace game::frontend
