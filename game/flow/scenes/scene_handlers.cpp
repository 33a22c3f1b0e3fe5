// What the scene state handlers share: scaled frame counts, the skip check
// with its prompt, and the booking of a bout's outcome.
#include "game/flow/scenes/scene_handlers.h"

#include "game/render/debugtext/debug_print.h"
#include "game/progress/presence.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match_records.h"
#include "game/flow/play_record.h"
#include "game/records/game_state.h"
#include "game/flow/scene_records.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"

namespace game::flow {

namespace {

constexpr int32_t kFirstSkipFrame = 10;
constexpr uint32_t kSkipButton = 0x8000;
constexpr uint32_t kPromptBlinkBit = 0x10;
constexpr uint32_t kPromptTextId = 0x7000093;
// Game-image data: the prompt's place and its format.
constexpr GuestAddress kPromptXAddress = image::kAt82003D10;
constexpr GuestAddress kPromptFormatAddress = image::kPromptFormat_126D0;

// Kinds of a match the play record books an outcome under.
constexpr uint32_t kBookedKindArgument = 17;
constexpr uint32_t kBookedKindPlain = 8;

float FrameStepFactor() { return input::PadTime()->frameStepFactor; }

bool MaySkip(GuestPtr<fight::FighterRecord> f, int32_t limit) {
    const GameState& game = *GetGameState();
    if (f->controlKind != 0) return false;
    if (text::GetCurrentHudObjectState() != 0) return false;
    const int32_t frame = game.stateFrames;
    if (frame < kFirstSkipFrame || frame >= limit) return false;
    if (game.gameMode == kGameModeOnline && game.sceneState != kSceneStateOnlineWrapUp) return false;
    if (game.restartWord != 0) return false;
    if (game.gameMode == kGameModeChallenger && game.byte12 != 0 && game.outcomeCode != 0 &&
        f->fighterIndex == game.handOverSide)
        return false;
    return true;
}

void BookOutcome(int8_t winner) {
    GuestPtr<PlayRecord> record = GetPlayRecord();
    SetPlayRecordMatchKind(record, GetGameState()->modeSetB != 0 ? kBookedKindArgument : kBookedKindPlain);
    CountMatchResult(record, winner);
    MarkPlayRecordMatchEnd(record);
}

}  // namespace

int32_t ScaledFrames(float seconds) { return ConvertToS32Saturating(static_cast<double>(seconds / FrameStepFactor())); }

int32_t ScaledFramesByReciprocal(float seconds) {
    const float reciprocal = 1.0f / FrameStepFactor();
    return ConvertToS32Saturating(static_cast<double>(reciprocal * seconds));
}

void DrawSkipPrompt() {
    if (Load32(kDebugCaptionFlagAddress) != 0) return;
    // The blink follows the frames the game steps: the prompt flag and the
    // debug text it prints are simulation-side state, which the display
    // clock (host timing) must not reach.
    if ((input::PadTime()->frameCounter & kPromptBlinkBit) == 0) return;
    const GameState& game = *GetGameState();
    const GuestAddress text = text::LookupText(kPromptTextId, game.textLanguage);
    const float x = LoadFloat(kPromptXAddress);
    const float y = LoadFloat(game.sceneState == kSceneStateReplay ? image::kPromptYInState4 : kPromptXAddress);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, y, kPromptFormatAddress, int32_t{-1}, text);
    Store32(kDebugCaptionFlagAddress, 1);
}

void CheckSceneSkip(int32_t limit) {
    for (int side = 0; side < 2; ++side) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(side);
        if (!MaySkip(f, limit)) continue;
        DrawSkipPrompt();
        // Departure: only a pad of the block is read: a side whose pad byte names none
        // (a computer's -1) would read the words before the pad records (a
        // deliberate difference from the console).
        GuestPtr<input::PadInputRecord> record = input::BlockPadRecord(f->padNumber);
        if (record && (record->pressed & kSkipButton) != 0) GetGameState()->stateFrames = limit;
    }
}

void RecordBoutOutcome() {
    GameState& game = *GetGameState();
    const int8_t outcome = static_cast<int8_t>(game.outcomeCode);
    if (outcome <= 0) return;
    if (outcome == 14 || outcome == 17) {
        BookOutcome(static_cast<int8_t>(game.byte1A));
        return;
    }
    if (outcome >= 3) return;
    const int32_t side = game.handOverSide;
    // Departure: a side byte naming neither fighter books the outcome and hands nothing
    // over, instead of writing into the memory beside the records (a
    // deliberate difference from the console).
    if (side != 0 && side != 1) {
        BookOutcome(static_cast<int8_t>(game.byte1A));
        return;
    }
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(side);
    const GuestAddress h = f->opponent.Address();
    f->controlKind = 1;
    Store32(f.Address() + kFighterMatchFlags, 0);
    Store32(f.Address() + kFighterMatchCount, 0);
    BookOutcome(static_cast<int8_t>(game.byte1A));
    f->controlMode = 3;
    if (game.fighterE0 != h) {
        game.word160 = 0;
        game.outcomeCode = 2;
    }
    game.fighterE0 = h;
    game.playerSideCopy = Load8(h + kFighterSideOffset);
    game.gameMode = kGameModeArcade;
    AssignPlayerSides();
    CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{0}, int32_t{0});
}
GUEST_ROUTINE_AT(0x821B5C30, RecordBoutOutcome);

void TryStackAchievement(void (*construct)(GuestAddress), GuestAddress classTable, GuestAddress argument) {
    GuestStackFrame frame(sizeof(progress::AchievementCondition));
    const GuestAddress object = frame.Alloc<progress::AchievementCondition>().Address();
    construct(object);
    CallRegistered<&progress::TryAwardAchievement>(object, argument);
    if (classTable != 0) Store32(object, classTable);
    progress::SetBaseObjectVtable(object);
}

}  // namespace game::flow
