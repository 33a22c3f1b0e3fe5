// The start of a game mode: the mode and its flag stored, the per-mode counters
// cleared, the mode's parameters and limits, the match-rule table and the
// mode's name texts.
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/records/online_match_state.h"
#include "game/flow/match/mode_start.h"

#include "game/flow/match/mode_internal.h"
#include "game/flow/practice/practice_mode.h"
#include "game/records/fighter_record.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/records/image_constants.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "game/progress/presence.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"

namespace game::flow {

namespace {

constexpr GuestAddress kSubModeWord = kGameStateAddress + offsetof(GameState, boutNumber);
constexpr GuestAddress kModeStartedWord = kGameStateAddress + offsetof(GameState, short22);
constexpr GuestAddress kModeCourseWord = kGameStateAddress + offsetof(GameState, word24);
constexpr GuestAddress kMode14Word = kGameStateAddress + offsetof(GameState, short0A);
constexpr GuestAddress kUnlimitedByte = kGameStateAddress + offsetof(GameState, byte12);
constexpr GuestAddress kModeFlagWord = kGameStateAddress + offsetof(GameState, modeSetB);
constexpr GuestAddress kRuleL5 = kGameStateAddress + offsetof(GameState, wordF4);
constexpr GuestAddress kRuleL1 = kGameStateAddress + offsetof(GameState, timerSetting);
constexpr GuestAddress kRuleL2 = kGameStateAddress + offsetof(GameState, defeatsByCharacter) + 68;
constexpr GuestAddress kRuleL3 = kGameStateAddress + offsetof(GameState, defeatsByCharacter) + 72;
constexpr GuestAddress kRuleL4 = kGameStateAddress + offsetof(GameState, defeatsByCharacter) + 76;
constexpr GuestAddress kParamA = kGameStateAddress + offsetof(GameState, character19Dealt);
constexpr GuestAddress kParamB = kGameStateAddress + offsetof(GameState, character19Taken);
constexpr GuestAddress kShortParam = kGameStateAddress + offsetof(GameState, short100);
constexpr GuestAddress kMatchCounter = kGameStateAddress + offsetof(GameState, word1F0);
constexpr GuestAddress kMatchCounterCopy = kGameStateAddress + offsetof(GameState, word204);
constexpr GuestAddress kStartWord3C4 = kGameStateAddress + offsetof(GameState, word214);
constexpr GuestAddress kLimitA = kGameStateAddress + offsetof(GameState, boutCount);
constexpr GuestAddress kLimitB = kGameStateAddress + offsetof(GameState, boutLimit);
constexpr GuestAddress kCountSum = kGameStateAddress + offsetof(GameState, matchCountSum);
constexpr GuestAddress kClearedWord408 = kGameStateAddress + offsetof(GameState, word258);
constexpr GuestAddress kClearedWord490 = kGameStateAddress + offsetof(GameState, word2E0);
constexpr GuestAddress kMode6Shorts = kGameStateAddress + offsetof(GameState, defeatsByCharacter);
constexpr uint32_t kNameTextBytes = 64;
constexpr GuestAddress kModeNameFormat = image::kAt8200552C;  // one string
constexpr GuestAddress kUnsetShorts99 = kStageTablesAddress + offsetof(StageTables, pickTable);
constexpr GuestAddress kClearedShorts17 = kStageTablesAddress + offsetof(StageTables, useCount);
constexpr GuestAddress kProgressShorts33 = kSelectionTablesAddress + offsetof(SelectionTables, opponentPickCount);
constexpr GuestAddress kProgressShorts99 = kSelectionTablesAddress + offsetof(SelectionTables, coursePickTable);
constexpr GuestAddress kCourseCounts = 0x8252E394;  // 12-byte entries: +0 limit, +1 count
constexpr GuestAddress kCpuRecordB = 0x8255BB18;

// Fighter record offsets cleared or written at a mode start.
constexpr uint32_t kOpponentRecordOffset = 8;
constexpr uint32_t kMatchCountOffset = 5456;
constexpr uint32_t kCountScaleOffset = 5472;
constexpr uint32_t kRatioOffset = 5480;
constexpr uint32_t kHandicapOffset = 5592;
constexpr uint32_t kModeWordOffset = 6216;
constexpr uint32_t kModeWordsAOffset = 16596;  // ..16644, then a float at 16648
constexpr uint32_t kModeFloatOffset = 16648;
constexpr uint32_t kModeWordsBOffset = 17776;  // ..17812
constexpr uint32_t kTeamCountOffset = 16468;

int32_t CourseWord() { return static_cast<int32_t>(Load32(kModeCourseWord)); }
bool ModeFlag() { return Load32(kModeFlagWord) != 0; }

void FillShorts(GuestAddress first, int count, int16_t value) {
    for (int i = 0; i < count; ++i) Store16(first + 2u * static_cast<uint32_t>(i), static_cast<uint16_t>(value));
}

GuestAddress FighterAt(int index) { return index == 0 ? fight::kFighterRecord0Address : fight::kFighterRecord1Address; }

// Mode 14's alternative parameters: the default stays while either player
// has one of the blocking options, else the alternative applies when either
// has the enabling option.
bool Mode14Alternative() {
    const fight::PlayerSetupEntry(&e)[2] = fight::GetPlayerSetupTable()->entries;
    const uint32_t w = e[0].mask;
    const uint32_t d = w >> 16;
    if ((w & e[0].modePair2) != 0 || (d & e[1].modePair2) != 0 || (w & e[0].modePair3) != 0 ||
        (d & e[1].modePair3) != 0)
        return false;
    return (w & e[0].modePair1) != 0 || (d & e[1].modePair1) != 0;
}

// A course entry's byte: +0 the limit, +1 the count. An out-of-range course
// word reads nothing and answers `fallback`.
int32_t CourseByte(uint32_t field, int32_t fallback) {
    const int32_t course = CourseWord();
    if (course < 0 || course > 255) {
        ZUK_LOG_WARN("game", "mode rules: course word {} out of range", course);
        return fallback;
    }
    return Load8(kCourseCounts + 12u * static_cast<uint32_t>(course) + field);
}

void WriteModeText(GuestAddress buffer, uint32_t id) {
    const GuestAddress text = CallRegistered<&text::LookupText>(id, Load<int32_t>(kLanguageWord));
    crt::sprintf(buffer, kNameTextBytes, kModeNameFormat, text);
}

uint32_t ModeSubNameId(int16_t mode, int32_t course) {
    if (mode == 2) {
        switch (course) {
            case 1:
            case 4:
                return 0x01000005;
            case 2:
            case 5:
                return 0x01000006;
            case 3:
            case 6:
                return 0x01000007;
            default:
                return 0;
        }
    }
    if (mode == 6) {
        switch (course) {
            case 8:
                return 0x01000014;
            case 9:
                return 0x01000015;
            case 10:
                return 0x01000016;
            default:
                return 0;
        }
    }
    return 0;
}

uint32_t ModeNameId(int16_t mode, bool flag) {
    switch (mode) {
        case 1:
            return flag ? 0x0100000D : 0x01000002;
        case 2:
            return flag ? 0x0100000F : 0x01000004;
        case 4:
            return flag ? 0x0100001B : 0x01000009;
        case 6:
            return flag ? 0x01000013 : 0x01000008;
        case 7:
            return flag ? 0x0100001D : 0x0100000B;
        case 10:
            return 0x01000026;
        case 14:
            return 0x0100001E;
        case 17:
            return 0x010000F7;
        default:
            return 0;
    }
}

}  // namespace

float GetModeFloatParamA() {
    switch (CurrentGameMode()) {
        case kGameModeArcade:
            return ModeFlag() ? LoadFloat(image::kFadeDrawValue) : 1.0f;
        case kGameModeTeam:
            return LoadFloat(image::kMarkerDepth);
        case kGameModeMap:
            return Mode14Alternative() ? LoadFloat(image::kAt82003FD0) : 1.0f;
        default:
            return 1.0f;
    }
}
GUEST_ROUTINE_AT(0x821D92A0, GetModeFloatParamA);

float GetModeFloatParamB() {
    switch (CurrentGameMode()) {
        case kGameModeTeam:
            return LoadFloat(image::kTeamModeFloatParamB);
        case kGameModeSurvival:
            return ModeFlag() ? 1.0f : LoadFloat(image::kHalf);
        case kGameModeMap:
            return Mode14Alternative() ? LoadFloat(image::kTeamModeFloatParamB) : LoadFloat(image::kHalf);
        default:
            return LoadFloat(image::kHalf);
    }
}
GUEST_ROUTINE_AT(0x821D9370, GetModeFloatParamB);

int32_t GetModeShortParam() {
    switch (CurrentGameMode()) {
        case kGameModeTeam:
            return 0;
        case kGameModeSurvival:
            return ModeFlag() ? 0 : 2;
        case kGameModeMap:
            return Mode14Alternative() ? 0 : 2;
        default:
            return 2;
    }
}
GUEST_ROUTINE_AT(0x821D9440, GetModeShortParam);

void SetModeLimitWords() {
    if (Load8(kUnlimitedByte) != 0) {
        SetWord(kLimitA, 9999);
        SetWord(kLimitB, 9999);
        return;
    }
    switch (CurrentGameMode()) {
        case kGameModeArcade: {
            const int32_t limit = Load8(kAvailabilitySwitchAddress) != 0 ? 3 : 8;
            SetWord(kLimitA, limit);
            SetWord(kLimitB, limit);
            break;
        }
        case kGameModeTimeAttack: {
            const int32_t limit = CourseByte(0, Load<int32_t>(kLimitA));
            SetWord(kLimitA, limit);
            SetWord(kLimitB, limit);
            break;
        }
        case kGameModeTeam:
            SetWord(kLimitA, 5);
            SetWord(kLimitB, 5);
            break;
        case kGameModeSurvival:
            SetWord(kLimitB, 11);
            SetWord(kLimitA, 50);
            SetWord(kMatchCounterCopy, Load<int32_t>(kMatchCounter));
            Store16(kSubModeWord, static_cast<uint16_t>(Load32(kMatchCounter)));
            break;
        case kGameModeVersus:
        case kGameModeTeamVersus:
        case kGameModeChallenger:
            SetWord(kLimitA, 9999);
            SetWord(kLimitB, 9999);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821D98A0, SetModeLimitWords);

void BuildModeTable() {
    const GuestPtr<frontend::HudLayoutRecord> settings = frontend::HudLayout();
    int32_t l2 = 0, l1 = 50, l4 = settings->ruleL4, l3 = 0, l5 = 0;
    int32_t n = settings->matchCount;
    float u = 1.0f;
    const int16_t mode = CurrentGameMode();
    bool character19Rule = false;
    switch (mode) {
        case kGameModeArcade:
        case kGameModeTeam:
            l1 = settings->arcadeTimer;
            l3 = settings->arcadeRuleL3;
            l5 = settings->ruleL5;
            u = settings->arcadeScale;
            character19Rule = mode == kGameModeArcade;
            break;
        case kGameModeTimeAttack:
            n = CallRegistered<&IsCharacter19Active>() != 0 ? 1 : CourseByte(1, n);
            character19Rule = true;
            break;
        case kGameModeVersus:
        case kGameModeChallenger:
            n = settings->versusMatchCount;
            l2 = settings->versusRuleL2;
            l5 = settings->ruleL5;
            l1 = settings->versusTimer;
            break;
        case kGameModeTeamVersus:
            l2 = settings->versusRuleL2;
            l5 = settings->ruleL5;
            l1 = settings->versusTimer;
            break;
        case kGameModeSurvival:
            if (CourseWord() == 9) u = LoadFloat(image::kAt82000954);
            n = 1;
            break;
        case kGameModePractice:
            l2 = 1;
            l1 = -1;
            n = 1;
            break;
        case kGameModeWatch:
            l2 = settings->versusRuleL2;
            n = settings->versusMatchCount;
            l1 = settings->versusTimer;
            break;
        case kGameModeMap:
            l5 = settings->ruleL5;
            break;
        case kGameModeOnline:
            l5 = settings->ruleL5;
            n = static_cast<int32_t>(online::MatchState()->requestWord28);
            l1 = static_cast<int32_t>(online::MatchState()->requestWord32);
            break;
        default:
            character19Rule = true;
            break;
    }
    if (character19Rule && CallRegistered<&IsCharacter19Active>() != 0) {
        l1 = ConvertToS32Saturating(static_cast<double>(static_cast<float>(l1) * LoadFloat(image::kAt82003F4C)));
        n = 1;
    }
    SetWord(kRuleL1, l1);
    SetWord(kRuleL2, l2);
    SetWord(kRuleL3, l3);
    SetWord(kRuleL4, l4);
    SetWord(kRuleL5, l5);

    const float fullRatio = LoadFloat(image::kAt82007034);
    int32_t sum = 0;
    for (int i = 0; i < 2; ++i) {
        const GuestAddress f = FighterAt(i);
        const GuestAddress opponent = Load32(f + kOpponentRecordOffset);
        bool scaleSet = false;
        if (mode == kGameModeVersus) {
            SetWord(f + kMatchCountOffset, n);
            const float v = LoadFloat(f + kHandicapOffset);
            if (v == 0.0f) {
                StoreFloat(f + kRatioOffset, LoadFloat(image::kShortestSpinAxis));
                u = 1.0f;
            } else if (v < 0.0f) {
                StoreFloat(f + kRatioOffset, fullRatio);
                StoreFloat(f + kCountScaleOffset, 0.0f);
                scaleSet = true;
            } else {
                const float x = opponent != 0 ? LoadFloat(opponent + kHandicapOffset) : 0.0f;
                if (v < x) {
                    StoreFloat(f + kRatioOffset, v / x * fullRatio);
                    u = x;
                } else {
                    StoreFloat(f + kRatioOffset, fullRatio);
                    u = v;
                }
            }
        } else if (mode == kGameModeTeam || mode == kGameModeTeamVersus || mode == kGameModeMap) {
            SetWord(f + kMatchCountOffset, opponent != 0 ? Load<int32_t>(opponent + kTeamCountOffset) : 0);
        } else {
            SetWord(f + kMatchCountOffset, n);
        }
        if (!scaleSet) {
            const float scale = u > 0.0f ? 1.0f / u : (u == 0.0f ? LoadFloat(image::kUnsetCountScale) : 0.0f);
            StoreFloat(f + kCountScaleOffset, scale);
        }
        sum += Load<int32_t>(f + kMatchCountOffset);
    }
    SetWord(kCountSum, sum);
}
GUEST_ROUTINE_AT(0x821DA948, BuildModeTable);

void ResetCounterTable(GuestAddress table) {
    FillShorts(flow::kTeamPickTableAddress, 6, -1);
    if (table == 0 || static_cast<int16_t>(Load16(table)) == -1) return;
    // Departure: entry by entry until the next entry's id is -1; bounded by the table's
    // largest plausible length so an unterminated table cannot run away.
    constexpr int kMaxEntries = 1000;
    GuestAddress entry = table;
    for (int i = 0; i < kMaxEntries; ++i, entry += 8) {
        Store16(entry + 6, 0);
        if (static_cast<int16_t>(Load16(entry + 8)) == -1) return;
    }
    ZUK_LOG_WARN("game", "mode rules: counter table at {:#x} has no end within {} entries", table, kMaxEntries);
}
GUEST_ROUTINE_AT(0x821D9090, ResetCounterTable);

void ResetModeProgressTables() {
    FillShorts(kProgressShorts33, 33, 0);
    FillShorts(kProgressShorts99, 99, -1);
    ResetCounterTable(flow::kTeamTableAddress);
    ResetCounterTable(flow::kTeamTableExtendedAddress);
}
GUEST_ROUTINE_AT(0x821DACA0, ResetModeProgressTables);

void RefreshModeParameters() {
    StoreFloat(kParamA, GetModeFloatParamA());
    StoreFloat(kParamB, GetModeFloatParamB());
    const int32_t s = GetModeShortParam();
    Store16(kShortParam, static_cast<uint16_t>(s));
    Store16(kShortParam + 2, static_cast<uint16_t>(s + 1));
    Store16(kShortParam + 4, static_cast<uint16_t>(s + 1));
}
GUEST_ROUTINE_AT(0x821DC0F0, RefreshModeParameters);

void BeginGameMode(int32_t mode, int32_t flag) {
    const int16_t m = static_cast<int16_t>(mode);
    if (m == 0) return;
    Store16(kGameModeWord, static_cast<uint16_t>(m));
    if (m != 2 && m != 6) SetWord(kModeCourseWord, 0);
    SetWord(kModeFlagWord, flag);
    for (int i = 0; i < 2; ++i)
        for (uint32_t o = kModeWordsBOffset; o <= 17812; o += 4) Store32(FighterAt(i) + o, 0);
    SetWord(kClearedWord408, 0);
    SetWord(kMatchCounter, 1);
    SetWord(kStartWord3C4, 1);
    SetWord(kMatchCounterCopy, 1);
    Store16(kModeStartedWord, 1);
    Store16(kSubModeWord, 1);
    CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{0}, int32_t{0});
    Store16(kMode14Word, 0);
    Store32(fight::kPlayerSetupTableAddress, 0);
    RefreshModeParameters();
    ResetModeProgressTables();
    FillShorts(kClearedShorts17, 17, 0);
    FillShorts(kUnsetShorts99, 99, -1);
    for (int i = 0; i < 2; ++i) {
        for (uint32_t o = kModeWordsAOffset; o <= 16644; o += 4) Store32(FighterAt(i) + o, 0);
        StoreFloat(FighterAt(i) + kModeFloatOffset, 0.0f);
    }
    CallRegistered<&flow::InitPracticeModeState>(flow::kPracticeModeStateAddress);
    for (int i = 0; i < 2; ++i) SetWord(FighterAt(i) + kModeWordOffset, 1);
    if (m == 6) FillShorts(kMode6Shorts, 33, 0);
    if (m == 9 || m == 10) SetWord(kClearedWord490, 0);
    if (m == 14) Store16(kMode14Word, 1);
    SetModeLimitWords();
    BuildModeTable();
    opponent::ClearCpuProgressWords(opponent::kCpuControlRecordAddress);
    opponent::ClearCpuProgressWords(kCpuRecordB);
    const bool flagSet = flag != 0;
    if (const uint32_t name = ModeNameId(m, flagSet); name != 0) WriteModeText(kModeNameTextAddress, name);
    if (const uint32_t sub = ModeSubNameId(m, CourseWord()); sub != 0) WriteModeText(kModeSubNameTextAddress, sub);
}
GUEST_ROUTINE_AT(0x821DC148, BeginGameMode);

}  // namespace game::flow
