// The scene data of the game modes and their set-up: the mode's start rules,
// the mode 14 opponent, the load of a scene kind's scene data and its use
// (fighter data, sounds, camera work, the fighters' placement).
#include "game/fight/tasks/scene_data.h"

#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match_rules/match_rules_internal.h"
#include "game/records/fighter_record.h"
#include "game/fight/records/fighter_variables.h"
#include "game/flow/scenes/character_scene.h"
#include "game/records/layout_records.h"
#include "game/flow/scene_records.h"
#include "zuk/log.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/flow/practice/practice_marker.h"
#include "game/doors/opponent.h"
#include "game/records/cpu_places.h"
#include "standins/crt/format.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/camera_work.h"
#include "game/doors/effects.h"
#include "game/records/effect_words.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/framework/accessors.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/settings/item_marks.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/file_read.h"
#include "game/fight/motion/layer_motions.h"
#include "game/records/read_completion.h"
#include "game/doors/frontend.h"
#include "game/flow/scenes/placement.h"
#include "game/sound/sound_loads.h"

namespace game::fight {

namespace {

constexpr int32_t kSceneDataArchive = 5;
constexpr int32_t kSceneDataKindNone = 0;
constexpr int32_t kSceneDataKindIntro = 1;

GuestPtr<platform::ReadCompletion> SceneDataLoad() { return GuestPtr<platform::ReadCompletion>(kSceneDataLoadAddress); }

GuestAddress SceneDataBlock() { return flow::GetNamedArena(kSceneDataArena)->base + kSceneDataOffset; }

// The bytes behind the block's place in arena 10.
uint32_t SceneDataRoom() {
    const int32_t capacity = flow::GetNamedArena(kSceneDataArena)->capacity;
    return capacity > static_cast<int32_t>(kSceneDataOffset) ? static_cast<uint32_t>(capacity) - kSceneDataOffset : 0u;
}

constexpr int32_t kSceneDataEntries = 9;

// The entries of the scene data block that lie inside its place in arena 10;
// an entry that does not is absent (address 0, size 0).
struct SceneEntries {
    framework::OffsetTableEntry entries[kSceneDataEntries];

    SceneEntries() {
        const GuestAddress block = SceneDataBlock();
        const uint32_t room = SceneDataRoom();
        int32_t refused = 0;
        for (int32_t i = 0; i < kSceneDataEntries; ++i) {
            if (framework::LocateOffsetTableEntry(block, room, i, entries[i]) == framework::OffsetTableStatus::kOk)
                continue;
            entries[i] = {};
            ++refused;
        }
        if (refused != 0)
            ZUK_LOG_WARN("io",
                         "scene data: {} of its {} entries lie outside the {} bytes of its place; they are not used",
                         refused, kSceneDataEntries, room);
    }
    bool Has(int32_t i) const { return entries[i].address != 0; }
    GuestAddress At(int32_t i) const { return entries[i].address; }
    uint32_t Size(int32_t i) const { return entries[i].size; }
};

bool IsPlayerOnlyCharacter(int32_t c) { return c == 30 || c == 31 || c == 32; }

}  // namespace

void ApplyModeStartRules() {
    const flow::GameState& game = *flow::GetGameState();
    switch (game.gameMode) {
        case flow::kGameModePractice:
            CallRegistered<&flow::SetPracticeFighter>(flow::kPracticeModeStateAddress,
                                                      GuestAddress(game.controllingPlayer));
            break;
        case flow::kGameModeWatch:
            GetFighterRecord(0)->controlMode = 3;
            GetFighterRecord(1)->controlMode = 3;
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821D6FA0, ApplyModeStartRules);

void SetUpMode14Opponent(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    const GuestAddress record = opponent::kCpuControlRecordAddress +
                                opponent::kCpuOpponentRecordSize * static_cast<uint32_t>(f->fighterIndex & 1);
    CallRegistered<&opponent::ResetCpuControlForRound>(record);
    CallRegistered<&opponent::ClearCpuDecisionWords>(record);
    const flow::GameState& game = *flow::GetGameState();
    if (game.gameMode != flow::kGameModeMap || fighter != game.opponentFighter) return;
    const GuestPtr<FighterRecord> other = f->opponent;
    GuestStackFrame frame(20);
    GuestPtr<be<int32_t>> words = frame.Alloc<be<int32_t>>(3);
    GuestPtr<be<uint32_t>> range = frame.Alloc<be<uint32_t>>(2);
    CallRegistered<&frontend::GetCurrentOptionTriple>(other ? static_cast<int32_t>(other->progressIndex) : 0, words,
                                                      words + 1, words + 2);
    const int32_t style = words[0];
    int32_t level = words[1];
    const int32_t behaviour = words[2];
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    const GuestPtr<CharacterInfoRecord> info(player ? player->link7C.Address() : GuestAddress{0});
    const int32_t alternate = info ? static_cast<int32_t>(info->alternateFlag) : -1;
    if (flow::OptionPairFires(3) && alternate == 0) level -= 2;
    if (flow::OptionPairFires(4) && alternate == 1) level -= 2;
    CallRegistered<&opponent::SetCpuLevel>(record, level);
    CallRegistered<&opponent::SelectCpuBehaviourSet>(record, behaviour);
    CallRegistered<&opponent::InitCpuController>(record, style);
    CallRegistered<&frontend::GetItemMarkCounters>(range, range + 1);
    CallRegistered<&opponent::SetCpuProgressCounters>(record, static_cast<int32_t>(range[0].get()),
                                                      static_cast<int32_t>(range[1].get()));
    CallRegistered<&opponent::ResetCpuWorkAreas>(record);
}
GUEST_ROUTINE_AT(0x821D6FF0, SetUpMode14Opponent);

int32_t LoadModeResources(int32_t kind) {
    platform::ReadCompletion& load = *SceneDataLoad();
    load.size = 0;
    load.finished = 1;
    flow::GameState& game = *flow::GetGameState();
    if (kind == kSceneDataKindNone && game.gameMode == flow::kGameModeArcade && game.word204 == 7)
        kind = kSceneDataKindIntro;
    int32_t file = -1;
    switch (kind) {
        case kSceneDataKindIntro: {
            const GuestPtr<FighterRecord> opp(game.opponentFighter);
            const GuestPtr<FighterRecord> player(game.controllingPlayer);
            int32_t cls = ClassifyCharacterId(opp ? static_cast<int32_t>(opp->characterId) : 0,
                                              player ? static_cast<int32_t>(player->characterId) : 0);
            if (game.word15C == 1) cls += 16;
            file = ToSoundBankNumber(cls);
            break;
        }
        case 2:
        case 3:
        case 4: {
            const GuestPtr<FighterRecord> f = GetFighterRecord(game.soloFighter & 1);
            CallRegistered<&sound::LoadSoundBank>(f.Address(), int32_t{2}, framework::GetAlternatingSceneBuffer(1));
            if (kind != 4) file = kind == 2 ? 40 : 41;
            break;
        }
        default:
            break;
    }
    if (file >= 0) {
        const uint32_t size = CallRegistered<&platform::GetArchiveMemberSize>(kSceneDataArchive, file);
        const uint64_t sectors = (uint64_t{size} + 2047u) & ~uint64_t{2047};
        if (sectors > SceneDataRoom()) {
            // Departure: the console read it past arena 10's end.
            ZUK_LOG_WARN("io", "scene data file {} of {} bytes does not fit the {} bytes of its place; not loaded",
                         file, size, SceneDataRoom());
        } else {
            load.finished = 0;
            CallRegistered<&framework::SpawnFileLoadTask>(
                static_cast<int32_t>(Load32(kSceneDataRequestAddress)), kSceneDataArchive, file, SceneDataBlock(),
                kSceneDataLoadAddress, GuestAddress{0}, int32_t{2}, uint32_t{2}, int32_t{0}, int32_t{0},
                Load32(kSceneDataRequestAddress + 4));
        }
    }
    return load.finished == 0u ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821D7B50, LoadModeResources);

int32_t IsModeSceneReady() {
    const flow::GameState& game = *flow::GetGameState();
    if (game.byte12 != 0) return 1;
    if (SceneDataLoad()->finished == 0u) return 0;
    return CallRegistered<&sound::GetSoundFlagBitIndex>(GuestAddress{game.controllingPlayer}) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821D7D10, IsModeSceneReady);

void ApplyModeParameters(int32_t kind) {
    Store32(kSceneDataKindAddress, static_cast<uint32_t>(kind));
    if (kind == kSceneDataKindNone) return;
    const flow::GameState& game = *flow::GetGameState();
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    const GuestPtr<FighterRecord> opp(game.opponentFighter);
    const SceneEntries scene;
    if (kind == kSceneDataKindIntro) {
        GuestPtr<FighterRecord> x = GetFighterRecord(0), y = GetFighterRecord(1);
        if (y->characterId > x->characterId) std::swap(x, y);
        if (player && opp && IsPlayerOnlyCharacter(player->characterId)) {
            x = player;
            y = opp;
        }
        // Departure: the sound sets are held to their entries' bytes (the console handed over the addresses alone).
        if (scene.Has(7))
            CallRegistered<&sound::RegisterModeCharacterSounds>(y.Address(), 2, scene.At(7), scene.Size(7));
        if (scene.Has(8))
            CallRegistered<&sound::RegisterModeCharacterSounds>(x.Address(), 2, scene.At(8), scene.Size(8));
    }
    if ((kind == 2 || kind == 3) && opp && scene.Has(3) && scene.Has(7)) {
        const int32_t savedStyle = opp->colourA;
        const uint32_t savedPart = opp->partData;
        SetFighterColourPair(opp, 19);
        CallRegistered<&LoadFighterPartData>(opp, scene.At(3), static_cast<int32_t>(scene.Size(3)), int32_t{-1},
                                             scene.At(7));
        SetFighterColourPair(opp, savedStyle);
        opp->partData = savedPart;
    }
    if (scene.Has(6) && static_cast<int32_t>(scene.Size(6)) > 0)
        CallRegistered<&sound::RegisterModeSoundSet>(scene.At(6), scene.Size(6));
    ClearGameStateShort10();
    int32_t cameraEntry = 2;
    if (kind == 4) {
        const int32_t c = player ? static_cast<int32_t>(player->characterId) : -1;
        cameraEntry = game.gameMode == flow::kGameModeMap ? 4 : (c == 3 || c == 11 || c == 22 || c == 28 ? 5 : 4);
    }
    CallRegistered<&camera::RunCameraCommand>(kFighterRecord0Address, int32_t{14}, int32_t{0}, int32_t{0},
                                              GuestAddress{0});
    // Departure: the camera entry is taken only when it holds the track file's
    // header and a keyed block whose keys all lie in the entry; otherwise the
    // scene's track plays nothing (the console handed the entry over unchecked
    // and the track read as many keys as the block's count gave, past the data).
    if (scene.Has(cameraEntry)) {
        const GuestAddress track = scene.At(cameraEntry);
        const uint32_t bytes = scene.Size(cameraEntry);
        if (bytes >= camera::kCameraTrackHeaderSize &&
            camera::CheckCameraTrackBlock(track + camera::kCameraTrackHeaderSize,
                                          bytes - camera::kCameraTrackHeaderSize)) {
            CallRegistered<&camera::SetCameraWorkDataBuffer>(track);
        } else {
            ZUK_LOG_WARN("io", "scene data: camera entry {} ({} bytes) holds no keyed track that fits it; not used",
                         cameraEntry, bytes);
            GuestPtr<camera::PermanentCameraWork> permanent = camera::PermanentCameraWorkBody();
            permanent->trackHeader = 0;
            permanent->trackData = 0;
        }
    }
    CallRegistered<&camera::ResetCameraWorkState>();
    if (const GuestAddress object = Load32(effects::kThirdDisplayObjectWord); object != 0) Store32(object + 0x68, 8);
    // The HUD's task node; without one nothing is written through 0.
    if (const GuestAddress hud = Load32(frontend::kHudTaskPointerAddress); hud != 0) Store8(hud + 0x150, 0);
    CallRegistered<&flow::PositionFightersForStage>(int32_t{-1}, int32_t{-1}, int32_t{-1});
    const GuestAddress data = scene.At(0);
    const uint32_t firstWord = scene.Has(1) && scene.Size(1) >= 4 ? Load32(scene.At(1)) : 0u;
    for (int32_t i = 0; i < 2; ++i) {
        const GuestPtr<FighterRecord> f = GetFighterRecord(i);
        SetFighterWord10052(f.Address(), 3, data);
        f->clipBanks[11] = firstWord;
        CallRegistered<&ClearFighterWordAndReset>(f.Address());
        CallRegistered<&ResetFighterMotion>(f.Address(), int32_t{0});
        CallRegistered<&flow::PositionFightersForStage>(i, int32_t{-1}, int32_t{-1});
        CallRegistered<&ApplyFighterRoundParams>(f.Address(), 0.0f, f->rootHeight.get(), 0.0f, 0.0f);
    }
    if ((kind == 2 || kind == 3) && opp) CallRegistered<&ResetFighterForRound>(opp, player);
}
GUEST_ROUTINE_AT(0x821D7D78, ApplyModeParameters);

void ForwardToParamReset() { CallRegistered<&camera::ResetCameraWorkBlocks>(); }
GUEST_ROUTINE_AT(0x821D80D8, ForwardToParamReset);

void LoadModeDefaultsFromTable() {
    // Departure: the bank is taken only when it lies within the loaded block
    // (see SharedFightDataClipBank); the console stored the entry unchecked.
    const GuestAddress entry = SharedFightDataClipBank();
    GetFighterRecord(0)->clipBanks[3] = entry;
    GetFighterRecord(1)->clipBanks[3] = entry;
    const int32_t kind = static_cast<int32_t>(Load32(kSceneDataKindAddress));
    const GuestPtr<FighterRecord> opp(flow::GetGameState()->opponentFighter);
    if ((kind == 2 || kind == 3) && opp) {
        FighterPoseBlock& block = opp->poseBlock;
        block.slotListB = 0;
        block.chainList2 = 0;
        block.mainCountB = 0;
        block.chainCountB = 0;
    }
}
GUEST_ROUTINE_AT(0x821D80E0, LoadModeDefaultsFromTable);

// ---- the shared fight data ----------------------------------------------------------------

namespace {

constexpr int32_t kSharedClipBankEntry = 1;
constexpr uint32_t kClipBankOffsets = 8;  // the count word and the word after it

bool SharedFightDataLocated(int32_t index, framework::OffsetTableEntry& entry) {
    return framework::LocateOffsetTableEntry(FighterShared()->sharedFightData, SharedFightDataBytes(), index, entry) ==
           framework::OffsetTableStatus::kOk;
}

}  // namespace

uint32_t SharedFightDataBytes() {
    const GuestPtr<platform::ReadCompletion> load(kCommonLoads[3].resultRecord);
    if (FighterShared()->sharedFightData == 0u || static_cast<int32_t>(load->finished) <= 0 || load->size <= 0)
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(load->size));
}

GuestAddress SharedFightDataEntry(int32_t index, uint32_t leastBytes, uint32_t alignment) {
    const GuestAddress block = FighterShared()->sharedFightData;
    if (SharedFightDataBytes() == 0) return framework::GetOffsetTableEntry(block, index);
    framework::OffsetTableEntry entry;
    if (!SharedFightDataLocated(index, entry) || entry.size < leastBytes || entry.address % alignment != 0) {
        ZUK_LOG_WARN("io",
                     "Shared fight data: entry {} lies outside the {} bytes loaded at {:08X}, is too short or is off "
                     "its boundary; not used",
                     index, SharedFightDataBytes(), block);
        return 0;
    }
    return entry.address;
}

uint32_t SharedFightDataEntrySize(int32_t index) {
    framework::OffsetTableEntry entry;
    if (SharedFightDataBytes() == 0 || !SharedFightDataLocated(index, entry)) return 0;
    return entry.size;
}

GuestAddress SharedFightDataClipBank() {
    const GuestAddress bank = SharedFightDataEntry(kSharedClipBankEntry, kClipBankOffsets);
    if (bank == 0u || SharedFightDataBytes() == 0) return bank;
    // A clip past the count is bound as clip 0, so the bank holds at least one.
    const uint32_t size = SharedFightDataEntrySize(kSharedClipBankEntry);
    const int32_t count = static_cast<int32_t>(Load32(bank));
    const uint64_t clips = count > 0 ? static_cast<uint64_t>(count) : 1u;
    bool fits = kClipBankOffsets + 4 * clips <= size;
    for (uint64_t i = 0; fits && i < clips; ++i)
        fits = uint64_t{Load32(bank + kClipBankOffsets + 4 * static_cast<uint32_t>(i))} + 2 <= size;
    if (!fits) {
        ZUK_LOG_WARN("io", "Shared fight data: the clip bank's {} clips run past its {} bytes; not used", count, size);
        return 0;
    }
    return bank;
}

}  // namespace game::fight
