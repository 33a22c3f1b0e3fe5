// The fighter-change index test, the continue countdown with its state, the
// blinking start prompt and the lesson controller's notice box.
#include "game/flow/scenes/countdown.h"

#include "game/camera/camera_commands.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

namespace game::flow {

namespace {

using fight::FighterRecord;

constexpr int32_t kHurryLimit = 7;
constexpr uint32_t kHurryBits = 0x7;
constexpr uint32_t kStartButton = 0x8000;
constexpr int32_t kPromptDelay = 30;
constexpr uint32_t kPromptTextId = 0x07000093;

// Game-image data of the countdown state.
constexpr GuestAddress kMusicLevelStart = image::kMinusOne;
constexpr GuestAddress kMusicLevelTarget = image::kAt820040F4;
constexpr GuestAddress kCountdownX = image::kAt82003D10;
constexpr GuestAddress kCountdownLabelY = image::kAt82006DAC;
constexpr GuestAddress kCountdownValueY = image::kAt820079C0;
// Of the start prompt.
constexpr GuestAddress kPromptY = image::kAt82013474;
constexpr GuestAddress kPromptFormat = image::kPromptFormat_126D0;
// Of the notice box.
constexpr GuestAddress kNoticeSlideStart = image::kAt820070E4;
constexpr GuestAddress kNoticeSlideStep = image::kAt82000924;
constexpr GuestAddress kNoticeLineStep = image::kAt82004194;
constexpr GuestAddress kNoticeHeaderValue = image::kAt82010FC8;  // 8 bytes
constexpr GuestAddress kNoticeLineHeight = image::kAt820068C4;
constexpr GuestAddress kNoticeTextTop = image::kTwo;
constexpr GuestAddress kNoticeBandX[4] = {image::kWaitSeconds, image::kAt8200CD5C, image::kNoticeBandX2,
                                          image::kNoticeBandX3};
constexpr GuestAddress kNoticeBandTopMargin = image::kAt8200DED4;
constexpr GuestAddress kNoticeBandBottomMargin = image::kAt82006F84;
constexpr GuestAddress kNoticeBandDepth = image::kAt8200729C;
constexpr GuestAddress kNoticeBandColours = image::kAt820040F4;  // eight four-float colours
constexpr int32_t kNoticeSlideFrames = 6;
constexpr int32_t kNoticeSound = 14;

GuestPtr<FighterRecord> Record(GuestAddress fighter) { return GuestPtr<FighterRecord>(fighter); }

// The pressed buttons of the fighter's pad this frame; 0 for a pad outside the block.
uint32_t PressedOn(GuestPtr<FighterRecord> f) {
    GuestPtr<input::PadInputRecord> pad = input::BlockPadRecord(f->padNumber);
    return pad ? static_cast<uint32_t>(pad->pressed) : 0u;
}

uint32_t BlinkCounter() { return input::PadTime()->frameCounter; }

}  // namespace

int32_t IsFighterChangeIndex(GuestAddress fighter) {
    return Record(fighter)->fighterIndex == static_cast<int32_t>(Load32(kFighterChangeIndexAddress)) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821B1B98, IsFighterChangeIndex);

void StepFighterCountdown(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Record(fighter);
    const bool inState = GetGameState()->sceneState == kSceneStateCountdown;
    if (inState) {
        const int32_t delay = static_cast<int32_t>(Load32(kCountdownPadDelayAddress)) - 1;
        Store32(kCountdownPadDelayAddress, static_cast<uint32_t>(delay));
        if (delay < 0) {
            f->rawPadWords[1] = PressedOn(f);
            CallRegistered<&frontend::RefreshPlayerPadEntry>(Load32(fight::kPlayerPadObjectAddress), fighter);
            if (f->countdownCount <= kHurryLimit && (f->buttonsB & kHurryBits) != 0) f->countdownFrames = 0;
            f->buttonsB = 0;
        }
    }
    f->countdownFrames = f->countdownFrames - 1;
    if (f->countdownFrames < 0) {
        const int32_t old = f->countdownCount;
        f->countdownCount = old - 1;
        Store32(kCountdownPadDelayAddress, static_cast<uint32_t>(kCountdownPadDelay));
        f->countdownFrames = kCountdownCountFrames;
        if (inState && old - 1 >= 0 && old - 1 <= 9) CallRegistered<&sound::PlayCategory3Sound>(old, 0);
    }
}
GUEST_ROUTINE_AT(0x821B1FA0, StepFighterCountdown);

int32_t SceneStateCountdown() {
    GameState& game = *GetGameState();
    GuestPtr<FighterRecord> r = fight::GetFighterRecord(game.word220 == 1 ? 1 : 0);
    if (game.stateFrames == 0) {
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(kMusicLevelStart), LoadFloat(kMusicLevelTarget), 30, 0);
        if (r->byteVariables[50] != 0) {
            CallRegistered<&PositionFightersForStage>(r->fighterIndex, -1, -1);
            CallRegistered<&PositionFightersForStage>(r->pauseGateSide, -1, -1);
        }
        CallRegistered<&camera::RunCameraCommand>(r.Address(), 6, 0, 0, 0);
        game.short134 = 0;
        r->word153C = 1;
        Store32(kCountdownPadDelayAddress, 0);
        if (r->opponent) r->opponent->word153C = 0;
        r->countdownCount = kCountdownStart;
        r->countdownFrames = 0;
        CallRegistered<&sound::LoadSoundBank>(r.Address(), 0, framework::GetAlternatingSceneBuffer(-1));
        CallRegistered<&fight::SetFighterOptionWords>(fight::kFighterRecord0Address, 1, -1, -1);
        CallRegistered<&fight::SetFighterOptionWords>(fight::kFighterRecord1Address, 1, -1, -1);
    }
    StepFighterCountdown(r.Address());
    const float x = LoadFloat(kCountdownX);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, LoadFloat(kCountdownLabelY),
                    image::kCountdownLabelFormat, int32_t{-1}, int32_t{14});
    const int32_t count = r->countdownCount;
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, LoadFloat(kCountdownValueY),
                    image::kCountdownValueFormat, int32_t{-1}, int32_t{14}, count < 0 ? 0 : count);
    if (count < 0) {
        r->word153C = 0;
        SetSceneState(kSceneStateGameEnd, -1);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B5D70, SceneStateCountdown);

uint32_t PollStartPrompt(GuestAddress fighter) {
    if (GetNoticeState()->frames < kPromptDelay) return 0;
    // The blink follows the frames the game steps (simulation-side text), as
    // the skip prompt's does.
    if ((BlinkCounter() & 0x10) != 0) {
        const GuestAddress text = CallRegistered<&text::LookupText>(kPromptTextId, GetGameState()->textLanguage);
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(kCountdownX), LoadFloat(kPromptY),
                        kPromptFormat, int32_t{-1}, text);
    }
    return PressedOn(Record(fighter)) & kStartButton;
}
GUEST_ROUTINE_AT(0x821D5810, PollStartPrompt);

void DrawNoticeBox() {
    const NoticeState& notice = *GetNoticeState();
    const int32_t kind = notice.kind;
    // Departure: a lesson index outside the table reads its first row (the console read
    // past it).
    const int32_t lesson = notice.lesson >= 0 && notice.lesson < kNoticeLessons ? int32_t{notice.lesson} : 0;
    const bool blink = (BlinkCounter() & 0x4) != 0;
    uint32_t textId = Load32(kNoticeTextTableAddress + 8 * static_cast<uint32_t>(lesson) + (kind >= 2 ? 4 : 0));
    uint32_t colour = 0xFFFF00FF;
    if (kind == 2) {
        colour = blink ? 0x00FF00FF : 0xFFFF00FF;
    } else if (kind == 3) {
        textId = Load32(kNoticeTextAllDone);
        colour = blink ? 0xFFFFFFFF : 0x00FFFFFF;
    } else if (kind == 4) {
        textId = Load32(kNoticeTextRoundEnded);
    }
    if (CallRegistered<&framework::GetGameStateWord1230>() != 0) return;
    const GuestAddress text = CallRegistered<&text::LookupText>(textId, GetGameState()->textLanguage);
    const int32_t lines = CallRegistered<&text::SplitTextLines>(text, 0, 0);
    float slide = 0.0f;
    if (kind != 1) {
        if (notice.frames == 0 && framework::GetFieldAt32(kSceneKindWordAddress) == 0)
            CallRegistered<&sound::PlaySoundEffect>(kNoticeSound, 0.0f);
        const int32_t m = notice.frames < kNoticeSlideFrames ? int32_t{notice.frames} : kNoticeSlideFrames;
        slide = static_cast<float>(static_cast<double>(LoadFloat(kNoticeSlideStart)) -
                                   static_cast<double>(m) * static_cast<double>(LoadFloat(kNoticeSlideStep)));
    }
    const float y = slide + static_cast<float>(LoadFloat(image::kNoticeBaseY) -
                                               static_cast<float>(lines) * LoadFloat(kNoticeLineStep));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kNoticeHeaderFormat, Load64(kNoticeHeaderValue),
                    colour);
    CallRegistered<&text::SetTextLineHeight>(LoadFloat(kNoticeLineHeight));
    const float top = LoadFloat(kNoticeTextTop) + y;
    const float below = CallRegistered<&text::DrawTextLinesAt>(LoadFloat(kCountdownX), top, text);
    GuestStackFrame frame(8 * sizeof(framework::Float4));
    GuestPtr<framework::Float4> band = frame.Alloc<framework::Float4>(8);
    const float edges[2] = {top - LoadFloat(kNoticeBandTopMargin), below - LoadFloat(kNoticeBandBottomMargin)};
    for (int i = 0; i < 8; ++i) {
        framework::Float4& v = band[i];
        v.x = LoadFloat(kNoticeBandX[i / 2]);
        v.y = edges[i % 2];
        v.z = LoadFloat(kNoticeBandDepth);
        v.w = 1.0f;
    }
    CallRegistered<&render::DrawPolygonFloatColours>(8, band, GuestPtr<framework::Float4>(kNoticeBandColours), 1u,
                                                     1.0f);
}
GUEST_ROUTINE_AT(0x821D58D8, DrawNoticeBox);

}  // namespace game::flow
