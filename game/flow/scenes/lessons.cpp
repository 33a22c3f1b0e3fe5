// The lesson controller: nine lessons inside a fight, each with its notice,
// the player's tries against a computer opponent set up for it and the
// cleared notice.
#include "game/flow/scenes/lessons.h"

#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"

namespace game::flow {

namespace {

using fight::FighterRecord;

enum NoticeKind : int16_t { kLessonNotice = 0, kLessonRunning = 1, kLessonCleared = 2, kAllDone = 3, kRoundEnded = 4 };

constexpr int32_t kNoticeActionCode = 5;
constexpr int32_t kRunningSound = 14;
constexpr int32_t kClearedSound = 21;
constexpr int32_t kLessonsEndCode = 4;

// What each lesson sets up and counts. The condition is tested on the player
// unless `onOpponent`; it holds when byte variable `byteVariable` (or, when it
// is -1, short variable `shortVariable`) passes the lesson's test.
enum class Test { kByteSet, kShortNonZero, kShortIsOneOrTwo, kStrikeA, kStrikeB, kStrikeC };
struct LessonRule {
    int32_t actionCode;
    int32_t level;
    Test test;
    int32_t variable;
    bool onOpponent;
    int32_t limit;  // the count must exceed it
};
constexpr LessonRule kLessonRules[kNoticeLessons] = {
    {25, 0, Test::kStrikeA, 34, false, 2},         {8, 0, Test::kStrikeB, 34, false, 1},
    {3, 0, Test::kStrikeC, 34, false, 1},          {50, 5, Test::kByteSet, 15, false, 5},
    {9, 0, Test::kShortNonZero, 10, false, 100},   {7, 0, Test::kByteSet, 28, false, 100},
    {37, 0, Test::kByteSet, 45, false, 3},         {32, 6, Test::kByteSet, 45, true, 3},
    {9, 0, Test::kShortIsOneOrTwo, 19, false, 16},
};
// Lesson 1 against a character of kind 28 sets the computer's action code 5.
constexpr int16_t kLessonOneAltKind = 28;
constexpr int32_t kLessonOneAltCode = 5;

bool Holds(const LessonRule& rule, GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> o) {
    const FighterRecord& f = rule.onOpponent ? *o : *p;
    switch (rule.test) {
        case Test::kByteSet:
            return f.byteVariables[rule.variable] != 0;
        case Test::kShortNonZero:
            return f.shortVariables[rule.variable] != 0;
        case Test::kShortIsOneOrTwo:
            return f.shortVariables[rule.variable] == 1 || f.shortVariables[rule.variable] == 2;
        case Test::kStrikeA:
            return f.byteVariables[rule.variable] != 0 && (f.actionClass == 1 || f.attackValues[0] > 0);
        case Test::kStrikeB:
            return f.byteVariables[rule.variable] != 0 && (f.actionClass == 2 || f.attackValues[1] > 0);
        case Test::kStrikeC:
            return f.byteVariables[rule.variable] != 0 && f.actionClass == 3 && f.actionKind == 5;
    }
    return false;
}

void HoldBoth(uint8_t hold) {
    fight::GetFighterRecord(0)->holdRequest = hold;
    fight::GetFighterRecord(1)->holdRequest = hold;
}

}  // namespace

void RunLessonStep() {
    GameState& game = *GetGameState();
    NoticeState& notice = *GetNoticeState();
    const int16_t kind = notice.kind;
    if (game.sceneHold != 0) {
        if (kind < 5) CallRegistered<&DrawNoticeBox>();
        return;
    }
    GuestPtr<FighterRecord> p(game.controllingPlayer);
    // Departure: without the player and its opponent there is no lesson (the console
    // read through address 0).
    if (!p || !p->opponent) return;
    GuestPtr<FighterRecord> o = p->opponent;
    const int32_t side = o->fighterIndex;
    // Departure: only sides 0 and 1 have a computer-opponent record (the console trusted
    // the side byte).
    const GuestAddress cpu = side == 0 || side == 1 ? opponent::kCpuControlRecordAddress +
                                                          opponent::kCpuOpponentRecordSize * static_cast<uint32_t>(side)
                                                    : 0;
    const int32_t n = notice.frames;
    switch (kind) {
        case kLessonNotice:
            CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
            HoldBoth(1);
            CallRegistered<&DrawNoticeBox>();
            if (CallRegistered<&PollStartPrompt>(p.Address()) != 0 || n >= kLessonNoticeFrames)
                notice.kind = kLessonRunning;
            o->controlMode = kNoticeActionCode;
            if (n == 0) CallRegistered<&opponent::LoadCpuPresets>(side);
            break;
        case kLessonRunning: {
            CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 3);
            HoldBoth(0);
            if (n == 0) CallRegistered<&sound::PlayCategory3Sound>(kRunningSound, 0);
            CallRegistered<&DrawNoticeBox>();
            const int32_t lesson = notice.lesson;
            if (lesson >= 0 && lesson < kNoticeLessons) {
                const LessonRule& rule = kLessonRules[lesson];
                o->controlMode = lesson == 1 && p->colourA == kLessonOneAltKind ? kLessonOneAltCode : rule.actionCode;
                if (cpu != 0) CallRegistered<&opponent::SetCpuLevel>(cpu, rule.level);
                if (Holds(rule, p, o)) notice.successes = static_cast<int16_t>(notice.successes + 1);
                if (notice.successes > rule.limit) notice.kind = kLessonCleared;
            }
            if (n == 0) {
                CallRegistered<&opponent::LoadCpuPresets>(side);
                if (cpu != 0) {
                    CallRegistered<&opponent::InitCpuController>(cpu, o->controlMode);
                    CallRegistered<&opponent::ResetCpuWorkAreas>(cpu);
                }
            }
            break;
        }
        case kLessonCleared:
            CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
            HoldBoth(1);
            if (n == 0) CallRegistered<&sound::PlayCategory3Sound>(kClearedSound, 0);
            if (CallRegistered<&PollStartPrompt>(p.Address()) != 0 || n >= kLessonNoticeFrames) {
                notice.lesson = static_cast<int16_t>(notice.lesson + 1);
                if (notice.lesson < kNoticeLessons) {
                    notice.kind = kLessonNotice;
                } else {
                    notice.kind = kAllDone;
                    TryStackAchievement(&progress::ConstructAchievementCondition16, 0, 0);
                }
            }
            CallRegistered<&DrawNoticeBox>();
            break;
        case kAllDone:
            HoldBoth(0);
            if (GuestPtr<FighterRecord> ended{game.opponentFighter}) ended->knockOutState = kLessonsEndCode;
            CallRegistered<&DrawNoticeBox>();
            break;
        case kRoundEnded:
            HoldBoth(0);
            CallRegistered<&DrawNoticeBox>();
            break;
        default:
            break;
    }
    if (p->knockOutState != 0) notice.kind = kRoundEnded;
    notice.frames = static_cast<int16_t>(n + 1);
    if (notice.kind != kind) {
        notice.frames = 0;
        notice.successes = 0;
    }
}
GUEST_ROUTINE_AT(0x821D5CD0, RunLessonStep);

}  // namespace game::flow
