#include "game/sound/sound_manager.h"

#include <cstring>

#include "game/framework/task.h"
#include "game/framework/task_spawning.h"
#include "game/platform/memory.h"
#include "game/platform/sound/voice_pool.h"
#include "zuk/log.h"

namespace game::sound {

GuestPtr<VoiceRef> ChannelVoice(GuestPtr<SoundManager> manager, uint32_t channel, uint32_t i) {
    return GuestPtr<VoiceRef>(manager.Address() + offsetof(SoundManager, channels) + channel * sizeof(SoundChannel) +
                              i * sizeof(VoiceRef));
}

namespace {

using platform::SoundEngine;

// The engine category a level channel plays in.
uint32_t CategoryOfChannel(int32_t channel) {
    if ((channel >= 5 && channel <= 12) || channel == 16 || channel == 30 || channel == 31) return 2;
    if ((channel >= 13 && channel <= 15) || channel == 29) return 3;
    return 0;
}

GuestPtr<framework::TaskNode> RunningParent() {
    GuestPtr<framework::TaskNode> current = framework::Scheduler()->current;
    return current ? GuestPtr<framework::TaskNode>(current->parent) : GuestPtr<framework::TaskNode>();
}

}  // namespace

GuestPtr<framework::TaskNode> SpawnSoundTask(GuestPtr<framework::TaskNode> parent, uint32_t flags, int32_t priority,
                                             uint32_t start, uint32_t update, uint32_t end) {
    if (!framework::Scheduler()->manager) return nullptr;
    return framework::SpawnTaskWithBaseVtable(parent, flags, priority, 0, start, update, end);
}

void ClearVoiceRef(GuestPtr<VoiceRef> ref) {
    ref->classWord = platform::g_soundImageData.soundHandleClass;
    ref->owner = nullptr;
    ref->voiceId = platform::kNoVoice;
}

void AssignVoiceRef(GuestPtr<VoiceRef> to, GuestPtr<VoiceRef> from) {
    if (to == from) return;
    GuestPtr<platform::SoundEngine> owner = from->owner;
    uint32_t voice = from->voiceId;
    to->owner = owner;
    to->voiceId = voice;
}

// ---- shared buffers -----------------------------------------------------------------------

void PlaceSoundStorageClasses() {
    GuestPtr<SoundManagerGlobals> g = SoundGlobals();
    g->owningStorageClass[0] = GUEST_ADDRESS_OF(FreeSharedBufferData);
    g->owningStorageClass[1] = GUEST_ADDRESS_OF(DeleteSharedBufferStorage);
    g->plainStorageClass[0] = GUEST_ADDRESS_OF(KeepSharedBufferData);
    g->plainStorageClass[1] = GUEST_ADDRESS_OF(DeleteSharedBufferStorage);
}

void MakeSharedBuffer(GuestPtr<platform::SharedBuffer> out, GuestAddress data, uint32_t bytes, uint32_t owning) {
    GuestPtr<OwnedBufferStorage> storage(platform::OperatorNew(sizeof(OwnedBufferStorage)));
    GuestPtr<SoundManagerGlobals> g = SoundGlobals();
    storage->base.classWord = owning ? g.Address() + offsetof(SoundManagerGlobals, owningStorageClass)
                                     : g.Address() + offsetof(SoundManagerGlobals, plainStorageClass);
    storage->base.elementSize = 1;
    storage->base.refCount = 1;
    storage->base.elementCount = bytes;
    storage->ownsData = owning ? 1 : 0;
    storage->data = owning ? data : 0;
    out->begin = data;
    out->data = data;
    out->end = data + bytes;
    out->storage = GuestPtr<platform::SharedBufferStorage>(storage.Address());
}
GUEST_ROUTINE(MakeSharedBuffer);

void FreeSharedBufferData(GuestPtr<OwnedBufferStorage> storage) {
    if (storage->ownsData && storage->data != 0u) platform::OperatorDelete(storage->data);
    storage->data = 0;
}
GUEST_ROUTINE(FreeSharedBufferData);

void KeepSharedBufferData(GuestPtr<OwnedBufferStorage>) {}
GUEST_ROUTINE(KeepSharedBufferData);

void DeleteSharedBufferStorage(GuestPtr<OwnedBufferStorage> storage, uint32_t flags) {
    if (flags & 1) platform::OperatorDelete(storage.Address());
}
GUEST_ROUTINE(DeleteSharedBufferStorage);

// ---- start-up and shutdown ----------------------------------------------------------------

GuestAddress InitSoundManager(uint32_t, GuestAddress headerBase, int32_t stride, GuestPtr<SoundPoolEntry> pools,
                              int32_t poolCount, GuestAddress globalData, uint32_t globalBytes, uint32_t,
                              int32_t classOneLimit, int32_t countWord) {
    GuestPtr<SoundManagerGlobals> g = SoundGlobals();
    g->startedWord = 0;
    StartSoundManager(TheSoundManager(), headerBase, stride, 0, pools, poolCount, globalData, classOneLimit, countWord,
                      globalData, globalBytes);
    for (uint32_t i = 0; i < kSoundChannelCount; ++i) {
        g->channelLevels[i] = 1.0f;
        g->fadeTasks[i] = 0;
    }
    g->startedWord = 1;
    return g.Address() + offsetof(SoundManagerGlobals, startedWord);
}
GUEST_ROUTINE(InitSoundManager);

uint32_t StartSoundManager(GuestPtr<SoundManager> manager, GuestAddress headerBase, int32_t stride, uint32_t,
                           GuestPtr<SoundPoolEntry> pools, int32_t poolCount, GuestAddress globalData,
                           int32_t classOneLimit, int32_t countWord, GuestAddress globalDataAgain,
                           uint32_t globalBytes) {
    // Departure: without a pool table (a game-image value not filled in) the
    // manager starts with no pools, so every bank is refused by its pool (the
    // console wrote the pools' id bases through the null table).
    if (!pools && poolCount > 0) {
        ZUK_LOG_WARN("io", "Sound manager: no pool table for its {} pools; no sound bank can be registered", poolCount);
        poolCount = 0;
    }
    manager->bankHeaderBase = headerBase;
    manager->headerStride = stride;
    manager->poolCount = poolCount;
    manager->globalData = globalData;
    manager->poolTable = pools;
    manager->classOneLimit = classOneLimit;
    manager->countWord = countWord;
    manager->serial = 1000;
    PlaceSoundStorageClasses();
    ClearVoiceRef(GuestPtr<VoiceRef>(SoundGlobals().Address() + offsetof(SoundManagerGlobals, scratchRef)));
    for (uint32_t c = 0; c < kSoundChannelCount; ++c)
        for (uint32_t i = 0; i < kVoicesPerChannel; ++i) ClearVoiceRef(ChannelVoice(manager, c, i));

    GuestPtr<SoundEngine> device(platform::OperatorNew(sizeof(SoundEngine)));
    if (device) platform::ConstructSoundEngine(device);
    manager->device = device;
    {
        GuestStackFrame frame(sizeof(platform::SoundEngineSettings) + 2 * sizeof(platform::SharedBuffer));
        GuestPtr<platform::SoundEngineSettings> settings(frame.Take(sizeof(platform::SoundEngineSettings)));
        platform::FillDefaultSoundEngineSettings(settings);
        if (device) platform::InitSoundEngine(device, settings);

        GuestPtr<platform::SharedBuffer> local(frame.Take(sizeof(platform::SharedBuffer)));
        GuestPtr<platform::SharedBuffer> second(frame.Take(sizeof(platform::SharedBuffer)));
        std::memset(static_cast<void*>(local.Get()), 0, sizeof(platform::SharedBuffer));
        GuestAddress copy = globalBytes ? platform::OperatorNewAligned(globalBytes, 16) : 0;
        if (copy) {
            std::memcpy(HostPtr(copy), HostPtr(globalDataAgain), globalBytes);
            MakeSharedBuffer(local, copy, globalBytes, 1);
        }
        CopyArrayHeader(second, local);
        if (device) platform::SetSoundCueTable(device, second);
        else ReleaseRefCountedA(second);

        int32_t count = poolCount > static_cast<int32_t>(kMaxSoundPools) ? kMaxSoundPools : poolCount;
        if (count > 0) {
            pools[0].idBase = 16;
            for (uint32_t c = 0; c < 3; ++c) manager->classBase[c][0] = 0;
            manager->bankBase[0] = 0;
            for (int32_t k = 1; k < count; ++k) {
                pools[k].idBase = static_cast<int16_t>(16 * (k + 1));
                // The counts are the image's: the sums wrap in 32 bits as the console's did, whatever they hold.
                uint32_t sum = 0;
                for (uint32_t c = 0; c < 3; ++c) {
                    const uint32_t base = static_cast<uint32_t>(int32_t{manager->classBase[c][k - 1]}) +
                                          static_cast<uint32_t>(int32_t{pools[k - 1].classCount[c]});
                    manager->classBase[c][k] = static_cast<int32_t>(base);
                    sum += base;
                }
                manager->bankBase[k] = static_cast<int32_t>(sum);
            }
        }
        for (uint32_t i = 0; i < kPendingSlotCount; ++i) manager->pending[i] = 0;
        manager->magic = kSoundManagerMagic;
        ReleaseRefCountedA(local);
    }
    return 0;
}
GUEST_ROUTINE(StartSoundManager);

void ReleaseSoundDevice(GuestPtr<SoundManager> manager) {
    GuestPtr<SoundEngine> device = manager->device;
    if (!device) return;
    platform::DestroySoundEngine(device);
    platform::OperatorDelete(device.Address());
    manager->device = nullptr;
}
GUEST_ROUTINE(ReleaseSoundDevice);

void ShutdownSoundManager() {
    GuestPtr<SoundManagerGlobals> g = SoundGlobals();
    if (g->startedWord != 0u) ReleaseSoundDevice(TheSoundManager());
    g->startedWord = 0;
}
GUEST_ROUTINE(ShutdownSoundManager);

void StopSoundSystem() { ShutdownSoundManager(); }
GUEST_ROUTINE(StopSoundSystem);

// ---- channels -----------------------------------------------------------------------------

void SetChannelFloat(int32_t channel, float level) {
    int8_t c = static_cast<int8_t>(channel);
    if (c < 0 || c > 31) return;
    SoundGlobals()->channelLevels[c] = level;
    GuestPtr<SoundEngine> device = TheSoundManager()->device;
    if (!device) return;
    if (c == 29) platform::SetSoundCategoryVolume(device, 3, level);
    else if (c == 30 || c == 31) platform::SetSoundCategoryVolume(device, 2, level);
}
GUEST_ROUTINE(SetChannelFloat);

void SetChannel1Float(float level) { SetChannelFloat(1, level); }
GUEST_ROUTINE(SetChannel1Float);

void StopChannelVoices(GuestPtr<SoundManager> manager, uint32_t channel) {
    // Departure: a channel past the 32 names no list: nothing to stop (the console read past the channels).
    if (channel >= kSoundChannelCount) return;
    for (uint32_t i = 0; i < kVoicesPerChannel; ++i) {
        GuestPtr<VoiceRef> ref = ChannelVoice(manager, channel, i);
        if (GuestPtr<SoundEngine> device = ref->owner) {
            if (platform::SoundServiceCall3(device, ref) == 1 && ref->owner)
                platform::SoundServiceCall2(ref->owner, ref, 0.0f);
        }
        ref->owner = nullptr;
        ref->voiceId = platform::kNoVoice;
    }
}
GUEST_ROUTINE(StopChannelVoices);

void StopSoundChannel(uint32_t channel) { StopChannelVoices(TheSoundManager(), channel & 0xFF); }
GUEST_ROUTINE(StopSoundChannel);

void StartChannelTask(int32_t channel, float from, float to, int32_t frames, GuestAddress mirror) {
    int8_t c = static_cast<int8_t>(channel);
    if (c < 0 || c > 31) return;
    SetChannelFloat(c, from);
    GuestPtr<SoundManagerGlobals> g = SoundGlobals();
    GuestPtr<framework::TaskNode> node(g->fadeTasks[c].get());
    if (!node) {
        node = SpawnSoundTask(RunningParent(), 0x80, 1, 0, GUEST_ADDRESS_OF(RunChannelFade),
                              GUEST_ADDRESS_OF(EndChannelFade));
        if (!node) return;
        g->fadeTasks[c] = node.Address();
    }
    GuestPtr<ChannelFadeWork> work(node.Address() + framework::kTaskWorkOffset);
    work->target = to;
    work->step = (to - from) / static_cast<float>(frames);
    work->frames = frames;
    work->mirror = mirror;
    work->channel = c;
    node->word44 = 0;
}
GUEST_ROUTINE(StartChannelTask);

void RunChannelFade(GuestPtr<framework::TaskNode> node) {
    GuestPtr<ChannelFadeWork> work(node.Address() + framework::kTaskWorkOffset);
    int32_t counter = static_cast<int32_t>(node->word44.get());
    node->word44 = static_cast<uint32_t>(counter + 1);
    int8_t c = work->channel;
    if (counter < work->frames) {
        float level = (c >= 0 && c <= 31) ? SoundGlobals()->channelLevels[c].get() : 0.0f;
        level = level + work->step;
        SetChannelFloat(c, level);
        if (work->mirror != 0u) StoreFloat(work->mirror, level);
        return;
    }
    SetChannelFloat(c, work->target);
    if (work->mirror != 0u) StoreFloat(work->mirror, work->target);
    node->command = 1;
}
GUEST_ROUTINE(RunChannelFade);

void EndChannelFade(GuestPtr<framework::TaskNode> node) {
    GuestPtr<ChannelFadeWork> work(node.Address() + framework::kTaskWorkOffset);
    int8_t c = work->channel;
    if (c >= 0 && c <= 31 && SoundGlobals()->fadeTasks[c] == node.Address()) SoundGlobals()->fadeTasks[c] = 0;
}
GUEST_ROUTINE(EndChannelFade);

// ---- voices -------------------------------------------------------------------------------

void PlayBankSound(GuestPtr<SoundManager> manager, int32_t pool, int32_t index, int32_t sound, float volume,
                   GuestPtr<VoiceRef> ref) {
    int32_t bank = manager->bankBase[pool] + index;
    GuestPtr<SoundEntry> entry = SoundEntryOf(BankHeaderOf(manager, bank), sound);
    int32_t levelChannel = entry->levelChannel;
    float v = g_soundManagerImageData.entryVolumeScale * static_cast<float>(entry->volume.get()) * volume;
    // Departure: a level channel outside the 32 counts as level 1.0 (the console read past the levels).
    if (levelChannel != 29 && levelChannel != 30 && levelChannel != 31 && levelChannel >= 0 && levelChannel < 32)
        v = v * SoundGlobals()->channelLevels[levelChannel];

    GuestStackFrame frame(sizeof(VoiceRef));
    GuestPtr<VoiceRef> local(frame.Take(sizeof(VoiceRef)));
    ClearVoiceRef(local);
    if (GuestPtr<SoundEngine> device = manager->device)
        platform::PlayBankSound(local, device, static_cast<uint8_t>(bank), static_cast<uint32_t>(sound),
                                CategoryOfChannel(levelChannel));
    AssignVoiceRef(ref, local);
    if (GuestPtr<SoundEngine> device = ref->owner) platform::SoundServiceCall4(device, ref, v);

    int32_t voiceChannel = entry->voiceChannel;
    // Departure: a voice channel outside the 32 records nothing (the console wrote past the manager).
    if (voiceChannel < 0 || voiceChannel >= static_cast<int32_t>(kSoundChannelCount)) return;
    for (uint32_t i = 0; i < kVoicesPerChannel; ++i) {
        GuestPtr<VoiceRef> slot = ChannelVoice(manager, static_cast<uint32_t>(voiceChannel), i);
        GuestPtr<SoundEngine> device = slot->owner;
        if (!device || platform::SoundServiceCall3(device, slot) != 1) {
            AssignVoiceRef(slot, ref);
            return;
        }
    }
    // Every voice plays: the first reference is replaced.
    // Departure: its voice is stopped first, so no untracked voice (a loop, say) plays on for
    // good (a deliberate difference from the console).
    GuestPtr<VoiceRef> first = ChannelVoice(manager, static_cast<uint32_t>(voiceChannel), 0);
    if (GuestPtr<SoundEngine> device = first->owner) platform::SoundServiceCall2(device, first, 0.0f);
    AssignVoiceRef(first, ref);
}
GUEST_ROUTINE(PlayBankSound);

void SetEngineMasterLevel(float level) {
    if (GuestPtr<SoundEngine> device = TheSoundManager()->device) platform::SetSoundMasterVolume(device, level);
}
GUEST_ROUTINE(SetEngineMasterLevel);

// ---- pool arithmetic ----------------------------------------------------------------------

int32_t MakeBankId(GuestPtr<SoundManager> manager, int32_t pool, int32_t index) {
    if (pool < 0 || pool >= manager->poolCount || pool >= static_cast<int32_t>(kMaxSoundPools) || index < 0) return -1;
    GuestPtr<SoundPoolEntry> entry = manager->poolTable + pool;
    int32_t x = entry->classCount[0], y = entry->classCount[1], z = entry->classCount[2];
    if (index >= x + y + z) return -1;
    int32_t id = entry->idBase + index;
    if (index >= x + y) return id + 0x8000;
    if (index >= x) return id + 0x4000;
    return id;
}
GUEST_ROUTINE(MakeBankId);

int32_t GetBankClassSlot(GuestPtr<SoundManager> manager, int32_t pool, int32_t index) {
    if (pool < 0 || pool >= manager->poolCount || pool >= static_cast<int32_t>(kMaxSoundPools) || index < 0) return -1;
    GuestPtr<SoundPoolEntry> entry = manager->poolTable + pool;
    int32_t x = entry->classCount[0], y = entry->classCount[1], z = entry->classCount[2];
    if (index < x) return manager->classBase[0][pool] + index;
    if (index < x + y) return manager->classBase[1][pool] + (index - x);
    if (index < x + y + z) return manager->classBase[2][pool] + (index - x - y);
    return -1;
}
GUEST_ROUTINE(GetBankClassSlot);

int32_t GetGlobalBankNumber(GuestPtr<SoundManager> manager, int32_t pool, int32_t index) {
    return manager->bankBase[pool & (kMaxSoundPools - 1)] + index;
}
GUEST_ROUTINE(GetGlobalBankNumber);

int32_t IsSoundManagerReady(int32_t) { return 1; }
GUEST_ROUTINE_AT(0x8212B8E8, IsSoundManagerReady);

}  // namespace game::sound
