#include "game/sound/sound_frontend.h"

#include "game/doors/fight.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/pages/data_tables.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/stage_ambience.h"
#include "game/sound/voice_slots.h"

namespace game::sound {

namespace {

bool Ready() {
    GuestAddress pointer = SoundState()->soundReadyPointer;
    return pointer != 0u && Load32(pointer) != 0u;
}

int32_t Setting(uint32_t index) {
    GuestAddress record = g_soundFrontEndImageData.optionsRecord;
    return record ? static_cast<int32_t>(Load32(record + 4 * index)) : 0;
}

}  // namespace

void ApplyChannelOneLevel() {
    if (Ready()) SetChannel1Float(SoundState()->channelOneLevel);
}
GUEST_ROUTINE(ApplyChannelOneLevel);

void ApplyChannel30VolumeSetting() {
    GuestPtr<SoundFrontEndState> state = SoundState();
    float v = g_musicImageData.volumeSettingScale * static_cast<float>(Setting(1));
    SetChannelFloat(30, v * state->channelBaseLevels[30]);
    state->channelBaseLevels[31] = state->channelBaseLevels[30].get();
    SetChannelFloat(31, v * state->channelBaseLevels[31]);
}
GUEST_ROUTINE(ApplyChannel30VolumeSetting);

void ApplyChannel29VolumeSetting() {
    SetChannelFloat(
        29, g_musicImageData.volumeSettingScale * static_cast<float>(Setting(2)) * SoundState()->channelBaseLevels[29]);
}
GUEST_ROUTINE(ApplyChannel29VolumeSetting);

void ApplySoundParameterTables() {
    GuestAddress tables = g_soundFrontEndImageData.parameterTables;
    if (!tables) return;
    GuestAddress master = Load32(tables);
    if (!master) return;
    for (uint32_t t = 1; t <= 32; ++t) {
        GuestAddress table = Load32(tables + 4 * t);
        if (!table) continue;
        for (uint32_t i = 0; i < kSoundParameterEntries; ++i) {
            if (Load8(table + 4 * i) == 1) continue;
            Store8(table + 4 * i + 1, Load8(master + 4 * i + 1));
            Store8(table + 4 * i + 2, Load8(master + 4 * i + 2));
        }
    }
}
GUEST_ROUTINE(ApplySoundParameterTables);

void StartVoiceSlotTask(GuestPtr<VoiceSlot> slot) {
    slot->active = 0;
    GuestPtr<framework::TaskNode> node =
        SpawnSoundTask(nullptr, 0, 1, GUEST_ADDRESS_OF(VoiceSlotTaskStart), GUEST_ADDRESS_OF(VoiceSlotTaskUpdate),
                       GUEST_ADDRESS_OF(VoiceSlotTaskEnd));
    if (node) Store32(node.Address() + framework::kTaskWorkOffset, slot.Address());
}
GUEST_ROUTINE(StartVoiceSlotTask);

void VoiceSlotTaskStart(GuestPtr<framework::TaskNode>) {}
GUEST_ROUTINE(VoiceSlotTaskStart);

void VoiceSlotTaskUpdate(GuestPtr<framework::TaskNode> node) {
    RunVoiceSlot(GuestPtr<VoiceSlot>(Load32(node.Address() + framework::kTaskWorkOffset)));
}
GUEST_ROUTINE(VoiceSlotTaskUpdate);

void VoiceSlotTaskEnd(GuestPtr<framework::TaskNode>) {}
GUEST_ROUTINE(VoiceSlotTaskEnd);

void StartSoundFrontEnd(uint32_t size) {
    GuestAddress global = 0;
    uint32_t globalBytes = 0;
    if (GuestAddress word = g_soundFrontEndImageData.commonDataBlockWord)
        if (GuestAddress block = Load32(word)) {
            global = framework::GetOffsetTableEntry(block, 10);
            globalBytes = framework::GetOffsetTableEntrySize(block, 10);
        }
    GuestPtr<SoundFrontEndState> state = SoundState();
    GuestAddress ready = InitSoundManager(0, kBankHeaderArea, static_cast<int32_t>(kBankHeaderStride),
                                          GuestPtr<SoundPoolEntry>(g_soundFrontEndImageData.poolTable), 4, global,
                                          globalBytes, 10, 2, 9);
    state->soundReadyPointer = ready;
    if (ready) Store32(ready, 0);
    // The game image's initialised values.
    state->channelOneLevel = g_soundFrontEndImageData.channelOneLevel;
    state->musicBaseLevel = g_soundFrontEndImageData.musicBaseLevel;
    for (uint32_t c = 0; c < 32; ++c) state->channelBaseLevels[c] = g_soundFrontEndImageData.channelBaseLevels[c];
    ResetMusicStream();
    StartInitialSoundLoad(size);
    ApplyChannelOneLevel();
    if (Ready()) {
        state->channelOneLevel = g_soundFrontEndImageData.channelOneLevel;
        ApplyChannelOneLevel();
    }
    state->ambienceCount = 0;
    state->code77Gate = 1;
    for (uint32_t c = 0; c < 32; ++c) SetChannelFloat(static_cast<int32_t>(c), state->channelBaseLevels[c]);
    state->missingSoundCue = 0;
    ApplySoundParameterTables();
    *PendingLoadWord(0) = 0;
    *PendingLoadWord(1) = 0;
    GuestPtr<SoundLoadState> loads = SoundLoads();
    loads->voiceSequenceState = -1;
    loads->voiceBusy = 0;
    state->voiceCountdown[0] = 0;
    state->voiceCountdown[1] = 0;
    state->voiceRetryCountdown = 0;
    for (uint32_t i = 0; i < 4; ++i) state->ambienceStarted[i] = 0;
    state->specialSetAReady = 0;
    state->specialSetBReady = 0;
    state->setKey[0] = -1;
    state->setKey[1] = -1;
    state->stageSoundId = -1;
    for (uint32_t p = 0; p < 2; ++p)
        for (uint32_t f = 0; f < 2; ++f) state->registeredCharacter[p][f] = -1;
    loads->residentFirst = -2;
    loads->residentPack = 0;
    fight::SetUpStagePointLists();
    ResetBankRecordStates();
    frontend::BindFrontEndDataTables();
    StartVoiceSlotTask(VoiceSlotOf(0));
    StartVoiceSlotTask(VoiceSlotOf(1));
    GuestPtr<MusicGlobals> music = Music();
    music->levels.level = 0.0f;
    music->levels.target = 0.0f;
    music->levels.ramp = 0.0f;
    music->levels.stopWhenDone = 0;
    ApplyMusicVolumeSetting();
    ApplyChannel30VolumeSetting();
    ApplyChannel29VolumeSetting();
}
GUEST_ROUTINE(StartSoundFrontEnd);

void SetupSoundBuffers(GuestAddress soundArena, GuestAddress mainArena) {
    // Neither arena is taken: the initial sound data goes to a heap block of
    // its own (StartInitialSoundLoad) and the banks' headers to the front-end's
    // page. The size is the initial data's, as its archive entry gives it (0
    // when the archive has no such member: the front-end starts without it).
    (void)soundArena;
    (void)mainArena;
    const SoundLoadImageData& loads = g_soundLoadImageData;
    StartSoundFrontEnd(CallRegistered<&framework::GetLoadEntrySize>(loads.initialArchive, loads.initialFileId));
}
GUEST_ROUTINE_AT(0x8212F4E0, SetupSoundBuffers);

void VerifyResidentBankData() {
    GuestPtr<SoundFrontEndState> state = SoundState();
    for (uint32_t p = 0; p < 2; ++p) {
        GuestAddress pack = state->packAddress[p];
        // While the player's load is in flight its buffer holds whatever was
        // there before (and, part by part, the new pack): its signature says
        // nothing yet, and dropping the key then would make the loaded set
        // look absent. The load's completion stores the new signature.
        if (*PendingLoadWord(p) != 0u) continue;
        if (pack && SoundPackSignature(pack) != state->packSignature[p]) state->setKey[p] = -1;
    }
}
GUEST_ROUTINE(VerifyResidentBankData);

void RunSoundFrameService() {
    if (!Ready()) return;
    StepMusicFade();
    VerifyResidentBankData();
    GuestPtr<SoundFrontEndState> state = SoundState();
    for (uint32_t p = 0; p < 2; ++p)
        if (state->voiceCountdown[p] > 0) state->voiceCountdown[p] = state->voiceCountdown[p] - 1;
    if (state->voiceRetryCountdown > 0) state->voiceRetryCountdown = state->voiceRetryCountdown - 1;
    UpdateStageAmbienceVolumes();
}
GUEST_ROUTINE(RunSoundFrameService);

}  // namespace game::sound
