// The computer opponent's set-up: binding a fighter to its control record,
// level, behaviour and style, the per-mode choice from the opponent data, the
// work areas of interpolated parameters, the round and controller resets and
// the round-robin draws.
#include "game/opponent/cpu_session.h"

#include "game/effects/stage/stage_edges.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/math/math_native.h"
#include "game/framework/offset_table.h"
#include "game/framework/random.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_step.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "guest/machine.h"
#include "zuk/log.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }
GuestPtr<FighterRecord> Fighter(GuestAddress f) { return GuestPtr<FighterRecord>(f); }
int16_t GameMode() { return flow::GetGameState()->gameMode; }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The common data block the opponent reads its level tables from: the
// resident data file, which the boot load reads to the base of named arena 5
// and keeps reserved there (its bytes run to the arena's current word).
constexpr int kResidentDataArena = 5;
constexpr int32_t kLevelTablesEntry = 5;
constexpr int32_t kLevelTableEntries = 28;
// The byte tables by difficulty: entries 0..3 six rows of 16, entries 24..27
// six rows of 32; entries 4..23 one table each, of any size.
uint32_t LeastLevelTableBytes(int32_t entry) { return entry < 4 ? 6u * 16u : entry >= 24 ? 6u * 32u : 0u; }

// Entry 5 of the common data block, or nothing (with the reason) when the
// block is not loaded or entry 5 and its 28 tables do not lie within it.
const char* LocateLevelTables(framework::OffsetTableEntry& tables) {
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(kResidentDataArena);
    const GuestAddress block = arena->base;
    const uint32_t size = arena->current > block ? arena->current - block : 0u;
    if (block == 0 || size == 0) return "the common data block is not loaded";
    if (framework::LocateOffsetTableEntry(block, size, kLevelTablesEntry, tables) != framework::OffsetTableStatus::kOk)
        return "the common data block holds no entry 5";
    for (int32_t e = 0; e < kLevelTableEntries; ++e) {
        framework::OffsetTableEntry table;
        if (framework::LocateOffsetTableEntry(tables.address, tables.size, e, table) !=
                framework::OffsetTableStatus::kOk ||
            table.size < LeastLevelTableBytes(e))
            return "a level table of the common data block's entry 5 is missing or short";
    }
    return nullptr;
}

// The level adjustment kept in a fighter's loaded character data.
int32_t CharacterLevelAdjust(GuestAddress fighter) {
    const int32_t at = g_cpuImageData.characterLevelAdjustOffset;
    if (fighter == 0 || at < 0) return 0;
    const GuestAddress data = Fighter(fighter)->characterData.Address();
    if (data == 0) return 0;
    return static_cast<int16_t>(Load16(data + static_cast<uint32_t>(at)));
}

float DrawFrom(int32_t counter) {
    switch (counter) {
        case 1:
            return framework::RandomFloatLehmer();
        case 2:
            return framework::RandomFloatB();
        case 3:
            return framework::RandomFloatTaus();
        default:
            return framework::RandomFloatA();
    }
}

int32_t EffectiveLevel(GuestAddress record, int32_t area) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    int32_t n = r->level;
    if (GameMode() == flow::kGameModeMap) n += r->areaAdjust[area - 1];
    return Clamp(n, 0, kCpuMaxLevel);
}

float Ease(GuestAddress record, int32_t column) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(r->progressBMinusA.get()) -
                                           10u * static_cast<uint32_t>(r->progressA.get()));
    if (x <= 0) return 0.0f;
    return g_cpuImageData.easeTable[(x < kCpuEaseRows ? x : kCpuEaseRows) - 1][column];
}

// Interpolates `count` floats between rows m - 1 and m (row 0 copied as it is).
template <class RowOf>
void FillArea(GuestAddress record, GuestAddress area, int32_t k, int32_t count, RowOf rowOf) {
    const float e = Ease(record, k - 1);
    const int32_t i = guest::ConvertToS32Saturating(static_cast<double>(e));
    const float frac = e - static_cast<float>(i);
    const float w = 1.0f - frac;
    const int32_t n = EffectiveLevel(record, k);
    const int32_t m = n - i > 0 ? n - i : 0;
    const float scale = [&] {
        const int32_t style = Fighter(Rec(record)->ownFighter)->controlMode;
        return (style == 51 || style == 52 || style == 53) ? 1.0f : 0.5f;
    }();
    for (int32_t j = 0; j < count; ++j) {
        float value;
        if (m == 0) {
            value = rowOf(0, j);
        } else {
            const float a = rowOf(m - 1, j), b = rowOf(m, j);
            value = framework::native::Fmadd(b - a, w, a);
            if (k == 2) {
                value = value * scale;
                if (!(value > 0.0f)) value = 0.0f;
            }
        }
        StoreFloat(area + 4u * static_cast<uint32_t>(j), value);
    }
}

}  // namespace

GuestAddress CpuCharacterLevelRow(GuestAddress opponent, int32_t row) {
    if (opponent == 0) return 0;
    const int32_t id = Fighter(opponent)->characterId;
    if (id < 0 || id >= kCpuCharacterCount || row < 0 || row >= kCpuLevelRows) return 0;
    return CpuData().Address() + offsetof(CpuDataPage, characterLevels) +
           4u * static_cast<uint32_t>((id * kCpuLevelRows + row) * kCpuLevelRowFloats);
}

GuestAddress CpuActionObjectFor(int32_t style) {
    uint32_t offset = 0;
    for (int32_t i = 0; i < kCpuActionObjectCount; ++i) {
        if (kCpuActionStyles[i] == style) return CpuData().Address() + offsetof(CpuDataPage, actionObjects) + offset;
        offset += kCpuActionStyles[i] == kCpuWalkObjectStyle ? kCpuWalkObjectSize : sizeof(CpuActionObject);
    }
    return 0;
}

// ---- set-up ----------------------------------------------------------------------------

void PrepareCpuForFighter(GuestAddress fighter) {
    const int32_t n = Fighter(fighter)->fighterIndex;
    ResetCpuControlRecord(CpuRecordOf(n).Address(), fighter);
    ResetCpuPresetBlock(CpuPresetBlockOf(n).Address());
    BindCpuPresetBlock(CpuPresetBlockOf(n).Address(), fighter);
}
GUEST_ROUTINE_AT(0x820F5E38, PrepareCpuForFighter);

void BindCpuPresetBlock(GuestAddress block, GuestAddress fighter) {
    GuestPtr<CpuPresetBlock> b(block);
    b->fighter = fighter;
    GuestPtr<CpuActionObject> object(b->currentAction);
    // Departure: a block without an action
    // object binds nothing instead of writing through a null reference.
    if (object.Address() == 0) return;
    object->fighter = fighter;
    object->opponent = Fighter(fighter)->opponent.Address();
}
GUEST_ROUTINE(BindCpuPresetBlock);

void InitCpuController(GuestAddress record, int32_t style) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (style == 0) style = 3;
    GuestPtr<FighterRecord> own = Fighter(r->ownFighter);
    own->controlMode = style;
    r->styleCopy = style;
    for (auto& a : r->areaAdjust) a = 0;
    if (GameMode() == flow::kGameModeMap) {
        switch (style) {
            case 44:
                SetCpuBehaviour(record, 10);
                r->behaviourSet = 10;
                break;
            case 45:
                SetCpuBehaviour(record, 11);
                r->behaviourSet = 11;
                break;
            case 46:
            case 47:
                SetCpuBehaviour(record, 12);
                r->behaviourSet = 12;
                break;
            default:
                for (int32_t area = 1; area <= 3; ++area) r->areaAdjust[area - 1] = CpuStyleAreaAdjust(style, area);
                break;
        }
    }
    LoadCpuPresets(own->fighterIndex);
}
GUEST_ROUTINE_AT(0x820F3610, InitCpuController);

void SetCpuLevel(GuestAddress record, int32_t base) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    int32_t adjust = 0;
    const int16_t mode = GameMode();
    if ((mode == flow::kGameModeArcade || mode == flow::kGameModeTeam) && CpuData()->game.difficulty != 5) {
        adjust = -r->wins;
        if (adjust < -2) adjust = -2;
    }
    if (base >= 0 && base <= kCpuMaxLevel) {
        int32_t level = base + adjust + CharacterLevelAdjust(r->opponentFighter);
        r->level = level < 0 ? 0 : level;
    }
    r->level = Clamp(r->level, 0, kCpuMaxLevel);
}
GUEST_ROUTINE_AT(0x820F34A8, SetCpuLevel);

void SelectCpuBehaviourSet(GuestAddress record, int32_t n) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    int32_t value = Clamp(n, 0, kCpuMaxBehaviourSet);
    if (GameMode() == flow::kGameModeMap) {
        switch (Fighter(r->ownFighter)->controlMode.get()) {
            case 44:
                value = 10;
                break;
            case 45:
                value = 11;
                break;
            case 46:
            case 47:
                value = 12;
                break;
            default:
                break;
        }
    }
    SetCpuBehaviour(record, value);
    r->behaviourSet = value;
}
GUEST_ROUTINE_AT(0x820F3560, SelectCpuBehaviourSet);

void SetCpuBehaviour(GuestAddress record, int32_t n) { Rec(record)->behaviourSelector = Clamp(n, 0, 12); }
GUEST_ROUTINE(SetCpuBehaviour);

void ChooseCpuLevelForMode(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const CpuGameWords& words = CpuData()->game;
    if (words.modeChoiceLock != 0 || game->gameMode == flow::kGameModeMap || Load32(kCpuDataDirectoryAddress) == 0)
        return;
    const int32_t sub = game->boutNumber;
    int32_t s = sub - 1;
    const int32_t d = words.difficulty, f = words.altTableFlag, v = words.modeVariant;
    // The tables the directory names; a block that no longer holds them (the
    // resident file read again, or another one) changes nothing.
    framework::OffsetTableEntry tables;
    if (LocateLevelTables(tables) != nullptr) return;
    const GuestAddress block5 = tables.address;

    // Departure: every table index is checked
    // against its table (16 bytes for the tables of entries 0..3, 32 for
    // entries 24..27, the entry's own size for entries 4..23), and a
    // difficulty outside 0..5 picks no table; an index outside changes nothing.
    auto tableSize = [&](int32_t word) -> int32_t {
        if (word >= 1 && word <= 24) return 16;
        if (word >= 45 && word <= 68) return 32;
        if (word >= 25 && word <= 44)
            return static_cast<int32_t>(framework::GetOffsetTableEntrySize(block5, word - 21));
        return 0;
    };
    auto pair = [&](int32_t levelWord, int32_t behaviourWord, int32_t index) -> bool {
        if (index < 0 || index >= tableSize(levelWord) || index >= tableSize(behaviourWord)) return false;
        const GuestAddress lt = Load32(kCpuDataDirectoryAddress + 4u * static_cast<uint32_t>(levelWord));
        const GuestAddress bt = Load32(kCpuDataDirectoryAddress + 4u * static_cast<uint32_t>(behaviourWord));
        r->level = static_cast<int8_t>(Load8(lt + static_cast<uint32_t>(index)));
        r->behaviourSet = static_cast<int8_t>(Load8(bt + static_cast<uint32_t>(index)));
        return true;
    };
    const bool dOk = d >= 0 && d <= 5;

    switch (game->gameMode.get()) {
        case flow::kGameModeNone:
        case flow::kGameModeEleven:
            r->level = 0;
            break;
        case flow::kGameModeArcade:
            if (sub == 8) s += r->modeLevelOffset;
            if (!dOk) return;
            if (!(f == 0 ? pair(1 + d, 7 + d, s) : pair(13 + d, 19 + d, s))) return;
            break;
        case flow::kGameModeTimeAttack:
            if (v < 1 || v > 6) break;
            if ((v <= 2 && sub == 8) || (v == 3 && sub == 16)) s += r->modeLevelOffset;
            if (!pair(23 + 2 * v, 24 + 2 * v, s)) return;
            break;
        case flow::kGameModeTeam: {
            GuestPtr<FighterRecord> p(game->controllingPlayer.get());
            const int32_t progress = p.Address() != 0 ? p->progressIndex.get() : 0;
            if (!dOk) return;
            const int32_t index = 4 * s + progress;
            if (!(f == 0 ? pair(45 + d, 51 + d, index) : pair(57 + d, 63 + d, index))) return;
            break;
        }
        case flow::kGameModeSurvival:
            if (v == 7) {
                if (sub == 50) s += r->modeLevelOffset;
                if (!pair(37, 38, s)) return;
            } else if (v >= 8 && v <= 10) {
                const int32_t w = framework::WrapIntoRange(sub, 120, 91);
                if (!pair(39 + 2 * (v - 8), 40 + 2 * (v - 8), w - 1)) return;
            } else {
                r->level = 8;
                r->behaviourSet = 5;
            }
            break;
        case flow::kGameModePractice:
            r->level = words.mode7Level;
            r->behaviourSet = words.mode7Behaviour;
            break;
        case flow::kGameModeWatch:
            if (!dOk || !pair(1 + d, 7 + d, 7)) return;
            break;
        default:
            break;
    }
    SetCpuLevel(record, r->level);
    SelectCpuBehaviourSet(record, r->behaviourSet);
}
GUEST_ROUTINE(ChooseCpuLevelForMode);

void ResetCpuControlForRound(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->progressWord = 0;
    r->word2470 = 0;
    const CpuGameWords& words = CpuData()->game;
    CallRegistered<&effects::BuildOpponentStageEdges>(static_cast<int32_t>(words.stageVariant * 256 + words.stageKind));
    ClearCpuDecisionFields(*r);
    r->movementHold = 0;
    // The action-data reset.
    ClearCpuSequenceState(record);
    ClearCpuSequenceInterrupt(record);
    ChooseCpuLevelForMode(record);
}
GUEST_ROUTINE_AT(0x820F81F8, ResetCpuControlForRound);

void ResetCpuWorkAreas(GuestAddress record) {
    FillCpuWorkArea1(record, record + offsetof(CpuControlRecord, workArea1));
    FillCpuWorkArea2(record, record + offsetof(CpuControlRecord, workArea2));
}
GUEST_ROUTINE_AT(0x820F62D0, ResetCpuWorkAreas);

void FillCpuWorkArea1(GuestAddress record, GuestAddress area) {
    FillArea(record, area, 1, kCpuAttackRowFloats,
             [](int32_t row, int32_t j) { return g_cpuImageData.attackParams[row][j]; });
}
GUEST_ROUTINE(FillCpuWorkArea1);

void FillCpuWorkArea2(GuestAddress record, GuestAddress area) {
    const GuestAddress opponent = Rec(record)->opponentFighter;
    // Departure: an opponent whose base
    // character id lies outside the table leaves the area as it is.
    if (CpuCharacterLevelRow(opponent, 0) == 0) return;
    FillArea(record, area, 2, kCpuLevelRowFloats, [opponent](int32_t row, int32_t j) {
        return LoadFloat(CpuCharacterLevelRow(opponent, row) + 4u * static_cast<uint32_t>(j));
    });
}
GUEST_ROUTINE(FillCpuWorkArea2);

int32_t GetCpuEffectiveLevel1(GuestAddress record) { return EffectiveLevel(record, 1); }
GUEST_ROUTINE(GetCpuEffectiveLevel1);
int32_t GetCpuEffectiveLevel2(GuestAddress record) { return EffectiveLevel(record, 2); }
GUEST_ROUTINE(GetCpuEffectiveLevel2);
float GetCpuEase0(GuestAddress record) { return Ease(record, 0); }
GUEST_ROUTINE(GetCpuEase0);
float GetCpuEase1(GuestAddress record) { return Ease(record, 1); }
GUEST_ROUTINE(GetCpuEase1);

void ResolveCpuDataDirectory(GuestAddress directory) {
    if (Load32(directory) == 0) return;
    // Departure: the directory is resolved only when the resident file holds
    // entry 5 and its 28 tables within its loaded bytes, each as long as the
    // mode choice reads (the console took the offsets as they stood, and read
    // through the null address before the block was loaded); otherwise it
    // stays closed (its gate word cleared), so its readers change nothing.
    framework::OffsetTableEntry tables;
    if (const char* why = LocateLevelTables(tables)) {
        ZUK_LOG_WARN("core", "The opponent data directory is not resolved: {}", why);
        Store32(directory, 0);
        return;
    }
    const GuestAddress block = tables.address;
    auto word = [directory](uint32_t k) { return directory + 4u * k; };
    for (uint32_t g = 0; g < 4; ++g) {
        const GuestAddress e = framework::GetOffsetTableEntry(block, static_cast<int32_t>(g));
        for (uint32_t k = 0; k < 6; ++k) Store32(word(1 + 6 * g + k), e + 16u * k);
    }
    for (uint32_t entry = 4; entry < 24; ++entry)
        Store32(word(21 + entry), framework::GetOffsetTableEntry(block, static_cast<int32_t>(entry)));
    for (uint32_t g = 0; g < 4; ++g) {
        const GuestAddress e = framework::GetOffsetTableEntry(block, static_cast<int32_t>(24 + g));
        for (uint32_t k = 0; k < 6; ++k) Store32(word(45 + 6 * g + k), e + 32u * k);
    }
}
GUEST_ROUTINE_AT(0x820F5EC0, ResolveCpuDataDirectory);

void ClearCpuProgressWords(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->wins = 0;
    r->modeLevelOffset = 0;
    r->progressWord = 0;
}
GUEST_ROUTINE_AT(0x820F5DF8, ClearCpuProgressWords);

void CountCpuWin(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->wins = r->wins + 1 > 2 ? 2 : r->wins + 1;
}
GUEST_ROUTINE_AT(0x820F5E10, CountCpuWin);

void SetCpuModeLevelOffset(GuestAddress record, int32_t offset) { Rec(record)->modeLevelOffset = offset; }
GUEST_ROUTINE_AT(0x820F5E30, SetCpuModeLevelOffset);

void SetCpuProgressCounters(GuestAddress record, int32_t a, int32_t b) {
    Rec(record)->progressA = a;
    Rec(record)->progressBMinusA = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
}
GUEST_ROUTINE_AT(0x820F3838, SetCpuProgressCounters);

float RandomRoundRobin() {
    GuestPtr<CpuDataPage> page = CpuData();
    const int32_t counter = (page->roundRobinFloat + 1) & 3;
    page->roundRobinFloat = counter;
    return DrawFrom(counter);
}
GUEST_ROUTINE(RandomRoundRobin);

int32_t RandomIntRoundRobin(int32_t n) {
    GuestPtr<CpuDataPage> page = CpuData();
    const int32_t counter = (page->roundRobinInt + 1) & 3;
    page->roundRobinInt = counter;
    const float product = static_cast<float>(n) * DrawFrom(counter);
    return guest::ConvertToS32Saturating(static_cast<double>(product));
}
GUEST_ROUTINE(RandomIntRoundRobin);

// ---- controller reset ------------------------------------------------------------------

void ResetCpuControlRecord(GuestAddress record, GuestAddress fighter) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->ownFighter = fighter;
    r->opponentFighter = Fighter(fighter)->opponent.Address();
    r->distanceBand = 0;
    r->commandButtons = 0;
    r->moveDirection = 0;
    r->opponentStateFlags = 0;
    r->ownStateFlags = 0;
    r->moveActive = 0;
    r->opponentMotionChanged = 0;
    r->actionButtonsEnabled = 0;
    r->escapeMode = 0;
    r->level = 0;
    r->tactic = 0;
    r->redecideFlag = 0;
    r->responseMark = 0;
    r->tacticAge = 0;
    r->callCounter = 0;
    for (auto& w : r->tacticScratch) w = 0;
    r->moveUrge = 0.0f;
    r->opponentMotionNumber = -1;
    r->previousMotionNumber = -1;

    const CpuImageData& image = g_cpuImageData;
    GuestPtr<CpuDataPage> page = CpuData();
    for (int32_t h = 0; h < kCpuCharacterCount; ++h) {
        const float s = image.characterBias[h];
        const float half = 0.5f * s;
        for (int32_t row = 0; row < kCpuLevelRows; ++row) {
            for (int32_t k = 0; k < kCpuLevelRowFloats; ++k) {
                float v = image.levelBaseRows[row][k] + (k == 4 ? (half > 0.0f ? half : 0.0f) : s);
                if (v > image.fullChance) v = image.fullChance;
                page->characterLevels[(h * kCpuLevelRows + row) * kCpuLevelRowFloats + k] = v;
            }
        }
    }
}
GUEST_ROUTINE(ResetCpuControlRecord);

void ClearCpuFrameDecision(CpuControlRecord& r) {
    r.distanceBand = 0;
    r.commandButtons = 0;
    r.opponentStateFlags = 0;
    r.ownStateFlags = 0;
    r.decisionResult = 0;
    r.actionButtonsEnabled = 0;
    r.opponentMotionChanged = 0;
}

void ClearCpuDecisionFields(CpuControlRecord& r) {
    ClearCpuFrameDecision(r);
    r.sidestepPending = 0;
    r.escapeDirection = 0;
    r.escapeMode = 0;
    r.escapeCounter = 0;
    r.moveTimer = 0;
    r.tapAge = 0;
    r.tapState = 0;
    r.tapChoice = 0;
    r.holdCounter = 0;
    r.reactionCounter = 0;
    r.reactionPhase = 0;
    r.tacticTimer = 0;
    r.redecideFlag = 0;
    for (auto& w : r.tacticScratch) w = 0;
    r.responseMark = 0;
    r.tacticAge = 0;
    r.callCounter = 0;
    r.waitCounter = 0;
    r.chosenDirection = 0;
    r.opponentRecoveryFrames = 0;
    r.opponentLeadFrames = 0;
    r.moveUrge = 0.0f;
}

void ClearCpuDecisionWords(GuestAddress record) {
    ClearCpuDecisionFields(*Rec(record));
    ClearCpuSequenceState(record);
    ClearCpuSequenceInterrupt(record);
}
GUEST_ROUTINE_AT(0x820F45B8, ClearCpuDecisionWords);

// ---- decision support and sequence state -----------------------------------------------

int32_t GetOwnBusyActionCode(GuestAddress record) {
    const uint32_t v = static_cast<uint16_t>(Fighter(Rec(record)->ownFighter)->shortVariables[3].get());
    const bool busy = (v >= 8 && v <= 11) || (v >= 16 && v <= 19) || v == 24 || v == 32 || v == 34 || v == 35 ||
                      v == 37 || (v >= 40 && v <= 43) || (v >= 48 && v <= 52) || (v >= 56 && v <= 61) || v == 64 ||
                      v == 65 || v == 72 || v == 73 || v == 88 || (v >= 104 && v <= 106);
    return busy ? static_cast<int32_t>(v) : 0;
}
GUEST_ROUTINE(GetOwnBusyActionCode);

void LinkCpuRecord(GuestAddress record, GuestAddress fighter) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->ownFighter = fighter;
    r->opponentFighter = Fighter(fighter)->opponent.Address();
    r->sequenceCursor = 0;
    r->sequenceStatus = 0;
    r->sequenceEnded = 0;
    r->sequenceInterrupt = 0;
    r->conditionSampling = 1;
}
GUEST_ROUTINE(LinkCpuRecord);

void SelectCpuAction(GuestAddress record, int32_t n) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    // Departure: an action number outside the
    // action table selects nothing and marks the sequence ended.
    if (n < 0 || static_cast<uint32_t>(n) >= r->actionCount || r->actionTable == 0) {
        r->sequenceEnded = 1;
        return;
    }
    r->selectedAction = n;
    r->sequenceCursor = Load16(r->actionTable + 48u * static_cast<uint32_t>(n) + 2u);
}
GUEST_ROUTINE(SelectCpuAction);

void MarkCpuSequenceRunning(GuestAddress record) { Rec(record)->sequencePhase = 1; }
GUEST_ROUTINE(MarkCpuSequenceRunning);

void ClearCpuSequenceState(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->sequenceCursor = 0;
    r->selectedAction = 0;
    r->conditionSampling = 0;
    r->sequenceStatus = 0;
    r->sequenceEnded = 0;
    r->sequencePhase = 0;
}
GUEST_ROUTINE(ClearCpuSequenceState);

int32_t GetCpuSequencePhase(GuestAddress record) { return Rec(record)->sequencePhase; }
GUEST_ROUTINE(GetCpuSequencePhase);

int32_t IsCpuSequenceIdle(GuestAddress record) { return Rec(record)->sequencePhase == 0 ? 1 : 0; }
GUEST_ROUTINE(IsCpuSequenceIdle);

void NoteCpuSequenceInterrupt(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Fighter(r->ownFighter)->byteVariables[14] != 0) r->sequenceInterrupt = 1;
}
GUEST_ROUTINE(NoteCpuSequenceInterrupt);

void ClearCpuSequenceInterrupt(GuestAddress record) { Rec(record)->sequenceInterrupt = 0; }
GUEST_ROUTINE(ClearCpuSequenceInterrupt);

// ---- not built yet ---------------------------------------------------------------------

GUEST_PENDING_AT(0x820FF500, InitCpuModule, (GuestAddress parent), parent);

}  // namespace game::opponent
