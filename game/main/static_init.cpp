// The game's static initialisers and their exit routines.
#include "game/flow/play_record.h"
#include "game/main/static_init.h"

#include <cstring>

#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/modes/game_reset.h"
#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/opponent/cpu_records.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/device/occlusion_query.h"
#include "game/render/draw/text_layout.h"
#include "game/render/model_instance.h"
#include "game/render/view_records.h"
#include "game/sound/music.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_state.h"
#include "game/text/screens/button_assignments.h"
#include "standins/crt/startup.h"

namespace game::main {

namespace {

constexpr uint32_t kViewCameraOffset = 1700;
constexpr uint32_t kViewSecondOffset = 1976;
constexpr uint32_t kViewRenderOffset = 4464;
constexpr uint32_t kViewClearedOffset = 4496;
constexpr uint32_t kViewClearedBytes = 448;
constexpr uint32_t kViewFlagOffset = 4944;
constexpr uint32_t kViewCount = 5;

}  // namespace

// The four controller slots' button assignments (also read as a byte
// pattern table) start at the default.
void InitButtonAssignmentTable() { text::ResetButtonAssignments(); }
GUEST_ROUTINE(InitButtonAssignmentTable);

void InitPlayRecordGlobal() {
    // The saved block, then the match kinds and the flags.
    std::memset(HostPtr(flow::kPlayRecordAddress + offsetof(flow::PlayRecord, totalSeconds)), 0,
                flow::kPlayRecordBlockSize);
    flow::PlayRecord& record = *flow::GetPlayRecord();
    record.matchKind = 19;
    record.previousMatchKind = 19;
    record.flags = 0;
    crt::AtExit(GUEST_ADDRESS_OF(ExitPlayRecordGlobal));
}
GUEST_ROUTINE_AT(0x824D28A0, InitPlayRecordGlobal);

void InitFighterRecordGlobals() {
    flow::ConstructFighterRecordMembers(fight::kFighterRecord0Address);
    flow::ConstructFighterRecordMembers(fight::kFighterRecord1Address);
    crt::AtExit(GUEST_ADDRESS_OF(ExitFighterRecordGlobals));
}
GUEST_ROUTINE_AT(0x824D2990, InitFighterRecordGlobals);

void ExitPlayRecordGlobal() { Store32(flow::kPlayRecordAddress, kPlayRecordBaseClass); }
GUEST_ROUTINE_AT(0x824D3858, ExitPlayRecordGlobal);

void ExitFighterRecordGlobals() {
    flow::DestroyFighterRecordMembers(fight::kFighterRecord1Address);
    flow::DestroyFighterRecordMembers(fight::kFighterRecord0Address);
}
GUEST_ROUTINE_AT(0x824D38E8, ExitFighterRecordGlobals);

void InitBufferSlotGlobals() {
    for (uint32_t k = 0; k < fight::kBufferSlotCount; ++k)
        fight::InitBufferSlot(fight::kBufferSlotsAddress + fight::kBufferSlotSize * k);
    crt::AtExit(GUEST_ADDRESS_OF(ExitBufferSlotGlobals));
}
GUEST_ROUTINE(InitBufferSlotGlobals);

void ExitBufferSlotGlobals() {
    for (uint32_t k = fight::kBufferSlotCount; k-- > 0;)
        CallRegistered<&render::DestroyModelInstance>(fight::kBufferSlotsAddress + fight::kBufferSlotSize * k +
                                                      fight::kBufferSlotModelInstanceOffset);
}
GUEST_ROUTINE(ExitBufferSlotGlobals);

void InitGameStateInstance() {
    render::ClearModelInstance(kGameStateInstanceAddress);
    crt::AtExit(GUEST_ADDRESS_OF(ExitGameStateInstance));
}
GUEST_ROUTINE(InitGameStateInstance);

void ExitGameStateInstance() { CallRegistered<&render::DestroyModelInstance>(kGameStateInstanceAddress); }
GUEST_ROUTINE(ExitGameStateInstance);

void ClearGameStateWords() {
    flow::GetGameState()->sideStates[0] = 0;
    flow::GetGameState()->sideStates[1] = 0;
}
GUEST_ROUTINE(ClearGameStateWords);

void InitDebugFontSlots() {
    // The slots take the table's words 3, 2, 1, 4, 5 and 6.
    static constexpr uint32_t kLayoutOrder[render::kDebugFontSlotCount] = {2, 1, 0, 3, 4, 5};
    const StaticInitImageData& image = g_staticInitImageData;
    for (uint32_t j = 0; j < render::kDebugFontSlotCount; ++j) {
        render::DebugFontSlots()[j].word00 = image.fontSlotWord;
        render::DebugFontSlots()[j].layout = image.fontLayoutTable[kLayoutOrder[j]];
    }
}
GUEST_ROUTINE(InitDebugFontSlots);

void InitViewRecordMembers() {
    const StaticInitImageData& image = g_staticInitImageData;
    for (uint32_t i = 0; i < kViewCount; ++i) {
        GuestAddress view = render::ViewRecordAt(i).Address();
        Store32(view + kViewCameraOffset, image.viewCameraClass);
        Store32(view + kViewSecondOffset, image.viewSecondClass);
        Store32(view + kViewRenderOffset, image.viewRenderClass);
        std::memset(HostPtr(view + kViewClearedOffset), 0, kViewClearedBytes);
        Store8(view + kViewFlagOffset, 0);
    }
    crt::AtExit(GUEST_ADDRESS_OF(ExitViewRecordMembers));
}
GUEST_ROUTINE(InitViewRecordMembers);

void ExitViewRecordMembers() {
    const StaticInitImageData& image = g_staticInitImageData;
    for (uint32_t i = kViewCount; i-- > 0;) {
        GuestAddress view = render::ViewRecordAt(i).Address();
        Store32(view + kViewRenderOffset, image.viewRenderBaseClass);
        Store32(view + kViewCameraOffset, image.viewCameraBaseClass);
        Store32(view + kViewSecondOffset, image.viewSecondBaseClass);
    }
}
GUEST_ROUTINE(ExitViewRecordMembers);

void InitDeviceObjects() {
    render::OcclusionQueryInit(GuestPtr<render::OcclusionQuery>(render::kOcclusionQueryAAddress));
    render::OcclusionQueryInit(GuestPtr<render::OcclusionQuery>(render::kOcclusionQueryBAddress));
    crt::AtExit(GUEST_ADDRESS_OF(ExitDeviceObjects));
}
GUEST_ROUTINE(InitDeviceObjects);

void ExitDeviceObjects() {
    render::ReleaseOcclusionQuery(GuestPtr<render::OcclusionQuery>(render::kOcclusionQueryBAddress));
    render::ReleaseOcclusionQuery(GuestPtr<render::OcclusionQuery>(render::kOcclusionQueryAAddress));
}
GUEST_ROUTINE(ExitDeviceObjects);

void InitScreenTextState() {
    render::ConstructScreenTextState(GuestPtr<render::TextLayoutContext>(render::kScreenTextStateAddress));
    render::ScreenText()->enabled = 0;
    crt::AtExit(GUEST_ADDRESS_OF(ExitScreenTextState));
}
GUEST_ROUTINE(InitScreenTextState);

void ExitScreenTextState() { Store32(render::kScreenTextStateAddress, g_staticInitImageData.screenTextBaseClass); }
GUEST_ROUTINE(ExitScreenTextState);

void ClearScreenTextTable() { std::memset(HostPtr(kScreenTextTableAddress), 0, 4 * kScreenTextTableWords); }
GUEST_ROUTINE(ClearScreenTextTable);

void InitCameraControllerGlobals() { crt::AtExit(GUEST_ADDRESS_OF(ExitCameraControllers)); }
GUEST_ROUTINE(InitCameraControllerGlobals);

void ExitCameraControllers() {
    const GuestAddress base = camera::CameraControllerClassTable();
    for (uint32_t i = 0; i < camera::kCameraControllerCount; ++i) camera::CameraControllerAt(i)->vtable = base;
}
GUEST_ROUTINE(ExitCameraControllers);

namespace {

void ClearChannelHandles() {
    GuestPtr<sound::SoundManager> manager = sound::TheSoundManager();
    for (uint32_t c = 0; c < sound::kSoundChannelCount; ++c)
        for (uint32_t v = 0; v < sound::kVoicesPerChannel; ++v)
            sound::ClearVoiceRef(sound::ChannelVoice(manager, c, v));
}

}  // namespace

void InitSoundChannelHandles() {
    crt::AtExit(GUEST_ADDRESS_OF(ExitSoundChannelHandles));
    ClearChannelHandles();
}
GUEST_ROUTINE(InitSoundChannelHandles);

void ExitSoundChannelHandles() { ClearChannelHandles(); }
GUEST_ROUTINE(ExitSoundChannelHandles);

// ---- the sound front-end's handles ----------------------------------------------
// Every handle the sound code keeps outside the channel records starts and
// ends as an empty handle: the positional sounds' pair, the four stage
// ambience handles, the music stream's handle and the handle of requests
// whose caller keeps none.

namespace {

void ClearHandles(sound::VoiceRef* first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) sound::ClearVoiceRef(ToGuest(first + i));
}
void ClearPositionalSoundHandles() { ClearHandles(sound::SoundState()->playerVoiceRefs, 2); }
void ClearStageAmbienceHandles() { ClearHandles(sound::SoundState()->stageAmbienceRefs, 4); }

}  // namespace

void InitPositionalSoundHandles() {
    crt::AtExit(GUEST_ADDRESS_OF(ExitPositionalSoundHandles));
    ClearPositionalSoundHandles();
}
GUEST_ROUTINE(InitPositionalSoundHandles);

void ExitPositionalSoundHandles() { ClearPositionalSoundHandles(); }
GUEST_ROUTINE(ExitPositionalSoundHandles);

void InitStageAmbienceHandles() {
    crt::AtExit(GUEST_ADDRESS_OF(ExitStageAmbienceHandles));
    ClearStageAmbienceHandles();
}
GUEST_ROUTINE(InitStageAmbienceHandles);

void ExitStageAmbienceHandles() { ClearStageAmbienceHandles(); }
GUEST_ROUTINE(ExitStageAmbienceHandles);

void InitMusicStreamHandle() {
    crt::AtExit(GUEST_ADDRESS_OF(ExitMusicStreamHandle));
    sound::ClearVoiceRef(sound::MusicStreamRef());
}
GUEST_ROUTINE(InitMusicStreamHandle);

void ExitMusicStreamHandle() { sound::ClearVoiceRef(sound::MusicStreamRef()); }
GUEST_ROUTINE(ExitMusicStreamHandle);

void InitSoundRequestHandle() {
    crt::AtExit(GUEST_ADDRESS_OF(ExitSoundRequestHandle));
    sound::ClearVoiceRef(ToGuest(&sound::SoundGlobals()->scratchRef));
}
GUEST_ROUTINE(InitSoundRequestHandle);

void ExitSoundRequestHandle() { sound::ClearVoiceRef(ToGuest(&sound::SoundGlobals()->scratchRef)); }
GUEST_ROUTINE(ExitSoundRequestHandle);

// ---- the storage hub's list objects ----------------------------------------------
// The hub's four lists and the start menu's two start empty with their class
// word: index range, cursor and entry table 0.

namespace {

void BuildHubList(GuestPtr<frontend::MenuHubList> list) {
    list->classWord = image::kMenuHubListClass;
    list->firstIndex = int16_t{0};
    list->lastIndex = int16_t{0};
    list->cursor = int16_t{0};
    list->entryTable = 0u;
}

}  // namespace

void InitMenuHubLists() {
    for (uint32_t i = 0; i < frontend::kMenuHubListCount; ++i) BuildHubList(frontend::MenuHubListAt(i));
}
GUEST_ROUTINE(InitMenuHubLists);

void InitStartMenuLists() {
    for (uint32_t i = 0; i < frontend::kStartMenuListCount; ++i) BuildHubList(frontend::StartMenuListAt(i));
}
GUEST_ROUTINE(InitStartMenuLists);

// The start-up's list, in order.
CRT_STATIC_INITIALISER(InitButtonAssignmentTable);
CRT_STATIC_INITIALISER(InitPlayRecordGlobal);
CRT_STATIC_INITIALISER(InitBufferSlotGlobals);
CRT_STATIC_INITIALISER(InitFighterRecordGlobals);
CRT_STATIC_INITIALISER(InitGameStateInstance);
CRT_STATIC_INITIALISER(ClearGameStateWords);
CRT_STATIC_INITIALISER(InitDebugFontSlots);
CRT_STATIC_INITIALISER(InitViewRecordMembers);
CRT_STATIC_INITIALISER(InitDeviceObjects);
CRT_STATIC_INITIALISER(InitScreenTextState);
CRT_STATIC_INITIALISER(ClearScreenTextTable);
CRT_STATIC_INITIALISER(InitCameraControllerGlobals);
CRT_STATIC_INITIALISER(InitSoundChannelHandles);
CRT_STATIC_INITIALISER(InitPositionalSoundHandles);
CRT_STATIC_INITIALISER(InitStageAmbienceHandles);
CRT_STATIC_INITIALISER(InitMusicStreamHandle);
CRT_STATIC_INITIALISER(InitSoundRequestHandle);
CRT_STATIC_INITIALISER(InitMenuHubLists);
CRT_STATIC_INITIALISER(InitStartMenuLists);
// The global random source: its class word, never seeded until the start-up
// seeds it.
CRT_STATIC_INITIALISER(platform::ConstructGlobalMersenneTwister);

// ---- the computer opponent's action objects --------------------------------------------
// One initialiser per object: its two frame stamps cleared, then its class word.

namespace {

void InitCpuActionObject(int32_t style) {
    const GuestAddress object = opponent::CpuActionObjectFor(style);
    GuestPtr<opponent::CpuActionObject> o(object);
    o->latch.frameStamp[0] = 0;
    o->latch.frameStamp[1] = 0;
    int32_t index = 0;
    while (opponent::kCpuActionStyles[index] != style) ++index;
    o->classWord = opponent::g_cpuImageData.actionClassWords[index];
}

}  // namespace

void InitCpuActionObject05() { InitCpuActionObject(5); }
GUEST_ROUTINE(InitCpuActionObject05);
void InitCpuActionObject06() { InitCpuActionObject(6); }
GUEST_ROUTINE(InitCpuActionObject06);
void InitCpuActionObject07() { InitCpuActionObject(7); }
GUEST_ROUTINE(InitCpuActionObject07);
void InitCpuActionObject08() { InitCpuActionObject(8); }
GUEST_ROUTINE(InitCpuActionObject08);
void InitCpuActionObject09() { InitCpuActionObject(9); }
GUEST_ROUTINE(InitCpuActionObject09);
void InitCpuActionObject10() { InitCpuActionObject(10); }
GUEST_ROUTINE(InitCpuActionObject10);
void InitCpuActionObject11() { InitCpuActionObject(11); }
GUEST_ROUTINE(InitCpuActionObject11);
void InitCpuActionObject12() { InitCpuActionObject(12); }
GUEST_ROUTINE(InitCpuActionObject12);
void InitCpuActionObject13() { InitCpuActionObject(13); }
GUEST_ROUTINE(InitCpuActionObject13);
void InitCpuActionObject14() { InitCpuActionObject(14); }
GUEST_ROUTINE(InitCpuActionObject14);
void InitCpuActionObject15() { InitCpuActionObject(15); }
GUEST_ROUTINE(InitCpuActionObject15);
void InitCpuActionObject16() { InitCpuActionObject(16); }
GUEST_ROUTINE(InitCpuActionObject16);
void InitCpuActionObject19() { InitCpuActionObject(19); }
GUEST_ROUTINE(InitCpuActionObject19);
void InitCpuActionObject20() { InitCpuActionObject(20); }
GUEST_ROUTINE(InitCpuActionObject20);
void InitCpuActionObject21() { InitCpuActionObject(21); }
GUEST_ROUTINE(InitCpuActionObject21);
void InitCpuActionObject22() { InitCpuActionObject(22); }
GUEST_ROUTINE(InitCpuActionObject22);
void InitCpuActionObject23() { InitCpuActionObject(23); }
GUEST_ROUTINE(InitCpuActionObject23);
void InitCpuActionObject24() { InitCpuActionObject(24); }
GUEST_ROUTINE(InitCpuActionObject24);
void InitCpuActionObject25() { InitCpuActionObject(25); }
GUEST_ROUTINE(InitCpuActionObject25);
void InitCpuActionObject26() { InitCpuActionObject(26); }
GUEST_ROUTINE(InitCpuActionObject26);
void InitCpuActionObject27() { InitCpuActionObject(27); }
GUEST_ROUTINE(InitCpuActionObject27);
void InitCpuActionObject28() { InitCpuActionObject(28); }
GUEST_ROUTINE(InitCpuActionObject28);
void InitCpuActionObject31() { InitCpuActionObject(31); }
GUEST_ROUTINE(InitCpuActionObject31);
void InitCpuActionObject32() { InitCpuActionObject(32); }
GUEST_ROUTINE(InitCpuActionObject32);
void InitCpuActionObject33() { InitCpuActionObject(33); }
GUEST_ROUTINE(InitCpuActionObject33);
void InitCpuActionObject34() { InitCpuActionObject(34); }
GUEST_ROUTINE(InitCpuActionObject34);
void InitCpuActionObject37() { InitCpuActionObject(37); }
GUEST_ROUTINE(InitCpuActionObject37);
void InitCpuActionObject38() { InitCpuActionObject(38); }
GUEST_ROUTINE(InitCpuActionObject38);

CRT_STATIC_INITIALISER(InitCpuActionObject05);
CRT_STATIC_INITIALISER(InitCpuActionObject06);
CRT_STATIC_INITIALISER(InitCpuActionObject07);
CRT_STATIC_INITIALISER(InitCpuActionObject08);
CRT_STATIC_INITIALISER(InitCpuActionObject09);
CRT_STATIC_INITIALISER(InitCpuActionObject10);
CRT_STATIC_INITIALISER(InitCpuActionObject11);
CRT_STATIC_INITIALISER(InitCpuActionObject12);
CRT_STATIC_INITIALISER(InitCpuActionObject13);
CRT_STATIC_INITIALISER(InitCpuActionObject14);
CRT_STATIC_INITIALISER(InitCpuActionObject15);
CRT_STATIC_INITIALISER(InitCpuActionObject16);
CRT_STATIC_INITIALISER(InitCpuActionObject19);
CRT_STATIC_INITIALISER(InitCpuActionObject20);
CRT_STATIC_INITIALISER(InitCpuActionObject21);
CRT_STATIC_INITIALISER(InitCpuActionObject22);
CRT_STATIC_INITIALISER(InitCpuActionObject23);
CRT_STATIC_INITIALISER(InitCpuActionObject24);
CRT_STATIC_INITIALISER(InitCpuActionObject25);
CRT_STATIC_INITIALISER(InitCpuActionObject26);
CRT_STATIC_INITIALISER(InitCpuActionObject27);
CRT_STATIC_INITIALISER(InitCpuActionObject28);
CRT_STATIC_INITIALISER(InitCpuActionObject31);
CRT_STATIC_INITIALISER(InitCpuActionObject32);
CRT_STATIC_INITIALISER(InitCpuActionObject33);
CRT_STATIC_INITIALISER(InitCpuActionObject34);
CRT_STATIC_INITIALISER(InitCpuActionObject37);
CRT_STATIC_INITIALISER(InitCpuActionObject38);

}  // namespace game::main
