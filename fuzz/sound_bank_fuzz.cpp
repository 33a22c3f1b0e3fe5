// libFuzzer options: -max_len=65536
// A sound bank registered in a bank slot: whatever the counts, offsets and
// sizes say, a bank whose entries, formats or samples leave its bytes is
// refused whole, and every accepted sound's buffer lies inside the bank.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/platform/memory.h"
#include "game/platform/sound/bank_table.h"
#include "game/platform/sound/shared_buffer.h"
#include "guest/kit.h"

namespace fuzz_sound_bank {

// The shared storage's two operations: nothing to free here.
void ReleaseBankData(guest::GuestAddress storage) {}
GUEST_ROUTINE(ReleaseBankData);
guest::GuestAddress DestroyBankStorage(guest::GuestAddress storage, uint32_t flags) { return storage; }
GUEST_ROUTINE(DestroyBankStorage);

}  // namespace fuzz_sound_bank

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr guest::GuestAddress kRecords = 0x1FFF0000;  // storage class, storage, reference
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::platform;
    using namespace guest;
    static fuzz::GuestWorld world;
    static GuestPtr<SoundBankTable> table = [] {
        GuestPtr<SoundBankTable> t(OperatorNew(sizeof(SoundBankTable)));
        ConstructSoundBankTable(t);
        return t;
    }();
    if (size > 0x10000) return 0;
    uint32_t bytes = static_cast<uint32_t>(size);
    std::memcpy(HostPtr(kFile), data, bytes);
    std::memset(HostPtr(kFile + bytes), kGuardByte, kGuard);
    GuestAddress storageClass = kRecords;
    Store32(storageClass, GUEST_ADDRESS_OF(fuzz_sound_bank::ReleaseBankData));
    Store32(storageClass + 4, GUEST_ADDRESS_OF(fuzz_sound_bank::DestroyBankStorage));
    GuestPtr<game::platform::SharedBufferStorage> storage(kRecords + 16);
    storage->classWord = storageClass;
    storage->elementSize = 1;
    storage->refCount = 2;
    storage->elementCount = bytes;
    GuestPtr<game::platform::SharedBuffer> ref(kRecords + 32);
    ref->begin = kFile;
    ref->data = kFile;
    ref->end = kFile + bytes;
    ref->storage = storage;
    uint32_t result = RegisterBankData(table, 7, ref);
    if (storage->refCount != 1) __builtin_trap();
    if (result) {
        uint32_t count = GetBankSlotSoundCount(table, 7);
        for (uint32_t j = 0; j < count; ++j) {
            GuestPtr<WaveData> wave(GetBankSound(table, 7, j));
            GuestPtr<xaudio::XAUDIO2_BUFFER> buffer(GetWaveBuffer(wave));
            if (!wave || !buffer || GetWaveFormat(wave) == 0) __builtin_trap();
            uint64_t end = uint64_t{buffer->pAudioData} + buffer->AudioBytes;
            if (buffer->pAudioData < kFile || end > kFile + bytes) __builtin_trap();
            // A loop lies inside the play region.
            uint64_t playEnd = buffer->PlayBegin + uint64_t{buffer->PlayLength};
            if (buffer->LoopCount != 0 && buffer->PlayLength != 0 &&
                (buffer->LoopBegin < buffer->PlayBegin || buffer->LoopBegin + uint64_t{buffer->LoopLength} > playEnd))
                __builtin_trap();
        }
        UnregisterBankData(table, 7);
    } else if (IsBankLoaded(table, 7) || table->bankSlots[7].waves) {
        __builtin_trap();  // a refused bank keeps nothing
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(kFile + bytes + i) != kGuardByte) __builtin_trap();
    std::memset(HostPtr(kFile), 0, bytes + kGuard);
    return 0;
}
