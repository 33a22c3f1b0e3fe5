#include "game/sound/sound_loads.h"

#include <cstring>

#include "game/doors/fight.h"
#include "game/framework/file_load_task.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/read_completion.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_sequence.h"
#include "zuk/log.h"

namespace game::sound {

namespace {

GuestPtr<SoundLoadRequest> WorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<SoundLoadRequest>(node.Address() + framework::kTaskWorkOffset);
}

bool Muted() { return flow::GetGameState()->restartWord != 0; }

uint32_t PartBytes(GuestPtr<SoundLoadRequest> request, uint32_t part) {
    int32_t size = request->status[part].size;
    return size > 0 ? static_cast<uint32_t>(size) : 0u;
}

GuestPtr<framework::TaskNode> SpawnWaitTask(uint32_t update) {
    return SpawnSoundTask(nullptr, 0x80, 500, 0, update, 0);
}

bool OverrideByteSet() {
    return g_soundLoadImageData.overrideByte != 0 && Load8(g_soundLoadImageData.overrideByte) != 0;
}

}  // namespace

void ForgetResidentPack(GuestAddress pack) {
    GuestPtr<SoundFrontEndState> state = SoundState();
    for (uint32_t p = 0; p < 2; ++p)
        if (state->packAddress[p] == pack) state->packAddress[p] = 0;
    GuestPtr<SoundLoadState> loads = SoundLoads();
    if (loads->residentPack == pack) loads->residentFirst = -2;
}

void InitSoundLoadRequest(GuestPtr<SoundLoadRequest> request) {
    std::memset(static_cast<void*>(request.Get()), 0, sizeof(SoundLoadRequest));
    request->state = 0;
}
GUEST_ROUTINE(InitSoundLoadRequest);

GuestAddress SpawnSoundLoadTask(GuestPtr<SoundLoadRequest> request) {
    GuestPtr<SoundLoadState> loads = SoundLoads();
    if (loads->inFlight >= static_cast<int32_t>(kMaxSoundLoadTasks)) return 0;
    GuestPtr<framework::TaskNode> node =
        SpawnSoundTask(nullptr, 0x80, 500, GUEST_ADDRESS_OF(SoundLoadTaskStart), GUEST_ADDRESS_OF(SoundLoadTaskUpdate),
                       GUEST_ADDRESS_OF(SoundLoadTaskEnd));
    if (!node) return 0;
    loads->inFlight = loads->inFlight + 1;
    GuestPtr<SoundLoadRequest> work = WorkOf(node);
    *work = *request;
    // A direct archive read is not served: every load goes through file-load tasks.
    work->directRead = 0;
    work->state = 1;
    if (work->partCount > kSoundLoadParts) work->partCount = kSoundLoadParts;
    for (uint32_t i = 0; i < kSoundLoadParts; ++i) work->status[i].finished = 0;
    return node.Address();
}
GUEST_ROUTINE(SpawnSoundLoadTask);

void SoundLoadTaskStart(GuestPtr<framework::TaskNode>) {}
GUEST_ROUTINE(SoundLoadTaskStart);

void SoundLoadTaskUpdate(GuestPtr<framework::TaskNode> node) {
    GuestPtr<SoundLoadRequest> r = WorkOf(node);
    switch (r->state) {
        case 1:
            for (uint32_t i = 0; i < r->partCount; ++i) {
                uint32_t size = (r->size[i] + 2047u) & ~2047u;
                framework::SchedulerContextSave save;
                framework::MakeTaskCurrent(node);
                framework::SpawnFileLoadTask(
                    r->kind[i], r->archive[i], r->fileId[i], r->destination[i],
                    r.Address() + offsetof(SoundLoadRequest, status) + i * sizeof(platform::ReadCompletion),
                    r.Address() + offsetof(SoundLoadRequest, readHandle) + 8 * i, 2, 2, 0, static_cast<int32_t>(size),
                    r->fileWord[i]);
            }
            r->state = 2;
            return;
        case 2:
            for (uint32_t i = 0; i < r->partCount; ++i)
                if (r->status[i].finished == 0u) return;
            r->state = 3;
            for (uint32_t i = 0; i < r->partCount; ++i)
                if (uint32_t routine = r->completion[i]) r->results[i] = CallGuest<int32_t>(routine, r.Address());
            return;
        case 3: {
            bool all = true;
            for (uint32_t i = 0; i < r->partCount; ++i)
                if (uint32_t routine = r->confirm[i])
                    all = CallGuest<int32_t>(routine, r->results[i].get()) != 0 && all;
            if (all) node->command = 1;
            return;
        }
        default:
            node->command = 1;
            return;
    }
}
GUEST_ROUTINE(SoundLoadTaskUpdate);

void SoundLoadTaskEnd(GuestPtr<framework::TaskNode> node) {
    GuestPtr<SoundLoadRequest> r = WorkOf(node);
    if (r->readState == -1)
        for (uint32_t i = 0; i < r->partCount; ++i)
            framework::RequestFileLoadEnd(Load64(r.Address() + offsetof(SoundLoadRequest, readHandle) + 8 * i));
    GuestPtr<SoundLoadState> loads = SoundLoads();
    if (r->characterLoad) {
        *PendingLoadWord(static_cast<uint32_t>(r->playerOrPool.get())) = 0;
        loads->lastCharacterLoad = 0;
    }
    loads->inFlight = loads->inFlight - 1;
}
GUEST_ROUTINE(SoundLoadTaskEnd);

// ---- character sounds ---------------------------------------------------------------------

void LoadSoundBank(GuestAddress fighter, int32_t set, GuestAddress buffer) {
    GuestPtr<fight::FighterRecord> f(fighter);
    uint8_t p = static_cast<uint8_t>(f->fighterIndex);
    int32_t k = f->bodyNumber;
    if (p > 1 || k < 1 || k > 33 || k == 24) return;
    GuestPtr<SoundFrontEndState> state = SoundState();
    int32_t key = k * 256 + set;
    if (state->setKey[p] == key && state->packAddress[p] != 0u &&
        SoundPackSignature(state->packAddress[p]) == state->packSignature[p])
        return;
    if (*PendingLoadWord(p) != 0u || set > 2 || set < 0) return;
    GuestStackFrame frame(sizeof(SoundLoadRequest));
    GuestPtr<SoundLoadRequest> r(frame.Take(sizeof(SoundLoadRequest)));
    InitSoundLoadRequest(r);
    r->destination[0] = buffer;
    r->archive[0] = g_soundLoadImageData.loadArchive[p];
    r->fileWord[0] = g_soundLoadImageData.loadFileWord[p];
    r->kind[0] = 5;
    r->fileId[0] = fight::GetCharacterSoundBase(k, 30 + (set == 2 && k == 19 ? 1 : set));
    r->playerOrPool = p;
    r->fighterOrFirst = fighter;
    r->partCount = 1;
    r->completion[0] = GUEST_ADDRESS_OF(OnCharacterSoundsLoaded);
    r->characterLoad = 1;
    *PendingLoadWord(p) = 1;
    state->setKey[p] = key;
    ForgetResidentPack(buffer);
    state->packAddress[p] = buffer;
    GuestAddress task = SpawnSoundLoadTask(r);
    SoundLoads()->lastCharacterLoad = task;
    // Departure: a load that could not start leaves nothing pending (the console kept the word set for good).
    if (!task) *PendingLoadWord(p) = 0;
}
GUEST_ROUTINE_AT(0x8212E440, LoadSoundBank);

int32_t OnCharacterSoundsLoaded(GuestPtr<SoundLoadRequest> r) {
    uint32_t p = static_cast<uint32_t>(r->playerOrPool.get()) & 1u;
    GuestAddress pack = r->destination[0];
    uint32_t bytes = PartBytes(r, 0);
    int32_t result = -1;
    if (IsSoundPackWhole(pack, bytes) && Load32(pack + 20) >= 1) {
        result = RegisterSoundBlocks(pack + kSoundPackBlocksOffset, 1, pack, static_cast<int32_t>(p) + 1, 3, 0, bytes);
        if (Load32(pack + 20) >= 2) {
            GuestPtr<SoundPackBlock> voice(pack + kSoundPackBlocksOffset + sizeof(SoundPackBlock));
            ParseFighterVoiceLineData(r->fighterOrFirst, pack + voice->waveOffset, 1, 0, voice->waveBytes);
        }
    } else {
        ZUK_LOG_WARN("io", "Character sound pack of player {} is not a whole pack ({} bytes): not registered", p,
                     bytes);
    }
    *PendingLoadWord(p) = 0;
    if (result > 0) SoundState()->packSignature[p] = SoundPackSignature(pack);
    return result;
}
GUEST_ROUTINE(OnCharacterSoundsLoaded);

void LoadCharacterSoundSets(GuestAddress fighter, GuestAddress buffer) {
    GuestPtr<fight::FighterRecord> f(fighter);
    uint32_t p = static_cast<uint8_t>(f->fighterIndex) & 1u;
    int32_t k = f->bodyNumber;
    GuestPtr<SoundLoadState> loads = SoundLoads();
    for (uint32_t i = 0; i < 3; ++i) loads->residentVoiceFiles[i] = 0;
    GuestStackFrame frame(sizeof(SoundLoadRequest));
    GuestPtr<SoundLoadRequest> r(frame.Take(sizeof(SoundLoadRequest)));
    InitSoundLoadRequest(r);
    for (uint32_t i = 0; i < 3; ++i) {
        r->destination[i] = buffer + kCharacterSetSpacing * i;
        r->archive[i] = g_soundLoadImageData.loadArchive[p];
        r->fileWord[i] = g_soundLoadImageData.loadFileWord[p];
        r->kind[i] = 5;
        r->fileId[i] = fight::GetCharacterSoundBase(k, 30 + static_cast<int32_t>(i));
        // Departure: each part is read whole into its 665,600 bytes: a larger entry would overwrite the next part
        // (the console read it anyway), so the load is refused.
        uint32_t entry = framework::GetLoadEntrySize(r->archive[i], r->fileId[i]);
        if (entry > kCharacterSetSpacing) {
            ZUK_LOG_WARN("io", "Character sound set {} of character {} has {} bytes, more than its {}: not loaded", i,
                         k, entry, kCharacterSetSpacing);
            return;
        }
    }
    r->partSpacing = kCharacterSetSpacing;
    r->playerOrPool = static_cast<int32_t>(p);
    r->fighterOrFirst = fighter;
    r->partCount = 3;
    r->completion[2] = GUEST_ADDRESS_OF(OnCharacterSoundSetsLoaded);
    SpawnSoundLoadTask(r);
}
GUEST_ROUTINE(LoadCharacterSoundSets);

int32_t OnCharacterSoundSetsLoaded(GuestPtr<SoundLoadRequest> r) {
    if (r->directRead != 0u) return -1;
    uint32_t p = static_cast<uint32_t>(r->playerOrPool.get()) & 1u;
    static constexpr int32_t kPools[3][2] = {{-1, 3}, {0, 8}, {0, 9}};
    int32_t result = -1;
    GuestPtr<SoundLoadState> loads = SoundLoads();
    for (uint32_t i = 0; i < 3; ++i) {
        GuestAddress pack = r->destination[i];
        uint32_t bytes = PartBytes(r, i);
        if (!IsSoundPackWhole(pack, bytes) || Load32(pack + 20) < 1) continue;
        int32_t pool = kPools[i][0] < 0 ? static_cast<int32_t>(p) + 1 : kPools[i][0];
        result = RegisterSoundBlocks(pack + kSoundPackBlocksOffset, 1, pack, pool, kPools[i][1], 0, bytes);
        if (Load32(pack + 20) >= 2) {
            GuestPtr<SoundPackBlock> voice(pack + kSoundPackBlocksOffset + sizeof(SoundPackBlock));
            ParseFighterVoiceLineData(r->fighterOrFirst, pack + voice->waveOffset, 1,
                                      GUEST_ADDRESS_OF(StartFighterAuxForKind), voice->waveBytes);
            loads->residentVoiceFiles[i] = pack + voice->waveOffset;
            loads->residentVoiceBytes[i] = voice->waveBytes;
        }
    }
    return result;
}
GUEST_ROUTINE(OnCharacterSoundSetsLoaded);

// ---- the initial sound data -----------------------------------------------------------------

int32_t OnInitialSoundDataLoaded(GuestPtr<SoundLoadRequest> r) {
    GuestAddress pack = r->destination[0];
    uint32_t bytes = PartBytes(r, 0);
    int32_t result = -1;
    if (IsSoundPackWhole(pack, bytes)) {
        uint32_t n = Load32(pack + 20);
        for (uint32_t i = 0; i < n; ++i) {
            GuestPtr<SoundPackBlock> b(pack + kSoundPackBlocksOffset + i * sizeof(SoundPackBlock));
            result = RegisterSoundBank(TheSoundManager(), 0, static_cast<int32_t>(i), pack + b->headerOffset,
                                       static_cast<int32_t>(b->headerBytes.get()), pack + b->waveOffset,
                                       static_cast<int32_t>(b->waveBytes.get()));
        }
    } else {
        // Departure: the game runs silent rather than wait for ever (the console never became ready).
        ZUK_LOG_WARN("io", "The initial sound data is not a whole sound pack ({} bytes): the game runs without it",
                     bytes);
    }
    SetEngineMasterLevel(SoundState()->channelBaseLevels[0]);
    if (GuestAddress ready = SoundState()->soundReadyPointer) Store32(ready, 1);
    return result;
}
GUEST_ROUTINE(OnInitialSoundDataLoaded);

void StartInitialSoundLoad(uint32_t size) {
    GuestStackFrame frame(sizeof(SoundLoadRequest));
    GuestPtr<SoundLoadRequest> r(frame.Take(sizeof(SoundLoadRequest)));
    InitSoundLoadRequest(r);
    r->kind[0] = 3;
    r->archive[0] = g_soundLoadImageData.initialArchive;
    r->fileId[0] = g_soundLoadImageData.initialFileId;
    r->completion[0] = GUEST_ADDRESS_OF(OnInitialSoundDataLoaded);
    r->partCount = 1;
    r->destination[0] = 0;
    if (size == 0) {
        // Departure: nothing to load: the system becomes ready without data (the console never became ready).
        ZUK_LOG_WARN("io", "No initial sound data: the game runs without sound effects");
        if (GuestAddress ready = SoundState()->soundReadyPointer) Store32(ready, 1);
        return;
    }
    r->size[0] = (size + 63u) & ~63u;
    // Departure: the read fills whole 2048-byte sectors, so the block holds them all (the console's block had the size
    // rounded to 64 bytes only, and the read ran over the heap block after it).
    // A size the heap cannot hold is the load's failure, not an allocation that stops the game.
    const uint64_t block = (uint64_t{size} + 2047u) & ~uint64_t{2047};
    r->destination[0] =
        platform::CanAllocate(block + 2048u) ? platform::OperatorNewAligned(static_cast<uint32_t>(block), 2048) : 0u;
    if (!r->destination[0] || !SpawnSoundLoadTask(r)) {
        ZUK_LOG_WARN("io", "The initial sound data could not be loaded: the game runs without sound effects");
        if (GuestAddress ready = SoundState()->soundReadyPointer) Store32(ready, 1);
    }
}
GUEST_ROUTINE(StartInitialSoundLoad);

// ---- voice sets and the voice sequence --------------------------------------------------------

int32_t LoadVoiceSet(int32_t kind, GuestAddress buffer, int32_t character) {
    GuestPtr<SoundLoadState> loads = SoundLoads();
    // Departure: a missing buffer is refused before anything is marked busy (the console set the busy word
    // first and so refused every later voice set).
    if (Muted() || loads->voiceBusy != 0 || kind < 0 || kind > 7 || buffer == 0) return -1;
    loads->voiceBusy = 1;
    loads->voiceSequenceState = kind;
    GuestStackFrame frame(sizeof(SoundLoadRequest));
    GuestPtr<SoundLoadRequest> r(frame.Take(sizeof(SoundLoadRequest)));
    InitSoundLoadRequest(r);
    r->playerOrPool = 0;
    r->fighterOrFirst = 4;
    r->kind[0] = 3;
    r->archive[0] = g_soundLoadImageData.loadArchive[8];
    r->fileWord[0] = g_soundLoadImageData.loadFileWord[8];
    GuestPtr<flow::GameState> game = flow::GetGameState();
    if (kind <= 1) {
        int32_t mode = OverrideByteSet() ? flow::kGameModeVersus : static_cast<int32_t>(game->gameMode);
        GuestPtr<fight::FighterRecord> f{game->controllingPlayer.get()};
        if (mode == flow::kGameModeArcade && f && f->bodyNumber < 30) {
            r->fileId[0] = fight::GetCharacterSoundBase(f->bodyNumber, 33);
            r->kind[0] = 5;
        } else {
            r->fileId[0] = g_soundLoadImageData.randomVoiceIds[framework::RandomNextA() % 7u];
        }
    } else if (kind <= 3 || kind == 7) {
        r->fileId[0] = g_soundLoadImageData.voiceKindIds[kind];
    } else {
        int32_t j = character >= 0 && character <= 32 ? character : 0;
        r->playerOrPool = 2;
        r->fighterOrFirst = 0;
        r->fileId[0] = g_soundLoadImageData.characterVoiceIds[j] + (game->word15C == 1 ? 32 : 0);
    }
    r->destination[0] = buffer;
    r->completion[0] = GUEST_ADDRESS_OF(OnVoiceSetLoaded);
    r->partCount = 1;
    loads->voiceSetBuffer = buffer;
    ForgetResidentPack(buffer);
    if (!SpawnSoundLoadTask(r)) {
        // Departure: not started: nothing waits for it (the console stayed busy for good).
        loads->voiceBusy = 0;
        return -1;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x8212EC38, LoadVoiceSet);

int32_t OnVoiceSetLoaded(GuestPtr<SoundLoadRequest> r) {
    GuestAddress pack = r->destination[0];
    uint32_t bytes = PartBytes(r, 0);
    int32_t pool = r->playerOrPool;
    int32_t result = -1;
    GuestPtr<SoundLoadState> loads = SoundLoads();
    if (IsSoundPackWhole(pack, bytes) && Load32(pack + 20) >= 1)
        result = RegisterSoundBlocks(pack + kSoundPackBlocksOffset, 1, pack, pool,
                                     static_cast<int32_t>(r->fighterOrFirst.get()), 0, bytes);
    if (pool == 2) {
        if (!SpawnWaitTask(GUEST_ADDRESS_OF(VoiceSetWaitUpdate))) {
            result = -1;
            loads->voiceBusy = 0;  // no task to wait in: not busy for good
        }
    } else {
        loads->voiceBusy = 0;
    }
    if (result >= 0) loads->voiceSetSignature = SoundPackSignature(pack);
    return result;
}
GUEST_ROUTINE(OnVoiceSetLoaded);

void VoiceSetWaitUpdate(GuestPtr<framework::TaskNode> node) {
    // The manager reports the set's sound finished at once.
    SoundLoads()->voiceBusy = 0;
    node->command = 1;
}
GUEST_ROUTINE(VoiceSetWaitUpdate);

int32_t StartVoiceSequence(int32_t t, GuestAddress buffer, int32_t character) {
    if (Muted()) return 0;
    GuestPtr<SoundLoadState> loads = SoundLoads();
    int32_t state = loads->voiceSequenceState;
    if ((state == 4 && t == 5) || (state == 5 && t == 4)) {
        loads->voiceSequenceState = t;
    } else if (t != state) {
        if (buffer == 0) return -1;
        if (LoadVoiceSet(t, buffer, character) < 0) return -1;
    }
    if (loads->voiceBusy != 0) return SpawnWaitTask(GUEST_ADDRESS_OF(VoiceSequenceWaitUpdate)) ? 0 : -1;
    return PlayVoiceSequenceStep();
}
GUEST_ROUTINE_AT(0x8212EE78, StartVoiceSequence);

void VoiceSequenceWaitUpdate(GuestPtr<framework::TaskNode> node) {
    if (SoundLoads()->voiceBusy != 0) return;
    PlayVoiceSequenceStep();
    node->command = 1;
}
GUEST_ROUTINE(VoiceSequenceWaitUpdate);

int32_t PlayVoiceSequenceStep() {
    if (Muted()) return 0;
    GuestPtr<flow::GameState> game = flow::GetGameState();
    GuestPtr<SoundLoadState> loads = SoundLoads();
    int32_t mode = OverrideByteSet() ? flow::kGameModeVersus : static_cast<int32_t>(game->gameMode);
    int32_t pool = 0, index = 4, sound = 0;
    switch (loads->voiceSequenceState) {
        case 0:
        case 1:
            if (mode == flow::kGameModeArcade) {
                sound = loads->alternationA;
                loads->alternationA = sound ^ 1;
            }
            break;
        case 2:
        case 7:
            break;
        case 3:
            sound = loads->alternationB;
            loads->alternationB = sound ^ 1;
            break;
        case 4:
            pool = 2;
            index = 0;
            break;
        case 5:
            if (flow::GetModeControl()->currentMode != flow::kFlowModeTitle) return 0;
            pool = 2;
            index = 0;
            sound = 2;
            break;
        default:
            return -1;
    }
    int32_t result = PlaySoundRequestAlt(TheSoundManager(), pool, index, sound, 0, nullptr);
    if (result == 0) SoundState()->voiceRetryCountdown = 30;
    else if (SoundState()->missingSoundCue) PlaySoundEffect(7, 0.0f);
    return result;
}
GUEST_ROUTINE(PlayVoiceSequenceStep);

}  // namespace game::sound
