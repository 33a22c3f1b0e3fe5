// The referee of a round and the fight state that runs it.
#include "game/flow/scenes/round_end.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/camera/viewer_cameras.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/lessons.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/match_clock.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/sound_requests.h"
#include "guest/machine.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

constexpr uint8_t kNoSide = 0xFF;
// The opponent-history entries a fighter record keeps: the round's history
// bytes are written only for rounds won 0..7.
constexpr int32_t kHistoryRounds = 8;

// Game-image floats of the fight state's music level.
constexpr GuestAddress kFightMusicStart = image::kMinusOne;
constexpr GuestAddress kFightMusicTarget = image::kAt82003F68;

// Departure: the side index a record's side byte names, bounded to the two fighters.
int Side(int v) { return v == 1 ? 1 : 0; }

void EnterStateWithoutEntryAction(GameState& game, int32_t state) {
    game.previousState = game.sceneState;
    game.stateFrames = -1;
    game.sceneState = state;
    game.stateArgument = -1;
}

// Builds a condition on the guest stack, tries it for `argument` and puts the
// root class back, as every earning point does.
void TryCondition(void (*construct)(GuestAddress), GuestAddress classTable, GuestAddress argument) {
    TryStackAchievement(construct, classTable, argument);
}

void TryConditionForBoth(void (*construct)(GuestAddress), GuestAddress classTable) {
    GuestStackFrame frame(sizeof(progress::AchievementCondition));
    GuestAddress object = frame.Alloc<progress::AchievementCondition>().Address();
    construct(object);
    CallRegistered<&progress::TryAwardAchievement>(object, fight::kFighterRecord0Address);
    CallRegistered<&progress::TryAwardAchievement>(object, fight::kFighterRecord1Address);
    Store32(object, classTable);
    progress::SetBaseObjectVtable(object);
}

void CopyPlayerTimes(GuestPtr<FighterRecord> player) {
    if (!player) return;
    for (uint32_t i = 0; i < 5; ++i) {
        const GuestAddress from = player.Address() + offsetof(FighterRecord, word4570) + 4 * i;
        Store32(from + 0x14, Load32(from));
    }
}

}  // namespace

void CheckRoundEnd() {
    GameState& game = *GetGameState();
    if (game.roundResult != kRoundResultNone || game.restartWord != 0) return;
    GuestPtr<FighterRecord> f[2] = {GetFighterRecord(0), GetFighterRecord(1)};
    int32_t e[2] = {f[0]->knockOutState, f[1]->knockOutState};
    const int first = Side(game.computerSide);
    const int second = Side(static_cast<uint8_t>(game.soloFighter));
    const int32_t mode = game.gameMode;
    int32_t result = 0;
    bool decidedByPages = false;

    if (game.short0A != 0) {
        const int32_t forced = static_cast<int32_t>(Load32(kForcedResultAddress));
        if (forced == kEndCodeForcedFirst) {
            e[first] = kEndCodeForcedFirst;
            e[second] = 0;
            result = 5;
            Store32(kForcedResultAddress, 0);
        } else if (forced == kEndCodeForcedSecond) {
            e[second] = kEndCodeForcedSecond;
            e[first] = 0;
            result = 6;
            Store32(kForcedResultAddress, 0);
        }
        const bool pages = IsOptionPageOpen(21) || IsOptionPageOpen(28) || IsOptionPageOpen(35) ||
                           IsOptionPageOpen(69) || IsOptionPageOpen(70);
        if (pages && (e[0] == kEndCodeTimeUp || e[1] == kEndCodeTimeUp)) {
            GuestPtr<FighterRecord> opponent(game.opponentFighter);
            result = IsOptionPageOpen(35) && opponent && opponent->knockOutState != 0 ? 2 : 4;
            decidedByPages = true;
        }
    }
    if (!decidedByPages) {
        const int32_t a = e[0], b = e[1];
        const float h0 = f[0]->health, h1 = f[1]->health;
        if (a == 1 && b == 1) {
            result = 8;
        } else if (a == 1 || b == 1) {
            const float threshold = LoadFloat(image::kRoundResultHealthThreshold);
            result = !(threshold > h0) || !(threshold > h1) ? 2 : 1;
            e[a == 1 ? 1 : 0] = 0;
        } else if (a == 3 && b == 3) {
            result = 9;
        } else if (a == 3 || b == 3) {
            result = 3;
            e[a == 3 ? 1 : 0] = 0;
        } else if (a == kEndCodeTimeUp && b == kEndCodeTimeUp) {
            if (h0 != h1) {
                result = 4;
                e[!(h1 > h0) ? 0 : 1] = 0;
            } else {
                result = 10;
            }
        }
        if (a != 1 && b != 1 && a != 3 && b != 3 && (a == kEndCodeSpecial || b == kEndCodeSpecial))
            EnterStateWithoutEntryAction(game, 16);
        if (result == 0) return;
    }

    // The round is over.
    game.roundResult = static_cast<int16_t>(result);
    EnterStateWithoutEntryAction(game, 3);
    game.lastRoundResult = result;
    if (game.attractFlag != 0) {
        game.byte1A = 0;
        game.handOverSide = 1;
        return;
    }
    f[0]->knockOutState = e[0];
    f[1]->knockOutState = e[1];
    bool won[2] = {false, false}, match[2] = {false, false};
    const int32_t before[2] = {f[0]->progressIndex, f[1]->progressIndex};
    GuestPtr<FighterRecord> player(game.controllingPlayer);
    GuestPtr<FighterRecord> opponentRecord(game.opponentFighter);
    for (int i = 0; i < 2; ++i) {
        const int o = Side(f[i]->pauseGateSide);
        const int s = Side(f[i]->fighterIndex);
        if (e[o] != 0) {
            won[i] = true;
            if (mode == kGameModeTeam || mode == kGameModeTeamVersus) {
                // Departure: the history holds eight entries: a round count past them
                // writes nothing (the console wrote past the list).
                const int32_t r = before[s];
                if (r >= 0 && r < kHistoryRounds && f[i]->opponent) {
                    const GuestAddress entry = f[i]->opponent.Address() + offsetof(FighterRecord, teamMembers) +
                                               sizeof(fight::TeamMember) * static_cast<uint32_t>(r);
                    Store8(entry + 6, static_cast<uint8_t>(before[o]));
                    if (e[s] != 0) Store8(entry + 7, 1);
                }
            } else {
                f[i]->knockOutState = 0;
            }
            CallRegistered<&fight::AddFighterCounter>(f[i].Address(), 1);
        }
        if ((mode != kGameModeSparring && mode != kGameModeMap) || (mode == kGameModeMap && result != 5 && result != 6))
            match[i] = f[i]->progressCount <= f[i]->progressIndex;
        if (mode == kGameModeMap && (result == 5 || result == 6) && player && opponentRecord) {
            const bool firstWins = result == 5;
            match[second] = !firstWins;
            match[first] = firstWins;
            if (firstWins) CallRegistered<&fight::AddFighterCounter>(player.Address(), opponentRecord->progressCount);
            else CallRegistered<&fight::AddFighterCounter>(opponentRecord.Address(), player->progressCount);
        }
        if (mode == kGameModeSparring && i == 1) {
            if (result == 4) {
                match[first] = true;
                match[second] = false;
            } else if (player) {
                int32_t level = game.mode13Level;
                auto count = [&](int winner) {
                    if (player.Address() == f[winner].Address()) {
                        player->listA.pushCount = static_cast<int16_t>(player->listA.pushCount + 1);
                        ++level;
                    } else {
                        player->listA.short04 = static_cast<int16_t>(player->listA.short04 + 1);
                        --level;
                    }
                };
                if (won[0] && won[1]) player->listA.short02 = static_cast<int16_t>(player->listA.short02 + 1);
                else if (won[1]) count(1);
                else if (won[0]) count(0);
                game.mode13Level = level < 0 ? 0 : (level > 3 ? 3 : level);
                won[0] = won[1] = false;
            }
        }
    }

    if (!won[0]) {
        game.byte1A = 1;
        game.handOverSide = 0;
    } else if (!won[1]) {
        game.byte1A = 0;
        game.handOverSide = 1;
    } else {
        game.byte1A = kNoSide;
        game.handOverSide = static_cast<int8_t>(kNoSide);
        if (match[0] != match[1]) {
            game.byte1A = match[0] ? 0 : 1;
            game.handOverSide = match[0] ? 1 : 0;
        }
    }
    auto winnerRecord = [&]() -> GuestPtr<FighterRecord> {
        return game.byte1A <= 1 ? GetFighterRecord(game.byte1A) : GuestPtr<FighterRecord>();
    };

    if (!(match[0] && match[1])) {
        if (GuestPtr<FighterRecord> w = winnerRecord()) {
            if (result == 3)
                TryCondition(&progress::ConstructAchievementCondition5, image::kAchievementConditionVtableA,
                             w.Address());
            else if (result == 2 && !IsOptionPageOpen(35))
                TryCondition(&progress::ConstructAchievementCondition14, image::kAchievementConditionVtableC,
                             w.Address());
        }
    }

    bool staysDrawn = false;
    bool book = match[0] || match[1];
    if (match[0] && match[1]) {
        const bool extraRoundMode =
            ((mode == kGameModeArcade || mode == kGameModeTimeAttack) && IsCharacter19Active() == 0) ||
            mode == kGameModeChallenger;
        if (extraRoundMode && game.word21C == 0) {
            game.word21C = 1;
            game.byte1A = kNoSide;
            game.handOverSide = static_cast<int8_t>(kNoSide);
            book = false;
        } else if (mode == kGameModeVersus || mode == kGameModeTeamVersus || mode == kGameModeWatch ||
                   mode == kGameModeOnline) {
            staysDrawn = true;
        } else {
            int w, loser;
            if (mode == kGameModeChallenger) {
                loser = Side(game.playerSideCopy);
                w = 1 - loser;
            } else if (mode == kGameModeMap) {
                w = first;
                loser = second;
            } else if (IsCharacter19Active() != 0 || (player && static_cast<float>(player->damageUnit) == 0.0f)) {
                w = first;
                loser = second;
            } else if (mode == kGameModeSurvival && (game.word24 == 9 || game.word24 == 10) && result != 10) {
                w = first;
                loser = second;
            } else {
                w = second;
                loser = first;
            }
            game.byte1A = static_cast<uint8_t>(w);
            game.handOverSide = static_cast<int8_t>(loser);
            GuestPtr<FighterRecord> wr = GetFighterRecord(w);
            wr->knockOutState = 0;
            wr->word1530 = 1;
            CallRegistered<&fight::AddFighterCounter>(wr->opponent.Address(), -1);
        }
    }

    if (book) {
        GuestPtr<FighterRecord> wr = winnerRecord();
        GuestPtr<FighterRecord> lr = wr ? wr->opponent : GuestPtr<FighterRecord>();
        const bool playerWon = wr && wr.Address() == player.Address();
        int32_t outcome = -1;
        switch (mode) {
            case kGameModeArcade:
            case kGameModeTimeAttack:
            case kGameModeTeam:
                CopyPlayerTimes(player);
                CallRegistered<&SettleMatchKind>();
                if (playerWon) {
                    outcome = game.boutCount < game.word204 + 1 ? 5 : 3;
                } else {
                    outcome = 4;
                    game.word220 = game.handOverSide;
                }
                break;
            case kGameModeSurvival:
                CopyPlayerTimes(player);
                CallRegistered<&SettleMatchKind>();
                if (playerWon) {
                    CallRegistered<&fight::PushOpponentToListA>(wr.Address());
                    CallRegistered<&flow::RecoverPlayerLifeForStep>();
                    if (opponentRecord) {
                        const int32_t c = opponentRecord->characterId;
                        // A character id outside the table counts nothing.
                        if (c >= 0 && c < kDefeatCountEntries)
                            game.defeatsByCharacter[c] = static_cast<int16_t>(game.defeatsByCharacter[c] + 1);
                    }
                    outcome = IsCharacter19Active() != 0 && game.modeSetB == 0 ? 5 : 10;
                } else {
                    outcome = 4;
                }
                break;
            case kGameModeVersus:
            case kGameModeTeamVersus:
            case kGameModeWatch:
            case kGameModeChallenger:
                if (mode == kGameModeChallenger) CallRegistered<&SettleMatchKind>();
                if (!staysDrawn) {
                    if (wr) {
                        CallRegistered<&fight::PushOpponentToListB>(wr.Address());
                        if (game.matchPhase == 12) {
                            CallRegistered<&fight::ClearFighterBlock19312>(lr.Address());
                        } else {
                            CallRegistered<&fight::ClearFighterList19312Entries>(lr.Address());
                            game.fighterE0 = wr.Address();
                            game.playerSideCopy = static_cast<uint8_t>(wr->fighterIndex);
                        }
                    }
                } else {
                    for (int i = 0; i < 2; ++i) f[i]->listB.short02 = static_cast<int16_t>(f[i]->listB.short02 + 1);
                    game.word258 = game.word258 + 1;
                }
                outcome = mode == kGameModeVersus       ? 14
                          : mode == kGameModeTeamVersus ? 15
                          : mode == kGameModeWatch      ? 16
                                                        : 1;
                break;
            case kGameModeMap:
                CallRegistered<&SettleMatchKind>();
                outcome = result == 5 ? 11 : result == 6 ? 13 : (playerWon ? 11 : 13);
                break;
            case kGameModeOnline:
                outcome = 17;
                break;
            default:
                break;
        }
        if (outcome >= 0) game.outcomeCode = static_cast<uint8_t>(outcome);
        const int32_t o = game.outcomeCode;
        if (o == 3 || o == 5 || o == 10 || o == 11 || o == 12 || o == 17) {
            TryConditionForBoth(&progress::ConstructAchievementCondition25, image::kAchievementConditionVtableD);
            TryConditionForBoth(&progress::ConstructAchievementCondition26, image::kAchievementConditionVtableE);
            if (game.word21C != 0 && (mode == kGameModeArcade || mode == kGameModeTimeAttack))
                TryConditionForBoth(&progress::ConstructAchievementCondition8, image::kAchievementConditionVtableB);
        }
        if (o == 3) game.word204 = game.word204 + 1;
    }
    game.word1F0 = game.word1F0 + 1;
}
GUEST_ROUTINE_AT(0x821B6C50, CheckRoundEnd);

namespace {

// Whether match page `page` is open on one side (2 or more: not open).
bool IsPageOpenOnSide(int page, int side) {
    const uint32_t enable = fight::GetPlayerSetupTable()->entries[0].mask;
    if (side == 0) return (enable & *fight::PlayerItemWord(0, page)) != 0;
    if (side == 1) return ((enable >> 16) & *fight::PlayerItemWord(1, page)) != 0;
    return false;
}

// Game mode 14's time-up: who loses is decided by the open pages.
void DecideModeFourteenTimeUp(GameState& game) {
    GuestPtr<FighterRecord> f[2] = {GetFighterRecord(0), GetFighterRecord(1)};
    GuestPtr<FighterRecord> player(game.controllingPlayer), opponent(game.opponentFighter);
    auto lose = [](GuestPtr<FighterRecord> r) {
        if (r) r->knockOutState = kEndCodeTimeUp;
    };
    if (IsPageOpenOnSide(21, 0) || IsPageOpenOnSide(21, 1)) {
        for (int i = 0; i < 2; ++i) {
            if (!IsPageOpenOnSide(21, static_cast<uint8_t>(f[i]->fighterIndex))) continue;
            f[i]->knockOutState = kEndCodeTimeUp;
            if (f[i]->opponent) f[i]->opponent->knockOutState = 0;
        }
    } else if (IsPageOpenOnSide(28, 0) || IsPageOpenOnSide(28, 1)) {
        lose(fight::FighterShared()->optionHitsOver < 0 ? player : opponent);
    } else if (IsOptionPageOpen(35) || IsOptionPageOpen(69)) {
        lose(player);
    } else if (IsOptionPageOpen(70)) {
        lose(opponent);
    } else if (f[0]->knockOutState == 0 && f[1]->knockOutState == 0) {
        f[0]->knockOutState = kEndCodeTimeUp;
        f[1]->knockOutState = kEndCodeTimeUp;
    }
}

void BothTimeUpIfUndecided() {
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    if (f0->knockOutState == 0 && f1->knockOutState == 0) {
        f0->knockOutState = kEndCodeTimeUp;
        f1->knockOutState = kEndCodeTimeUp;
    }
}

}  // namespace

// The HUD's timer panel shows `seconds` when the fight HUD is there.
void ShowTimerSeconds(int32_t seconds) {
    if (GuestAddress hud = frontend::HudTaskPointer()) {
        if (GuestPtr<frontend::SpriteTask> timer = GuestPtr<frontend::HudTask>(hud)->timer)
            timer->timer.value = static_cast<float>(seconds);
    }
}

int32_t SceneStateFight() {
    GameState& game = *GetGameState();
    if (game.stateFrames == 0) {
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(kFightMusicStart), LoadFloat(kFightMusicTarget), 30, 0);
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 3);
        if (game.attractFlag == 1) {
            CallRegistered<&camera::RunCameraCommand>(fight::kFighterRecord0Address, 7, 0, 0, 0);
            CallRegistered<&StartComputerOpponents>();
        } else if (game.gameMode == kGameModeWatch) {
            CallRegistered<&camera::RestartViewerCamera>();
        } else {
            CallRegistered<&camera::RunCameraCommand>(fight::kFighterRecord0Address, 4, 0, 0, 0);
        }
        game.sceneLength = kNoEndFrame;
        SetInputReleaseFlag();
        CallRegistered<&fight::SetUpMode14Opponent>(fight::kFighterRecord0Address);
        CallRegistered<&fight::SetUpMode14Opponent>(fight::kFighterRecord1Address);
    }
    if (game.restartWord == 0) {
        const int32_t amount = game.timerSetting >= 0 ? 1 : 0;
        const bool counting = game.sceneHold == 0 && game.roundResult == kRoundResultNone;
        const GuestAddress timer = kGameStateAddress + offsetof(GameState, roundTimer);
        const GuestAddress playerClock =
            game.controllingPlayer != 0 ? game.controllingPlayer + offsetof(FighterRecord, timerFramesPerSecond) : 0;
        switch (game.gameMode) {
            case kGameModeSurvival:
                if (counting) {
                    if (playerClock != 0)
                        CallRegistered<&progress::AddClockFrames>(GuestPtr<progress::MatchClock>(playerClock),
                                                                  int32_t{1});
                    if (CallRegistered<&progress::CountDownClock>(GuestPtr<progress::MatchClock>(timer), amount) == 1)
                        BothTimeUpIfUndecided();
                }
                break;
            case kGameModePractice:
                if (counting) CallRegistered<&progress::CountDownClock>(GuestPtr<progress::MatchClock>(timer), amount);
                break;
            case kGameModeSparring:
                if (counting &&
                    CallRegistered<&progress::CountDownClock>(GuestPtr<progress::MatchClock>(timer), amount) == 1) {
                    GetFighterRecord(0)->knockOutState = kEndCodeTimeUp;
                    GetFighterRecord(1)->knockOutState = kEndCodeTimeUp;
                }
                game.mode13Seconds = game.timerSeconds;
                game.timerSetting = game.timerSeconds;
                break;
            case kGameModeMap: {
                const int32_t held = framework::GetFieldAt32OrFlags(kSceneKindWordAddress);
                if (IsOptionPageOpen(35)) RunLessonStep();
                if (held == 0 && game.roundResult == kRoundResultNone &&
                    CallRegistered<&progress::CountDownClock>(GuestPtr<progress::MatchClock>(timer), amount) == 1)
                    DecideModeFourteenTimeUp(game);
                break;
            }
            default:
                if (counting) {
                    if (game.byte12 == 0 && playerClock != 0)
                        CallRegistered<&progress::AddClockFrames>(GuestPtr<progress::MatchClock>(playerClock),
                                                                  int32_t{1});
                    if (CallRegistered<&progress::CountDownClock>(GuestPtr<progress::MatchClock>(timer), amount) == 1)
                        BothTimeUpIfUndecided();
                }
                break;
        }
        CallRegistered<&CheckRoundEnd>();
    }
    ShowTimerSeconds(game.timerSeconds);
    return 0;
}
GUEST_ROUTINE_AT(0x821B7D30, SceneStateFight);

}  // namespace game::flow
