#include "game/platform/sound/bank_table.h"

#include <atomic>
#include <cstring>

#include "game/platform/memory.h"
#include "game/platform/sound/counted_array.h"
#include "game/platform/sound/shared_buffer.h"

namespace game::platform {

namespace {

constexpr uint32_t kMaxNameLength = 1024;
constexpr uint32_t kLocalCapacity = 15;

GuestAddress LockOf(GuestPtr<SoundBankTable> table) { return table.Address() + offsetof(SoundBankTable, lock); }

GuestPtr<BankSlot> SlotOf(GuestPtr<SoundBankTable> table, uint32_t slot) {
    return GuestPtr<BankSlot>(table.Address() + offsetof(SoundBankTable, bankSlots)) + slot;
}

GuestPtr<GuestString> NameOf(GuestPtr<SoundBankTable> table, uint32_t index) {
    return GuestPtr<GuestString>(table.Address() + offsetof(SoundBankTable, streamNames)) + index;
}

void ConstructString(GuestPtr<GuestString> string) {
    string->text = string.Address() + offsetof(GuestString, local);
    string->size = 0;
    string->capacity = kLocalCapacity;
    std::memset(string->local, 0, sizeof(string->local));
}

void AssignString(GuestPtr<GuestString> string, GuestAddress from, uint32_t length) {
    if (length > string->capacity) {
        GuestAddress grown = OperatorNew(length + 1);
        if (string->capacity > kLocalCapacity) OperatorDelete(string->text);
        string->text = grown;
        string->capacity = length;
    }
    std::memmove(HostPtr(string->text), HostPtr(from), length);
    Store8(string->text + length, 0);
    string->size = length;
}

void DestroyString(GuestPtr<GuestString> string) {
    if (string->capacity > kLocalCapacity) OperatorDelete(string->text);
    ConstructString(string);
}

// The name ring's count of waiting names, the one word both threads change:
// the game's thread counts a push up, the engine thread a pop down.
std::atomic_ref<uint8_t> Pending(GuestPtr<SoundBankTable> table) {
    return std::atomic_ref<uint8_t>(table->namesPending);
}

// The bytes a shared data reference holds.
uint32_t DataBytes(GuestPtr<SharedBuffer> data) {
    uint32_t begin = data->data, end = data->end;
    return end > begin ? end - begin : 0;
}

bool Inside(uint64_t offset, uint64_t size, uint64_t bytes) { return offset <= bytes && size <= bytes - offset; }

// Whether every entry of the bank lies inside its bytes: the header and the
// entries, then each sound's format and samples.
// Departure: the console read them unchecked; a bank that fails is refused
// whole (a deliberate difference).
bool BankFits(GuestAddress data, uint32_t bytes, uint32_t count) {
    if (!Inside(kBankHeaderBytes, uint64_t{count} * kBankEntryBytes, bytes)) return false;
    for (uint32_t j = 0; j < count; ++j) {
        GuestAddress entry = data + kBankHeaderBytes + kBankEntryBytes * j;
        if (!Inside(Load32(entry), Load32(entry + 16), bytes) || !Inside(Load32(entry + 4), Load32(entry + 20), bytes))
            return false;
    }
    return true;
}

}  // namespace

GuestAddress ConstructSoundBankTable(GuestPtr<SoundBankTable> table) {
    for (uint32_t i = 0; i < kBankSlotCount; ++i) {
        SlotOf(table, i)->waves = nullptr;
        SlotOf(table, i)->waveCount = 0;
    }
    for (uint32_t i = 0; i < kStreamSlotCount; ++i)
        ConstructStreamSlot(GuestPtr<StreamSlot>(table.Address() + offsetof(SoundBankTable, streams)) + i);
    for (uint32_t i = 0; i < kStreamNameCount; ++i) ConstructString(NameOf(table, i));
    table->nameWrite = 0;
    table->nameRead = 0;
    table->namesPending = 0;
    table->pad_11F3 = 0;
    table->streamCursor = 0;
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(table)));
    return table.Address();
}
GUEST_ROUTINE(ConstructSoundBankTable);

uint32_t InitSoundBankTable(GuestPtr<SoundBankTable> table) {
    EnterLock(LockOf(table));
    table->streamCursor = 0;
    LeaveLock(LockOf(table));
    return 1;
}
GUEST_ROUTINE(InitSoundBankTable);

uint32_t IsBankLoaded(GuestPtr<SoundBankTable> table, uint32_t slot) {
    if (slot >= kBankSlotCount) return 0;
    EnterLock(LockOf(table));
    uint32_t loaded = SlotOf(table, slot)->waveCount != 0 ? 1 : 0;
    LeaveLock(LockOf(table));
    return loaded;
}
GUEST_ROUTINE(IsBankLoaded);

uint32_t GetBankSlotSoundCount(GuestPtr<SoundBankTable> table, uint32_t slot) {
    if (slot >= kBankSlotCount) return 0;
    EnterLock(LockOf(table));
    uint32_t count = SlotOf(table, slot)->waveCount;
    LeaveLock(LockOf(table));
    return count;
}
GUEST_ROUTINE(GetBankSlotSoundCount);

// Departure: the sound index keeps 16 bits (the console kept 8, so sound 256 played
// sound 0 while the play call accepted any index below the count).
GuestAddress GetBankSound(GuestPtr<SoundBankTable> table, uint32_t slot, uint32_t sound) {
    uint32_t s = slot & 0xFF, n = sound & 0xFFFF;
    if (s >= kBankSlotCount) return 0;
    EnterLock(LockOf(table));
    GuestPtr<BankSlot> bank = SlotOf(table, s);
    GuestAddress wave = bank->waves && n < bank->waveCount ? (bank->waves + n).Address() : 0;
    LeaveLock(LockOf(table));
    return wave;
}
GUEST_ROUTINE(GetBankSound);

uint32_t RegisterBankData(GuestPtr<SoundBankTable> table, uint32_t slot, GuestPtr<SharedBuffer> data) {
    uint32_t result = 0;
    // Departure: beyond the console's checks: a slot past the table is refused.
    if (slot < kBankSlotCount && !IsBankLoaded(table, slot) && SlotOf(table, slot)->waveCount == 0) {
        EnterLock(LockOf(table));
        GuestStackFrame frame(sizeof(SharedBuffer));
        GuestPtr<SharedBuffer> copy = frame.Alloc<SharedBuffer>();
        CopyArrayHeader(copy, data);
        result = LoadBankSlot(SlotOf(table, slot), copy);
        LeaveLock(LockOf(table));
    }
    ReleaseRefCountedA(data);
    return result;
}
GUEST_ROUTINE(RegisterBankData);

uint32_t LoadBankSlot(GuestPtr<BankSlot> bankSlot, GuestPtr<SharedBuffer> data) {
    uint32_t result = 0;
    GuestAddress start = data->data;
    uint32_t bytes = DataBytes(data);
    GuestStackFrame frame(sizeof(BankView));
    GuestPtr<BankView> view = frame.Alloc<BankView>();
    if (start != 0 && bankSlot->waveCount == 0 && !bankSlot->waves && bytes >= kBankHeaderBytes &&
        CheckBankHeader(view, start)) {
        uint32_t count = Load32(start + 8);
        if (BankFits(start, bytes, count)) {
            GuestPtr<WaveData> waves(NewCountedArray(count, sizeof(WaveData)));
            for (uint32_t j = 0; j < count; ++j) ConstructWaveData(waves + j);
            bankSlot->waves = waves;
            result = 1;
            for (uint32_t j = 0; j < count && result; ++j) {
                GuestAddress entry = view->entries + kBankEntryBytes * j;
                if (!SetWaveData(waves + j, start + Load32(entry), start + Load32(entry + 4), Load32(entry + 16),
                                 Load32(entry + 20))) {
                    FreeBankSlot(bankSlot);
                    result = 0;
                }
            }
            if (result) bankSlot->waveCount = count;
            // A bank without sounds is accepted and leaves the slot unloaded.
            // Departure: the console kept its empty array, and the slot then refused every
            // later bank until the table was reset; here the array goes (a deliberate
            // difference).
            if (result && count == 0) FreeBankSlot(bankSlot);
        }
    }
    ReleaseRefCountedA(data);
    return result;
}
GUEST_ROUTINE(LoadBankSlot);

uint32_t FreeBankSlot(GuestPtr<BankSlot> bankSlot) {
    if (!bankSlot->waves) return 0;
    DeleteWaveDataArray(bankSlot->waves.Address(), 3);
    bankSlot->waves = nullptr;
    bankSlot->waveCount = 0;
    return 1;
}
GUEST_ROUTINE(FreeBankSlot);

GuestAddress DeleteWaveDataArray(GuestAddress address, uint32_t flags) {
    return DeleteCountedArray<WaveData>(address, flags, [](GuestPtr<WaveData> wave) {
        ResetWaveData(wave);
        CriticalSectionRelease(GuestPtr<CriticalSection>(wave.Address() + offsetof(WaveData, lock)));
    });
}
GUEST_ROUTINE(DeleteWaveDataArray);

uint32_t ResetWaveData(GuestPtr<WaveData> wave) {
    GuestAddress lock = wave.Address() + offsetof(WaveData, lock);
    EnterLock(lock);
    wave->dataAddress = 0;
    wave->audioData = 0;
    wave->audioBytes = 0;
    std::memset(&wave->format, 0, sizeof(wave->format));
    std::memset(&wave->xma2Format, 0, sizeof(wave->xma2Format));
    if (wave->buffer) {
        OperatorDelete(wave->buffer.Address());
        wave->buffer = nullptr;
    }
    LeaveLock(lock);
    return 1;
}
GUEST_ROUTINE(ResetWaveData);

uint32_t UnregisterBankData(GuestPtr<SoundBankTable> table, uint32_t slot) {
    if (!IsBankLoaded(table, slot) || SlotOf(table, slot)->waveCount == 0) return 0;
    EnterLock(LockOf(table));
    uint32_t result = FreeBankSlot(SlotOf(table, slot));
    LeaveLock(LockOf(table));
    return result;
}
GUEST_ROUTINE(UnregisterBankData);

uint32_t AcquireStreamSlot(GuestPtr<SoundBankTable> table) {
    uint32_t start = table->streamCursor;
    for (uint32_t step = 0; step < kStreamSlotCount; ++step) {
        uint32_t i = (start + step) % kStreamSlotCount;
        if (GetStreamState(GuestPtr<StreamSlot>(GetStreamSlot(table, i))) == kStreamClosed) {
            EnterLock(LockOf(table));
            table->streamCursor = i;
            LeaveLock(LockOf(table));
            return i;
        }
    }
    return kStreamSlotCount;
}
GUEST_ROUTINE(AcquireStreamSlot);

GuestAddress GetStreamSlot(GuestPtr<SoundBankTable> table, uint32_t index) {
    if (index >= kStreamSlotCount) return 0;
    return table.Address() + offsetof(SoundBankTable, streams) + index * sizeof(StreamSlot);
}
GUEST_ROUTINE(GetStreamSlot);

// The two ring words are ring indexes (0..3), each advanced by one thread
// alone (pushes on the game's thread, pops on the engine thread).
// Departure: unlike the console, the names waiting are counted in the byte after them (padding on
// the console), so a full ring is told from an empty one: a fifth name while
// four wait is refused with 0 (the console overwrote the oldest, and the
// wrong music played).
GuestAddress PushStreamName(GuestPtr<SoundBankTable> table, GuestAddress name) {
    if (Pending(table).load(std::memory_order_acquire) >= kStreamNameCount) return 0;
    uint8_t write = table->nameWrite;
    GuestPtr<GuestString> string = NameOf(table, write % kStreamNameCount);
    AssignString(string, name, static_cast<uint32_t>(GuestStrLen(name, kMaxNameLength)));
    table->nameWrite = static_cast<uint8_t>((write + 1) % kStreamNameCount);
    Pending(table).fetch_add(1, std::memory_order_release);
    return string.Address();
}
GUEST_ROUTINE(PushStreamName);

GuestAddress PopStreamName(GuestPtr<SoundBankTable> table) {
    uint8_t pending = Pending(table).load(std::memory_order_acquire);
    uint8_t read = table->nameRead;
    GuestAddress text = NameOf(table, read % kStreamNameCount)->text;
    table->nameRead = static_cast<uint8_t>((read + 1) % kStreamNameCount);
    // The string may be assigned again once the count says it was taken. A
    // pop without a push (no request posts one) leaves the count at 0.
    while (pending != 0 &&
           !Pending(table).compare_exchange_weak(pending, static_cast<uint8_t>(pending - 1), std::memory_order_release,
                                                 std::memory_order_relaxed)) {}
    return text;
}
GUEST_ROUTINE(PopStreamName);

uint32_t ResetSoundBankTable(GuestPtr<SoundBankTable> table) {
    EnterLock(LockOf(table));
    for (uint32_t i = 0; i < kBankSlotCount; ++i) FreeBankSlot(SlotOf(table, i));
    for (uint32_t i = 0; i < kStreamSlotCount; ++i) ReleaseStreamSlot(GuestPtr<StreamSlot>(GetStreamSlot(table, i)));
    table->streamCursor = 0;
    LeaveLock(LockOf(table));
    return 1;
}
GUEST_ROUTINE(ResetSoundBankTable);

void DestroySoundBankTable(GuestPtr<SoundBankTable> table) {
    ResetSoundBankTable(table);
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(table)));
    for (uint32_t i = kStreamNameCount; i-- > 0;) DestroyString(NameOf(table, i));
    for (uint32_t i = kStreamSlotCount; i-- > 0;) DestroyStreamSlot(GuestPtr<StreamSlot>(GetStreamSlot(table, i)));
    for (uint32_t i = kBankSlotCount; i-- > 0;) FreeBankSlot(SlotOf(table, i));
}
GUEST_ROUTINE(DestroySoundBankTable);

}  // namespace game::platform
