// Source voice records and the voice pool.
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/stream_slot.h"
#include "game/platform/sound/voice_pool.h"
#include "sound_fixture.h"
#include "standins/crt/heap.h"

using namespace guest;
using namespace game::platform;

class SoundVoiceTest : public SoundTest {
protected:
    SoundVoiceTest() {
        CreateAudioDevice();
        EXPECT_EQ(OpenAudioDevice(GuestPtr<AudioDevice>(GetAudioDevice())), 1u);
        pool_ = GuestPtr<VoicePool>(Alloc(sizeof(VoicePool)));
        ConstructVoicePool(pool_);
        EXPECT_EQ(InitVoicePool(pool_, 128, 16), 1u);
    }
    ~SoundVoiceTest() override {
        DestroyVoicePool(pool_);
        DestroyAudioDevice();
    }
    // Gives a record a real source voice and a state, as the start handlers do.
    GuestPtr<SourceVoiceRecord> Play(uint32_t kind, uint32_t recordIndex, int32_t slotIndex, int32_t bank) {
        GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(pool_, kind, recordIndex));
        GuestPtr<xaudio::WAVEFORMATEXTENSIBLE> f(Alloc(sizeof(xaudio::WAVEFORMATEXTENSIBLE)));
        f->wFormatTag = xaudio::kFormatPcm;
        f->nChannels = 1;
        f->nSamplesPerSec = 48000;
        f->wBitsPerSample = 16;
        GuestAddress out = Alloc(4);
        EXPECT_EQ(CallVirtual<uint32_t>(GetAudioEngine(), xaudio::slot::kCreateSourceVoice, out, f.Address(), 0u, 2.0f,
                                        0u, 0u, 0u),
                  0u);
        record->sourceVoice = Load32(out);
        record->state = 1;
        record->bankSlot = bank;
        if (slotIndex >= 0) {
            GuestPtr<VoiceSlot> slot(GetVoiceSlot(pool_, kind, static_cast<uint32_t>(slotIndex)));
            SetVoiceSlot(record, slot);
            SetVoiceSlotIndex(slot, static_cast<int32_t>(recordIndex));
        }
        return record;
    }

    GuestPtr<VoicePool> pool_;
};

TEST_F(SoundVoiceTest, SlotSearchesShareOneCursorAndWrap) {
    EXPECT_EQ(AllocVoiceSlot(pool_, kStreamVoiceKind), 0);
    EXPECT_EQ(AllocVoiceSlot(pool_, kStreamVoiceKind), 1);
    EXPECT_EQ(AllocVoiceSlot(pool_, kStreamVoiceKind), 2);
    EXPECT_EQ(AllocVoiceSlot(pool_, kStreamVoiceKind), 3);
    EXPECT_EQ(AllocVoiceSlot(pool_, kSoundVoiceKind), 4);  // the kinds share the cursor
    for (int32_t i = 5; i < 128; ++i) ASSERT_EQ(AllocVoiceSlot(pool_, kSoundVoiceKind), i);
    for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(AllocVoiceSlot(pool_, kSoundVoiceKind), i);  // wrapped
    EXPECT_EQ(AllocVoiceSlot(pool_, kSoundVoiceKind), -1);
    EXPECT_EQ(pool_->slotCursor, 4u);
    // The cursor lies past the stream slots: the search covers them from 0.
    pool_->slotCursor = 40;
    EXPECT_EQ(AllocVoiceSlot(pool_, kStreamVoiceKind), 4);
    for (int32_t i = 5; i < 16; ++i) ASSERT_EQ(AllocVoiceSlot(pool_, kStreamVoiceKind), i);
    EXPECT_EQ(AllocVoiceSlot(pool_, kStreamVoiceKind), -1);
    EXPECT_EQ(GetVoiceSlot(pool_, kStreamVoiceKind, 16), 0u);
    EXPECT_EQ(InitVoicePool(pool_, 4, 4), 0u);
    EXPECT_EQ(pool_->voiceCount[0], 128u);
}

TEST_F(SoundVoiceTest, RecordsAreFoundThroughTheirSlots) {
    EXPECT_EQ(AllocSourceVoiceRecord(pool_, kSoundVoiceKind), 0u);
    GuestPtr<SourceVoiceRecord> record = Play(kSoundVoiceKind, 0, 7, 3);
    EXPECT_EQ(AllocSourceVoiceRecord(pool_, kSoundVoiceKind), 1u);
    EXPECT_EQ(FindSourceVoiceRecord(pool_, kSoundVoiceKind, 7), record.Address());
    int32_t reserved = AllocVoiceSlot(pool_, kSoundVoiceKind);
    EXPECT_EQ(FindSourceVoiceRecord(pool_, kSoundVoiceKind, static_cast<uint32_t>(reserved)), 0u);  // -2
    EXPECT_EQ(FindSourceVoiceRecord(pool_, kSoundVoiceKind, 9), 0u);                                // -1
    EXPECT_EQ(FindSourceVoiceRecord(pool_, kSoundVoiceKind, 128), 0u);
    EXPECT_EQ(AreAllVoicesIdle(pool_), 0u);
    for (uint32_t i = 1; i < 16; ++i) Play(kStreamVoiceKind, i, -1, -1);
    pool_->recordCursor = 0;
    EXPECT_EQ(AllocSourceVoiceRecord(pool_, kStreamVoiceKind), 0u);
    Play(kStreamVoiceKind, 0, -1, -1);
    EXPECT_EQ(AllocSourceVoiceRecord(pool_, kStreamVoiceKind), 16u);
}

TEST_F(SoundVoiceTest, ReleasingAVoiceFreesItsSlotAndClosesItsStream) {
    GuestPtr<StreamSlot> stream(Alloc(sizeof(StreamSlot)));
    ConstructStreamSlot(stream);
    SetStreamState(stream, kStreamPlaying);
    GuestPtr<SourceVoiceRecord> record = Play(kStreamVoiceKind, 2, 5, -1);
    record->stream = stream;
    SetVoiceVolume(record, 0.5f);
    StopSourceVoice(record);
    EXPECT_EQ(GetStreamState(stream), kStreamEnding);
    EXPECT_EQ(GetVoiceState(record), 4u);
    uint32_t voices = xaudio::LiveVoiceCount();
    EXPECT_EQ(ReleaseSourceVoice(record), 1u);
    EXPECT_EQ(ReleaseSourceVoice(record), 0u);
    EXPECT_EQ(xaudio::LiveVoiceCount(), voices - 1);
    EXPECT_EQ(GetVoiceSlotIndex(GuestPtr<VoiceSlot>(GetVoiceSlot(pool_, kStreamVoiceKind, 5))), kVoiceSlotFree);
    EXPECT_EQ(GetStreamState(stream), kStreamClosed);
    EXPECT_EQ(record->sourceVoice, 0u);
    EXPECT_EQ(record->bankSlot, -1);
    EXPECT_EQ(record->listener, -1);
    EXPECT_EQ(record->volume, 0.0f);
    EXPECT_EQ(record->fadeLevel, 1.0f);
    EXPECT_EQ(record->outputVolume, 1.0f);
    EXPECT_EQ(IsVoiceInUse(record), 0u);
    DestroyStreamSlot(stream);
}

TEST_F(SoundVoiceTest, VolumesAndAccessorsKeepTheirRanges) {
    GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(pool_, kSoundVoiceKind, 0));
    for (auto [in, out] : {std::pair{-0.5f, 0.0f}, {1.5f, 1.0f}, {0.25f, 0.25f}}) {
        SetVoiceVolume(record, in);
        EXPECT_EQ(record->volume, out) << in;
    }
    record->bankSlot = 4;
    EXPECT_EQ(IsVoiceOfBank(record, 4), 0u);  // idle
    SetVoiceBankSlot(record, 9);
    EXPECT_EQ(record->bankSlot, 4);
    EXPECT_EQ(SetCategoryVolume(pool_, 4, 0.5f), 0u);
    EXPECT_EQ(GetCategoryVolume(pool_, 4), 1.0f);
    EXPECT_EQ(SetCategoryVolume(pool_, 0x103, 0.5f), 1u);  // the low 8 bits count
    EXPECT_EQ(GetCategoryVolume(pool_, 3), 0.5f);
    SetVoiceListener(record, -1);
    SetVoiceChannelCount(record, 2);
    SetVoiceCategory(record, 3);
    EXPECT_EQ(GetVoiceListener(record), -1);
    EXPECT_EQ(GetVoiceChannelCount(record), 2u);
    EXPECT_EQ(GetVoiceCategory(record), 3u);
    EXPECT_EQ(GetVoiceFadeBlock(record), record.Address() + 0x54);
}

TEST_F(SoundVoiceTest, ReleasingABanksVoicesLeavesTheOthersAndShutdownFreesEverything) {
    GuestPtr<SourceVoiceRecord> a = Play(kSoundVoiceKind, 0, 0, 3);
    GuestPtr<SourceVoiceRecord> b = Play(kSoundVoiceKind, 1, 1, 4);
    GuestPtr<SourceVoiceRecord> c = Play(kSoundVoiceKind, 2, 2, 3);
    ReleaseVoicesOfBank(pool_, 3);
    EXPECT_EQ(IsVoiceInUse(a), 0u);
    EXPECT_EQ(IsVoiceInUse(b), 1u);
    EXPECT_EQ(IsVoiceInUse(c), 0u);
    uint32_t blocks = crt::GetHeapStats().blocksInUse;
    EXPECT_EQ(ShutdownVoicePool(pool_), 1u);
    EXPECT_EQ(xaudio::LiveVoiceCount(), 1u);                 // the mastering voice
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks - 5);  // four arrays and the voice still playing
    EXPECT_EQ(pool_->records[0], nullptr);
    EXPECT_EQ(ShutdownVoicePool(pool_), 1u);
}
