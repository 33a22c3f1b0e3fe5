// Each fighter's side, every frame: its caption or join prompt, the hand-over
// of a computer fighter to a player who presses start on a free pad, and the
// continue countdown of a fighter outside the countdown state.
#include "game/flow/scenes/side_caption.h"

#include <algorithm>

#include "game/flow/match/mode_start.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/match_records.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/round_states.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/match_clock.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::flow {

// TitleReturnFlag, the word this routine writes, lies at 0x8257DD0C.
static_assert(offsetof(ModeWorkBlock, titleReturnFlag) == 0x14);
static_assert(offsetof(fight::FighterRecord, debugLabel) == 16804);
static_assert(offsetof(fight::FighterRecord, debugLabel) + offsetof(fight::FighterDebugLabel, x) == 16836);
static_assert(offsetof(fight::FighterRecord, debugLabel) + offsetof(fight::FighterDebugLabel, y) == 16840);
static_assert(offsetof(fight::FighterRecord, debugLabel) + offsetof(fight::FighterDebugLabel, depth) == 16844);
static_assert(offsetof(fight::FighterRecord, sideAnchorX) == 128 && offsetof(fight::FighterRecord, sideAnchorY) == 132);
static_assert(offsetof(fight::FighterRecord, timerFramesPerSecond) == 17772);  // the play-time clock
static_assert(offsetof(fight::FighterRecord, listB) == 19312);                 // its count: game mode 12's

namespace {

using fight::FighterRecord;

// Game-image data of the captions.
constexpr GuestAddress kDefaultCaption = image::kAt82003E5C;  // the text a missing id also gives
constexpr uint32_t kFixedCaptionBytes = 11;
constexpr GuestAddress kTextLineFormat = image::kAt8200552C;
constexpr GuestAddress kNumberLineFormat = image::kAt82009F10;
constexpr GuestAddress kPromptFormat = image::kPromptFormat_133BC;
constexpr GuestAddress kPromptX = image::kAt82003D10;
constexpr GuestAddress kTitlePromptYMode7 = image::kAt82010824;  // also the continue prompt's
constexpr GuestAddress kTitlePromptY = image::kAt82007B98;
constexpr GuestAddress kCountdownX0 = image::kAt82000924;
constexpr GuestAddress kMode10AnchorShift0 = image::kAt820069D8;
constexpr GuestAddress kMode10AnchorShift1 = image::kAt82003F64;
// Game mode 14's two counts (its score and its hit counter).
constexpr GuestAddress kMode14CountA = frontend::kFrontEndStateAddress + offsetof(frontend::FrontEndState, category);
constexpr GuestAddress kMode14CountB = frontend::kFrontEndStateAddress + offsetof(frontend::FrontEndState, entry);

constexpr uint32_t kJoinedText = 0x3000017;
constexpr uint32_t kComputerTextA = 0x3000019;
constexpr uint32_t kComputerTextB = 0x3000018;
constexpr uint32_t kJoinPromptText = 0x7000092;
constexpr uint32_t kTitlePromptText = 0x7000097;
constexpr uint32_t kTitlePromptAltText = 0x7000004;
constexpr uint32_t kContinuePromptText = 0x7000003;
constexpr uint32_t kStartButton = 0x8000;

constexpr uint32_t kLocalTextBytes = 64;
constexpr uint32_t kCaptionBytes = sizeof(fight::FighterDebugLabel::text);

enum TitleReturn : int32_t { kTitlePrompt = 1, kContinuePrompt = 3, kSideCaption = 4 };

// A copy of at most size - 1 bytes of the text at `source`, always terminated.
void CopyText(GuestAddress destination, uint32_t size, GuestAddress source) {
    const size_t n = source != 0 ? GuestStrLen(source, size - 1) : 0;
    for (size_t i = 0; i < n; ++i)
        Store8(destination + static_cast<uint32_t>(i), Load8(source + static_cast<uint32_t>(i)));
    Store8(destination + static_cast<uint32_t>(n), 0);
}

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, GetGameState()->textLanguage); }

uint32_t PressedOn(int32_t pad) {
    GuestPtr<input::PadInputRecord> r = input::BlockPadRecord(pad);
    return r ? static_cast<uint32_t>(r->pressed) : 0u;
}

// The pad that joins the fighter this frame, -1 none: its own pad when it is
// joined, else the highest of pads 0..3 with a start press, never the pad of a
// joined opponent.
int32_t JoiningPad(GuestPtr<FighterRecord> f) {
    if (f->humanControlled != 0) return (PressedOn(f->padNumber) & kStartButton) != 0 ? int32_t{f->padNumber} : -1;
    const GuestPtr<FighterRecord> o = f->opponent;
    int32_t found = -1;
    for (int32_t pad = 0; pad < 4; ++pad) {
        if (o && o->humanControlled != 0 && o->padNumber == pad) continue;
        if ((PressedOn(pad) & kStartButton) != 0) found = pad;
    }
    return found;
}

// The mode-string overrides of a computer side's caption.
GuestAddress ModeStringOverride(GuestAddress caption, int32_t gm, bool blinkA) {
    const GuestAddress first = kModeNameTextAddress, second = kModeSubNameTextAddress;
    switch (gm) {
        case 1:
            return blinkA ? first : caption;
        case 2:
            return blinkA ? second : first;
        case 4:
        case 7:
        case 10:
        case 14:
            return first;
        case 6:
            return GetGameState()->modeSetB == 0 ? first : (blinkA ? second : first);
        default:
            return caption;
    }
}

// The human side's status line into `line`; 0 when the game mode has none.
GuestAddress StatusLine(GuestPtr<FighterRecord> f, GuestAddress line, bool blinkA, bool blinkB) {
    const GameState& game = *GetGameState();
    const int32_t gm = game.gameMode;
    const bool second = f->fighterIndex == 1;
    auto clockText = [&] {
        return CallRegistered<&progress::FormatClock>(
            GuestPtr<progress::MatchClock>(f.Address() + offsetof(FighterRecord, timerFramesPerSecond)));
    };
    switch (gm) {
        case kGameModeArcade:
        case kGameModeTimeAttack:
        case kGameModeTeam:
            crt::sprintf(line, kLocalTextBytes, image::kClockLineFormat, Text(0x700001F), int32_t{game.boutNumber},
                         clockText());
            return line;
        case kGameModeVersus:
            if (!second) return 0;
            crt::sprintf(line, kLocalTextBytes, kTextLineFormat, Text(game.modeSetB == 0 ? 0x1000003 : 0x100000E));
            return line;
        case kGameModeTeamVersus:
            if (!second) return 0;
            crt::sprintf(line, kLocalTextBytes, kTextLineFormat, Text(game.modeSetB == 0 ? 0x100000A : 0x100001C));
            return line;
        case kGameModeSurvival:
            if (game.word24 == 7)
                crt::sprintf(line, kLocalTextBytes, image::kClockLineFormat, Text(0x7000020), int32_t{game.short22},
                             clockText());
            else crt::sprintf(line, kLocalTextBytes, image::kCountLineFormat, Text(0x7000020), int32_t{game.short22});
            return line;
        case kGameModeWatch:
            crt::sprintf(line, kLocalTextBytes, kNumberLineFormat, Text(0x700001F), int32_t{game.boutNumber});
            return line;
        case kGameModeChallenger: {
            const int32_t n = f->listB.pushCount;
            if (n != 0) {
                crt::sprintf(line, kLocalTextBytes, kNumberLineFormat, Text(0x7000022), std::min(n, 999));
                return line;
            }
            if (f->opponent && f->opponent->listB.pushCount >= 1)
                return blinkA ? Text(0x7000023) : kModeNameTextAddress;
            return 0;
        }
        case kGameModeMap: {
            if (!blinkB) return 0;
            if (blinkA) {
                const int32_t c = static_cast<int32_t>(Load32(kMode14CountA));
                if (c >= 10 && c <= 13) crt::sprintf(line, kLocalTextBytes, kNumberLineFormat, Text(0x800005A), c - 9);
                else if (c >= 14) crt::sprintf(line, kLocalTextBytes, kNumberLineFormat, Text(0x800005B), c - 13);
                else crt::sprintf(line, kLocalTextBytes, kNumberLineFormat, Text(0x7000021), c + 1);
            } else {
                crt::sprintf(line, kLocalTextBytes, kNumberLineFormat, Text(0x700001F),
                             static_cast<int32_t>(Load32(kMode14CountB)) + 1);
            }
            return line;
        }
        default:
            return 0;
    }
}

}  // namespace

void UpdateFighterSideCaption(GuestAddress fighter) {
    if (CallRegistered<&frontend::UpdateNameEntry>(fighter) != 0) return;
    GuestPtr<FighterRecord> f(fighter);
    GameState& game = *GetGameState();
    ModeWorkBlock& work = *GetModeWorkBlock();
    fight::FighterDebugLabel& label = f->debugLabel;
    label.text[0] = 0;
    CallRegistered<&render::ResetDebugText>(0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kHeaderFormat);

    GuestStackFrame frame(3 * kLocalTextBytes);
    const GuestAddress l1 = frame.Take(kLocalTextBytes);
    const GuestAddress l2 = frame.Take(kLocalTextBytes);
    const GuestAddress line = frame.Take(kLocalTextBytes);
    CopyText(l1, kLocalTextBytes, Text(kJoinedText));
    CopyText(l2, kFixedCaptionBytes + 1, image::kFixedCaption);

    const int32_t m = GetModeControl()->currentMode;
    const int32_t gm = game.gameMode;
    const int32_t x = f->fighterIndex;
    int32_t k = f->controlKind;
    bool joinLock = true, stepGate = true;
    switch (m) {
        case kFlowModeBootLoad:
        case kFlowModeStartupScreen:
        case kFlowModeSystemReturn:
        case kFlowModeChallengerEntry:
        case kFlowModeMenu:
        case kFlowModeAfterScreenE:
        case kFlowModeFrontEnd:
        case kFlowMode19:
        case kFlowMode21:
        case kFlowModeAfterJobB:
        case kFlowMode32:
        case kFlowMode33:
        case kFlowModeAfterPictures:
        case kFlowModeAfterJobA:
        case kFlowModeFrontEndEntry:
        case kFlowMode41:
            work.titleReturnFlag = 0;
            return;
        case kFlowModeDefaultA:
            return;
        case kFlowModeTitle:
            joinLock = false;
            break;
        case kFlowModeMatch:
        case kFlowModeSelection: {
            bool end = m == kFlowModeSelection && game.sceneKind == 0;
            bool endNow = false;
            if (game.attractFlag != 0) {
                k = 2;
            } else {
                work.titleReturnFlag = kSideCaption;
                joinLock = false;
                const int32_t l =
                    game.sceneState == kSceneStateTransition ? int32_t{game.stateArgument} : int32_t{game.sceneState};
                switch (l) {
                    case kSceneStateIdle:
                        if (m != kFlowModeSelection) end = true;
                        break;
                    case kSceneStateRoundResult:
                    case kSceneStateReplay:
                    case kSceneStateRoundDecision:
                    case kSceneStateOpponentWait: {
                        const int8_t outcome = static_cast<int8_t>(game.outcomeCode);
                        if ((outcome >= 0 && outcome <= 3) || outcome == 10) break;
                        if (outcome == 4) {
                            if (gm != kGameModeChallenger) end = true;
                        } else {
                            endNow = true;
                        }
                        break;
                    }
                    case kSceneStateCountdown:
                        if (x == game.word220) {
                            work.titleReturnFlag = kContinuePrompt;
                            if (game.stateFrames >= 11) k = 2;
                        } else {
                            endNow = true;
                        }
                        break;
                    case kSceneStateGameEnd:
                    case kSceneStateSpecialBout:
                    case kSceneState14:
                    case kSceneState15:
                    case kSceneStateModeEnd:
                        end = true;
                        break;
                    default:
                        break;
                }
            }
            if (end || endNow) {
                CallRegistered<&ResetFighterTally>(fighter);
                stepGate = false;
            }
            break;
        }
        default:
            break;
    }

    float anchorX = f->sideAnchorX;
    if (m == kFlowModeSelection) anchorX = anchorX + LoadFloat(x == 1 ? kMode10AnchorShift1 : kMode10AnchorShift0);
    label.x = anchorX;
    const GuestAddress block = f.Address() + offsetof(FighterRecord, debugLabel);
    Store32(block + offsetof(fight::FighterDebugLabel, y), f->sideAnchorY);   // copied unchanged
    Store32(block + offsetof(fight::FighterDebugLabel, depth), 0xFFFFFFFFu);  // the colour word: -1

    const uint32_t v = input::PadTime()->frameCounter;
    const bool blinkA = (v & 0x40) != 0;
    bool blinkB = (v & 63) < 48;
    const uint32_t phase = (v >> 6) & 3;
    GuestAddress caption = kDefaultCaption;
    const bool hudCaptions = Load32(kSceneKindWordAddress + 12) != 0;

    if (game.restartWord == 0) {
        if (k == 0) {
            if (m != kFlowModeSelection) {
                if (x == 0 || x == 1) work.modeSlotWords[x] = 0;
                if (game.short134 != 0) {
                    if (const GuestAddress status = StatusLine(f, line, blinkA, blinkB)) caption = status;
                }
            }
        } else {
            const bool join = gm == kGameModeArcade || gm == kGameModeChallenger ||
                              (gm == kGameModeTeam && work.titleReturnFlag == kContinuePrompt && x == game.word220);
            if (!join) {
                CallRegistered<&ResetFighterTally>(fighter);
                caption = Text(phase == 0 || phase == 2 ? kComputerTextA : kComputerTextB);
                if (gm == kGameModePractice || gm == kGameModeWatch) caption = kDefaultCaption;
                if (gm == kGameModeViewer || gm == kGameModeCharacterCode || gm == kGameModeOnline) blinkB = false;
            } else if (!stepGate) {
                caption = Text(kComputerTextA);
            } else if (hudCaptions) {
                caption = blinkA && work.titleReturnFlag == kSideCaption ? l1 : l2;
            } else {
                caption = Text(kJoinPromptText);
                const int32_t pad = JoiningPad(f);
                if (pad != -1 && game.sceneHold == 0 && !joinLock)
                    CallRegistered<&AssignPlayerToFighter>(fighter, pad, 0);
                else if (Load8(progress::kInvitationAcceptedAddress) != 0 && m == kFlowModeTitle)
                    CallRegistered<&AssignPlayerToFighter>(
                        fighter, static_cast<int32_t>(Load32(progress::kActiveUserIndexAddress)), 0);
            }
            if (m != kFlowModeSelection) caption = ModeStringOverride(caption, gm, blinkA);
            if (game.matchPhase == 2 || game.restartWord != 0) blinkB = false;
        }
    }

    const float promptX = LoadFloat(kPromptX);
    switch (work.titleReturnFlag) {
        case kTitlePrompt: {
            if (x != 0 || !blinkB) break;
            GuestAddress text = Text(kTitlePromptText);
            if (blinkA && game.attractFlag != 0 && game.attractFlag != 5) text = Text(kTitlePromptAltText);
            const GuestAddress y = m == kFlowModeTitle      ? image::kTitlePromptYMode5
                                   : m == kFlowModeMatch    ? kTitlePromptYMode7
                                   : m == kFlowModePictures ? image::kTitlePromptYMode9
                                                            : kTitlePromptY;
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), promptX, LoadFloat(y), kPromptFormat, int32_t{-1},
                            text);
            break;
        }
        case kContinuePrompt: {
            const GuestAddress text = hudCaptions ? l2 : Text(kContinuePromptText);
            if (x == game.word220 && blinkB)
                CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), promptX, LoadFloat(kTitlePromptYMode7),
                                kPromptFormat, int32_t{-1}, text);
            break;
        }
        case kSideCaption:
            // Departure: the caption may be a 64-byte mode string or a text of any
            // length: at most 31 characters go into the 32-byte caption, which
            // stands in front of its position (the console copied it whole).
            if (blinkB && !(game.sceneHold != 0 && k != 0)) CopyText(block, kCaptionBytes, caption);
            if (stepGate && f->word153C != 0) {
                CallRegistered<&StepFighterCountdown>(fighter);
                if (f->countdownCount < 0) {
                    f->word153C = 0;
                } else {
                    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt),
                                    LoadFloat(x == 0 ? kCountdownX0 : image::kCountdownX1),
                                    static_cast<float>(LoadDouble(image::kCountdownY)), image::kCountdownFormat,
                                    int32_t{-1}, int32_t{f->countdownCount});
                }
            }
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821D3978, UpdateFighterSideCaption);

}  // namespace game::flow
