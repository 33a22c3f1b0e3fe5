// libFuzzer options: -max_len=65536
// replay inputs: 500
// The character viewer's data block and page texts as loaded data: the block
// read takes only entries inside the block and counts inside their entries,
// the voice list's item numbers index only the entries the table holds, and
// the text copy and split stay inside the work record. Then the viewer scene
// itself on that block and text: its set-up, the frames to the menu and 30
// frames of each page with pad words from the input; every frame ends, and
// nothing is written outside the work record.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/viewer/viewer_pages.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_loads.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "game/sound/sound_requests.h"

namespace {

using guest::GuestAddress;

constexpr GuestAddress kBlock = 0x10000000;  // the block ends at a guarded page
constexpr GuestAddress kWork = 0x11000000;
constexpr uint32_t kWorkSpan = (sizeof(game::flow::ViewerWork) + 0xFFF) & ~0xFFFu;
constexpr GuestAddress kText = 0x12000000;
constexpr GuestAddress kCamera = 0x13000000;  // the blend set, then child 5's node

void AnswerZero(guest::GuestContext& c, uint8_t*) {
    c.r3 = 0;
    c.f[1] = 0.0;
}
void AnswerText(guest::GuestContext& c, uint8_t*) { c.r3 = kText; }
void AnswerScreen(guest::GuestContext& c, uint8_t*) { c.r3 = 7; }
void AnswerWindow(guest::GuestContext& c, uint8_t*) { c.r3 = 0x5000; }

struct ViewerWorld : fuzz::GuestWorld {
    ViewerWorld() {
        using namespace game;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        // What the viewer sets up, opens, draws and plays through answers
        // without acting: the scene's own steps and the data are under test.
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(camera::SetupCameraFromDefaults), GUEST_ADDRESS_OF(camera::SwitchCameraChild),
              GUEST_ADDRESS_OF(fight::StartMatchTasks), GUEST_ADDRESS_OF(flow::StartCharacterScene),
              GUEST_ADDRESS_OF(sound::LoadCharacterSoundSets), GUEST_ADDRESS_OF(flow::SetSceneKindForMode),
              GUEST_ADDRESS_OF(frontend::FindScreenById), GUEST_ADDRESS_OF(frontend::RequestObjectClose),
              GUEST_ADDRESS_OF(render::DebugPrintCounted), GUEST_ADDRESS_OF(render::DebugPrintAtCounted),
              GUEST_ADDRESS_OF(render::DebugPrintAtStyledText), GUEST_ADDRESS_OF(render::DebugTextExtentCounted),
              GUEST_ADDRESS_OF(sound::StopPlayerSounds), GUEST_ADDRESS_OF(sound::PlayFighterVoiceLine),
              GUEST_ADDRESS_OF(sound::PlayFighterSound), GUEST_ADDRESS_OF(fight::SetFighterShortVariable)})
            zuk::runtime::ReplaceRoutine(a, &AnswerZero);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(frontend::OpenScreenForPad), &AnswerScreen);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SpawnScreenElementTask), &AnswerWindow);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(sound::GetVoiceLineText), &AnswerText);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
    }
};

// The viewer scene on the loaded block and text, with pad words from `bits`.
void RunScene(GuestAddress workAt, GuestAddress block, uint32_t blockSize, int32_t key, int32_t character,
              int32_t voiceSet, const uint8_t* bits, size_t bitCount) {
    using namespace game;
    using namespace game::fight;
    using namespace game::flow;
    flow::GameState& game = *flow::GetGameState();
    game.controllingPlayer = kFighterRecord0Address;
    game.word15C = voiceSet;
    GuestPtr<FighterRecord> f = GetFighterRecord(0);
    f->fighterIndex = 0, f->padNumber = 1;
    f->characterId = int16_t(character), f->colourA = int16_t(key);
    f->boneMatrices = 0;
    flow::GetNamedArena(2)->base = workAt;
    flow::GetNamedArena(2)->capacity = 0x400000;
    flow::GetNamedArena(8)->base = block - 0x2ED000;
    flow::GetNamedArena(8)->capacity = int32_t(0x2ED000 + blockSize);
    const camera::BlendSetPtr set(kCamera);
    std::memset(guest::HostPtr(kCamera), 0, sizeof(camera::CameraBlendSet) + sizeof(camera::CameraNode));
    set->children[kViewerCameraChild] = camera::NodePtr(kCamera + sizeof(camera::CameraBlendSet));
    camera::MainCameraController()->blendSet = set;
    Viewer()->viewerChoice = 0;
    const GuestPtr<input::PadInputRecord> pad = input::BlockPadRecord(1);
    GuestPtr<ViewerWork> w(workAt);
    size_t at = 0;
    auto frame = [&](int32_t n) {
        const uint8_t b = bitCount ? bits[at++ % bitCount] : 0;
        // Scroll, hide, play, turn and view-angle bits; the back bits only
        // from bit 7, so a page lives a while.
        pad->repeat = (b & 1 ? 0x1000u : 0u) | (b & 2 ? 0x2000u : 0u);
        pad->pressed = (b & 4 ? 0x0004u : 0u) | (b & 8 ? 0x0040u : 0u) | (b & 16 ? 0x10000u : 0u) |
                       (b & 0x80 && (b & 0x60) == 0x60 ? 0x4000u : 0u);
        pad->held = (b & 32 ? 0x0200u | 0x0800u : 0u) | (b & 64 ? 0x0100u | 0x2000u : 0u);
        pad->directionX = float(int8_t(b)) / 64.0f;
        game.stateFrames = n;
        fuzz::Expect(RunCharacterViewer() == 0);
        // The window's own task: an opening window opens, a hidden one closes.
        if (w->windowStatus == kWindowOpening) w->windowStatus = kWindowOpen;
        else if (w->window == 0 && w->windowStatus == kWindowOpen) w->windowStatus = kWindowClosed;
    };
    int32_t n = 0;
    for (; n <= kViewerMenuFrame; ++n) frame(n);
    for (int32_t page = kViewerCharacterPage; page <= kViewerFreeLook; ++page) {
        Viewer()->viewerChoice = int16_t(page);
        for (int32_t i = 0; i < 30; ++i) frame(n++);
        // Back to the menu, whatever the page did.
        if (w->state != kViewerMenu) {
            if (w->state != kViewerReturning) w->state = kViewerReturning, w->entered = 0;
            w->windowStatus = kWindowClosed;
            frame(n++);
        }
        fuzz::Expect(w->state == kViewerMenu);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ViewerWorld world;
    using namespace game::fight;
    using namespace game::flow;
    if (size < 8) return 0;
    const int32_t key = int8_t(data[0]), character = int8_t(data[1]), voiceSet = data[2] & 1;
    const uint32_t split = std::min<uint32_t>(uint32_t(size - 4), uint32_t(data[3]) << 8);
    const uint8_t* blockBytes = data + 4;
    const uint32_t blockSize = uint32_t(size - 4) - split;
    const uint8_t* textBytes = blockBytes + blockSize;
    // The block sits right before a guarded page; the work record before another.
    const uint32_t blockSpan = (blockSize + 0xFFF) & ~0xFFFu;
    const guest::GuestAddress block = kBlock + blockSpan - blockSize;
    std::memcpy(guest::HostPtr(block), blockBytes, blockSize);
    fuzz::ProtectGuestPage(kBlock + blockSpan, true);
    const guest::GuestAddress workAt = kWork + kWorkSpan - sizeof(ViewerWork);
    fuzz::ProtectGuestPage(kWork + kWorkSpan, true);
    guest::GuestPtr<ViewerWork> work(workAt);
    std::memset(guest::HostPtr(workAt), 0, sizeof(ViewerWork));

    ReadViewerDataBlock(work, block, blockSize, key, character, voiceSet);
    if (work->presets) fuzz::Expect(work->presets >= block && work->presets + 72 <= block + blockSize);
    if (work->itemCount) {
        fuzz::Expect(work->voiceItems + 2 * uint32_t(work->itemCount) <= block + blockSize);
        fuzz::Expect(work->voiceEntries >= block + 4);
        for (uint32_t i = 0; i < work->itemCount; ++i) (void)guest::Load16(work->voiceItems + 2 * i);
    }
    // The text, terminated, as a page text.
    const guest::GuestAddress text = kText;
    std::memcpy(guest::HostPtr(text), textBytes, split);
    guest::Store8(text + split, 0);
    const int32_t lines = LoadViewerText(work, text);
    fuzz::Expect(lines >= 1 && lines <= int32_t(kViewerLineCapacity));
    for (int32_t i = 0; i < lines; ++i) {
        const uint32_t at = work->lines[i];
        fuzz::Expect(at >= workAt + offsetof(ViewerWork, text) && at < workAt + offsetof(ViewerWork, reserved));
    }
    // The scene: the bytes before the record stay untouched (the page after
    // it is guarded).
    std::memset(guest::HostPtr(kWork), 0, kWorkSpan - sizeof(ViewerWork));
    RunScene(workAt, block, blockSize, key, character, voiceSet, textBytes, split);
    fuzz::Expect(fuzz::AllZero(kWork, kWorkSpan - sizeof(ViewerWork)));
    fuzz::ProtectGuestPage(kBlock + blockSpan, false);
    fuzz::ProtectGuestPage(kWork + kWorkSpan, false);
    return 0;
}
