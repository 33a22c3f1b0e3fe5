#include "game/sound/sound_dispatch.h"

#include <cstring>

#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_banks.h"

namespace game::sound {

namespace {

GuestPtr<PendingSoundRequest> WorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<PendingSoundRequest>(node.Address() + framework::kTaskWorkOffset);
}

GuestPtr<VoiceRef> RefOrScratch(GuestPtr<VoiceRef> ref) {
    return ref ? ref : GuestPtr<VoiceRef>(SoundGlobals().Address() + offsetof(SoundManagerGlobals, scratchRef));
}

int32_t ClassOf(int32_t bankId) { return bankId < 0x4000 ? 0 : bankId < 0x8000 ? 1 : 2; }

// The sound count of (pool, index)'s header; the caller has checked the pair.
int32_t SoundCountOf(GuestPtr<SoundManager> manager, int32_t pool, int32_t index) {
    return BankHeaderOf(manager, manager->bankBase[pool] + index)->count;
}

void StartAttachedLine(GuestPtr<VoiceLineAttachment> attachment) {
    if (!attachment) return;
    GuestPtr<fight::FighterRecord> fighter(attachment->fighter.get());
    if (!fighter || fighter->voiceData == 0u) return;
    StartFighterVoiceLine(fighter.Address(), attachment->line, attachment->variant, attachment->rate);
}

int32_t LowestFreeSlot(GuestPtr<SoundManager> manager) {
    for (uint32_t i = 0; i < kPendingSlotCount; ++i)
        if (manager->pending[i] == 0u) return static_cast<int32_t>(i);
    return -1;
}

GuestPtr<framework::TaskNode> SpawnPending(uint32_t update) {
    GuestPtr<framework::TaskNode> current = framework::Scheduler()->current;
    GuestPtr<framework::TaskNode> parent = current ? GuestPtr<framework::TaskNode>(current->parent) : nullptr;
    return SpawnSoundTask(parent, 0x80, 1, 0, update, GUEST_ADDRESS_OF(EndPendingRequest));
}

// Fills the work area: the request copy with its attachment re-pointed at the copy.
GuestPtr<PendingSoundRequest> FillPending(GuestPtr<framework::TaskNode> node, GuestPtr<SoundManager> manager,
                                          GuestPtr<SoundEffectRequest> request, GuestPtr<VoiceRef> ref, int32_t slot) {
    GuestPtr<PendingSoundRequest> work = WorkOf(node);
    std::memset(static_cast<void*>(work.Get()), 0, sizeof(PendingSoundRequest));
    work->request = *request;
    work->manager = manager;
    work->ref = ref;
    work->slot = slot;
    work->active = 1;
    if (GuestPtr<VoiceLineAttachment> attachment = request->attachment) {
        work->attachmentCopy = *attachment;
        work->request.attachment =
            GuestPtr<VoiceLineAttachment>(work.Address() + offsetof(PendingSoundRequest, attachmentCopy));
    } else {
        work->attachmentCopy.fighter = 0;
        work->request.attachment = nullptr;
    }
    return work;
}

int32_t QueueClassRequest(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request, GuestPtr<VoiceRef> ref,
                          int32_t wait, bool classOne) {
    if (!request) return -1;
    int32_t pool = request->pool, index = request->index, sound = request->sound;
    if (classOne) {
        int32_t slot = GetBankClassSlot(manager, pool, index);
        if (slot < 0 || slot >= manager->classOneLimit) return -1;
    } else if (MakeBankId(manager, pool, index) < 0) {
        // Departure: the console looked the header up unchecked here; a bank outside the pools is refused.
        return -1;
    }
    if (sound < 0 || sound >= SoundCountOf(manager, pool, index)) return -1;
    int32_t slot = LowestFreeSlot(manager);
    if (slot < 0) return 1;
    GuestPtr<framework::TaskNode> node = SpawnPending(GUEST_ADDRESS_OF(RunQueuedRequest));
    if (!node) return 1;
    manager->pending[slot] = node.Address();
    node->word44 = 0;
    node->counter = static_cast<int16_t>(wait);
    node->command = 5;
    GuestPtr<PendingSoundRequest> work = FillPending(node, manager, request, ref, slot);
    work->globalBank = static_cast<int16_t>(GetGlobalBankNumber(manager, pool, index));
    work->serial = manager->serial;
    manager->serial = manager->serial + 1;
    if (classOne && (pool == 1 || pool == 2))
        StopChannelVoices(manager,
                          static_cast<uint32_t>(static_cast<int32_t>((manager->poolTable + pool)->exclusiveChannel)));
    return 0;
}

// A delayed request: a task that waits the delay's low 16 bits in frames.
int32_t QueueDelayed(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request, GuestPtr<VoiceRef> ref,
                     int32_t bankId) {
    int32_t slot = LowestFreeSlot(manager);
    if (slot < 0) return 1;
    GuestPtr<framework::TaskNode> node = SpawnPending(GUEST_ADDRESS_OF(RunPendingRequest));
    if (!node) return -1;
    manager->pending[slot] = node.Address();
    node->word44 = 0;
    node->counter = static_cast<int16_t>(request->delay.get() & 0xFFFF);
    node->command = 5;
    GuestPtr<PendingSoundRequest> work = FillPending(node, manager, request, ref, slot);
    work->bankId = bankId;
    return 0;
}

}  // namespace

void UnpackSoundRequest(GuestPtr<SoundEffectRequest> request, GuestAddress pool, GuestAddress index, GuestAddress sound,
                        GuestAddress delay, GuestAddress volume, GuestAddress ratio, GuestAddress parameterA,
                        GuestAddress parameterB, GuestAddress attachment) {
    if (pool) Store32(pool, static_cast<uint32_t>(request->pool.get()));
    if (index) Store32(index, static_cast<uint32_t>(request->index.get()));
    if (sound) Store32(sound, static_cast<uint32_t>(request->sound.get()));
    if (delay) Store32(delay, request->delay);
    if (volume) StoreFloat(volume, request->volume);
    if (ratio) StoreFloat(ratio, request->frequencyRatio);
    if (parameterA) Store16(parameterA, static_cast<uint16_t>(request->parameterA.get()));
    if (parameterB) Store16(parameterB, static_cast<uint16_t>(request->parameterB.get()));
    if (attachment) Store32(attachment, request->attachment.Address());
}
GUEST_ROUTINE(UnpackSoundRequest);

int32_t PlaySoundRequest(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request, GuestPtr<VoiceRef> ref) {
    if (manager->magic != kSoundManagerMagic || !request) return -1;
    GuestStackFrame frame(12);
    GuestAddress words = frame.Take(12);
    UnpackSoundRequest(request, words, words + 4, words + 8, 0, 0, 0, 0, 0, 0);
    int32_t pool = static_cast<int32_t>(Load32(words)), index = static_cast<int32_t>(Load32(words + 4)),
            sound = static_cast<int32_t>(Load32(words + 8));
    int32_t bankId = MakeBankId(manager, pool, index);
    if (bankId < 0) return -1;
    if (sound < 0 || sound >= SoundCountOf(manager, pool, index)) return -1;
    if (request->delay != 0u) return QueueDelayed(manager, request, ref, bankId);
    switch (ClassOf(bankId)) {
        case 0:
            PlayBankSound(manager, pool, index, sound, request->volume, RefOrScratch(ref));
            StartAttachedLine(request->attachment);
            return 0;
        case 1:
            return QueueClassOneRequest(manager, request, ref);
        default:
            return QueueClassTwoRequest(manager, request, ref);
    }
}
GUEST_ROUTINE(PlaySoundRequest);

int32_t PlaySoundRequestAlt(GuestPtr<SoundManager> manager, int32_t pool, int32_t index, int32_t sound, int32_t delay,
                            GuestPtr<VoiceRef> ref) {
    if (manager->magic != kSoundManagerMagic) return -1;
    int32_t bankId = MakeBankId(manager, pool, index);
    if (bankId < 0) return -1;
    if (sound < 0 || sound >= SoundCountOf(manager, pool, index)) return -1;
    int16_t wait = static_cast<int16_t>(delay);
    if (wait == 0 && ClassOf(bankId) == 0) {
        PlayBankSound(manager, pool, index, sound, 1.0f, RefOrScratch(ref));
        return 0;
    }
    GuestStackFrame frame(sizeof(SoundEffectRequest));
    GuestPtr<SoundEffectRequest> request(frame.Take(sizeof(SoundEffectRequest)));
    request->pool = pool;
    request->index = index;
    request->sound = sound;
    request->delay = static_cast<uint32_t>(static_cast<uint16_t>(wait));
    request->volume = 1.0f;
    request->frequencyRatio = 1.0f;
    request->parameterA = 0;
    request->parameterB = 0;
    request->attachment = nullptr;
    if (wait != 0) return QueueDelayed(manager, request, ref, bankId);
    return ClassOf(bankId) == 1 ? QueueClassOneRequest(manager, request, ref)
                                : QueueClassTwoRequest(manager, request, ref);
}
GUEST_ROUTINE(PlaySoundRequestAlt);

int32_t QueueClassOneRequest(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request,
                             GuestPtr<VoiceRef> ref) {
    return QueueClassRequest(manager, request, ref, 2, true);
}
GUEST_ROUTINE(QueueClassOneRequest);

int32_t QueueClassTwoRequest(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request,
                             GuestPtr<VoiceRef> ref) {
    return QueueClassRequest(manager, request, ref, 4, false);
}
GUEST_ROUTINE(QueueClassTwoRequest);

int32_t PlayRequestSound(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request, GuestPtr<VoiceRef> ref) {
    if (!request) return -1;
    int32_t pool = request->pool, index = request->index, sound = request->sound;
    // The pair was checked when the request was queued; checked again, since the manager may have changed.
    if (MakeBankId(manager, pool, index) < 0) return -1;
    if (sound < 0 || sound >= SoundCountOf(manager, pool, index)) return -1;
    StartAttachedLine(request->attachment);
    PlayBankSound(manager, pool, index, sound, request->volume, RefOrScratch(ref));
    return 0;
}
GUEST_ROUTINE(PlayRequestSound);

void RunPendingRequest(GuestPtr<framework::TaskNode> node) {
    GuestPtr<PendingSoundRequest> work = WorkOf(node);
    if (work->active != 0) {
        GuestPtr<SoundEffectRequest> request(work.Address());
        switch (ClassOf(work->bankId)) {
            case 0:
                PlayRequestSound(work->manager, request, work->ref);
                break;
            case 1:
                QueueClassOneRequest(work->manager, request, work->ref);
                break;
            default:
                QueueClassTwoRequest(work->manager, request, work->ref);
                break;
        }
    }
    node->command = 1;
}
GUEST_ROUTINE(RunPendingRequest);

void RunQueuedRequest(GuestPtr<framework::TaskNode> node) {
    GuestPtr<PendingSoundRequest> work = WorkOf(node);
    if (work->active != 0) {
        GuestPtr<SoundManager> manager = work->manager;
        PlayBankSound(manager, work->request.pool, work->request.index, work->request.sound, work->request.volume,
                      RefOrScratch(work->ref));
        StartAttachedLine(work->request.attachment);
    }
    node->command = 1;
}
GUEST_ROUTINE(RunQueuedRequest);

void EndPendingRequest(GuestPtr<framework::TaskNode> node) {
    GuestPtr<PendingSoundRequest> work = WorkOf(node);
    GuestPtr<SoundManager> manager = work->manager;
    uint32_t slot = static_cast<uint32_t>(work->slot.get());
    if (manager && slot < kPendingSlotCount && manager->pending[slot] == node.Address()) manager->pending[slot] = 0;
}
GUEST_ROUTINE(EndPendingRequest);

void CancelPendingSoundRequests() {
    GuestPtr<SoundManager> manager = TheSoundManager();
    for (uint32_t i = 0; i < kPendingSlotCount; ++i)
        if (GuestPtr<framework::TaskNode> node{manager->pending[i].get()}) WorkOf(node)->active = 0;
}
GUEST_ROUTINE(CancelPendingSoundRequests);

}  // namespace game::sound
