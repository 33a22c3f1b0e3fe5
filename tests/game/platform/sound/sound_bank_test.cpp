// Bank wave records and the sound bank table.
#include <string>

#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/bank_table.h"
#include "sound_fixture.h"

using namespace guest;
using namespace game::platform;
using sound_files::Bank;
using sound_files::BankSound;
using sound_files::Bytes;
using sound_files::WaveFormat;
using sound_files::Xma2Format;
using xaudio::XAUDIO2_BUFFER;

class SoundBankTest : public SoundTest {
protected:
    SoundBankTest() {
        table_ = GuestPtr<SoundBankTable>(Alloc(sizeof(SoundBankTable)));
        ConstructSoundBankTable(table_);
        InitSoundBankTable(table_);
    }
    ~SoundBankTest() override {
        DestroySoundBankTable(table_);
        DestroyAudioDevice();
    }
    void OpenDevice(uint16_t channels) {
        xaudio::SetDevices({{u"Out", channels, channels == 1 ? 0x4u : 0x3u}});
        CreateAudioDevice();
        ASSERT_EQ(OpenAudioDevice(GuestPtr<AudioDevice>(GetAudioDevice())), 1u);
    }
    // Registers the bank in the slot; the test's own reference stays.
    uint32_t Register(const Bytes& bank, uint32_t slot = 0) {
        GuestPtr<game::platform::SharedBuffer> data = Shared(bank, 2);
        GuestPtr<game::platform::SharedBufferStorage> storage = data->storage;
        uint32_t result = RegisterBankData(table_, slot, data);
        EXPECT_EQ(storage->refCount, 1) << "every reference made is dropped again";
        EXPECT_EQ(data->storage, nullptr);
        return result;
    }
    GuestPtr<XAUDIO2_BUFFER> Buffer(uint32_t slot, uint32_t sound) {
        return GuestPtr<XAUDIO2_BUFFER>(GetWaveBuffer(GuestPtr<WaveData>(GetBankSound(table_, slot, sound))));
    }

    GuestPtr<SoundBankTable> table_;
};

TEST_F(SoundBankTest, BankEdgeCases) {
    Bytes pcm16 = WaveFormat(0x0001, 1, 48000, 16, 16);
    Bytes samples(1024, 1);
    auto withSize = [](Bytes f, int64_t size) { return BankSound{std::move(f), Bytes(512, 2), size}; };
    struct Case {
        const char* name;
        uint16_t outputChannels;  // 0: no audio device
        std::vector<BankSound> sounds;
        uint32_t result;
        // Expected buffer record of sound 0 when accepted.
        uint32_t playBegin = 0, playLength = 0, loopBegin = 0, loopLength = 0, loopCount = 0;
        int64_t channelMask = 0;  // of the XMA2 copy; -1: not checked
    } cases[] = {
        {"PCM format of 16 bytes", 0, {{pcm16, samples}}, 1, 0, 0, 0, 0, 0, -1},
        {"PCM format of 15 bytes", 0, {withSize(pcm16, 15)}, 0},
        {"format below 14 bytes", 0, {withSize(pcm16, 13)}, 0},
        {"extensible of 39 bytes", 0, {withSize(WaveFormat(0xFFFE, 2, 48000, 16, 40), 39)}, 0},
        {"extensible of 40 bytes", 0, {{WaveFormat(0xFFFE, 2, 48000, 16, 40), samples}}, 1, 0, 0, 0, 0, 0, -1},
        {"unknown tag", 0, {{WaveFormat(0x0055, 2, 48000, 16, 16), samples}}, 0},
        {"XMA2 of 51 bytes", 0, {withSize(Xma2Format(2, 0, 4096, 128, 1024, 3), 51)}, 0},
        {"XMA2 of 52 bytes", 0, {{Xma2Format(2, 0, 4096, 128, 1024, 3), samples}}, 1, 0, 4096, 128, 1024, 3, 0x3},
        {"LoopCount 0 loops for ever",
         0,
         {{Xma2Format(2, 0, 4096, 128, 1024, 0), samples}},
         1,
         0,
         4096,
         128,
         1024,
         255,
         0x3},
        {"PlayLength 1000 becomes 896",
         0,
         {{Xma2Format(2, 0, 1000, 128, 256, 1), samples}},
         1,
         0,
         896,
         128,
         256,
         1,
         0x3},
        {"LoopBegin 0 gives no loop", 0, {{Xma2Format(2, 0, 4096, 0, 1024, 2), samples}}, 1, 0, 0, 0, 0, 0, 0x3},
        {"loop trimmed to the play end",
         0,
         {{Xma2Format(2, 0, 1024, 512, 1024, 1), samples}},
         1,
         0,
         1024,
         512,
         512,
         1,
         0x3},
        {"loop before the play region",
         0,
         {{Xma2Format(2, 4096, 1024, 128, 256, 1), samples}},
         1,
         4096,
         1024,
         4096,
         1024,
         1,
         0x3},
        {"mono XMA2 on stereo", 2, {{Xma2Format(1, 0, 4096, 128, 1024, 1, 0x4), samples}}, 1, 0, 4096, 128, 1024, 1, 0},
        {"mono XMA2 on mono", 1, {{Xma2Format(1, 0, 4096, 128, 1024, 1, 0x4), samples}}, 1, 0, 4096, 128, 1024, 1, 0x4},
        {"second sound refused", 0, {{pcm16, samples}, withSize(pcm16, 15)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.outputChannels) OpenDevice(c.outputChannels);
        uint32_t result = Register(Bank(c.sounds));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(IsBankLoaded(table_, 0), c.result);
        EXPECT_EQ(GetBankSlotSoundCount(table_, 0), c.result ? c.sounds.size() : 0u);
        if (c.result) {
            GuestPtr<WaveData> wave(GetBankSound(table_, 0, 0));
            GuestPtr<XAUDIO2_BUFFER> b = Buffer(0, 0);
            ASSERT_TRUE(b);
            EXPECT_EQ(b->Flags, xaudio::kEndOfStream);
            EXPECT_EQ(b->AudioBytes, c.sounds[0].data.size());
            EXPECT_EQ(b->pAudioData, wave->dataAddress.get());
            EXPECT_EQ(b->PlayBegin, c.playBegin);
            EXPECT_EQ(b->PlayLength, c.playLength);
            EXPECT_EQ(b->LoopBegin, c.loopBegin);
            EXPECT_EQ(b->LoopLength, c.loopLength);
            EXPECT_EQ(b->LoopCount, c.loopCount);
            if (c.channelMask >= 0) {
                EXPECT_EQ(GetWaveFormat(wave), wave.Address() + offsetof(WaveData, xma2Format));
                EXPECT_EQ(wave->xma2Format.ChannelMask, static_cast<uint32_t>(c.channelMask));
            } else {
                EXPECT_EQ(GetWaveFormat(wave), wave.Address() + offsetof(WaveData, format));
            }
            EXPECT_EQ(UnregisterBankData(table_, 0), 1u);
        }
        EXPECT_EQ(UnregisterBankData(table_, 0), 0u);
        DestroyAudioDevice();
        xaudio::ResetDevices();
    }
}

TEST_F(SoundBankTest, MalformedBanksAreRefusedWhole) {
    Bytes good = Bank({{WaveFormat(0x0001, 1, 48000, 16, 16), Bytes(64, 1)}});
    auto patched = [&](size_t at, uint32_t value) {
        Bytes b = good;
        sound_files::Put32(b, at, value);
        return b;
    };
    Bytes notPasd = good;
    notPasd[3] = 'X';
    struct Case {
        const char* name;
        Bytes bank;
    } cases[] = {
        {"PASX letters", notPasd},
        {"header cut short", Bytes(good.begin(), good.begin() + 20)},
        {"count past the entries", patched(8, 2)},
        {"count of 2^31", patched(8, 0x80000000u)},
        {"format offset outside", patched(32, 0x10000)},
        {"format size outside", patched(48, 0xFFFFFFF0u)},
        {"data offset outside", patched(36, static_cast<uint32_t>(good.size()))},
        {"data size outside", patched(52, 65)},
    };
    EXPECT_EQ(Register(good), 1u);
    EXPECT_EQ(UnregisterBankData(table_, 0), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Register(c.bank, 3), 0u);
        EXPECT_EQ(IsBankLoaded(table_, 3), 0u);
        EXPECT_EQ(table_->bankSlots[3].waves, nullptr);
    }
}

TEST_F(SoundBankTest, SlotsAndSoundIndexesAreBounded) {
    Bytes pcm = WaveFormat(0x0001, 1, 48000, 16, 16);
    std::vector<BankSound> many;
    for (uint32_t i = 0; i < 257; ++i) many.push_back({pcm, Bytes(4 + 2 * i, 1)});
    EXPECT_EQ(Register(Bank(many), 31), 1u);
    EXPECT_EQ(Register(Bank(many), 31), 0u);  // already loaded
    EXPECT_EQ(Register(Bank(many), 32), 0u);
    EXPECT_EQ(IsBankLoaded(table_, 32), 0u);
    EXPECT_EQ(GetBankSlotSoundCount(table_, 32), 0u);
    EXPECT_EQ(GetBankSlotSoundCount(table_, 31), 257u);
    // Sound 256 is its own sound, not sound 0.
    EXPECT_NE(GetBankSound(table_, 31, 256), GetBankSound(table_, 31, 0));
    EXPECT_EQ(Buffer(31, 256)->AudioBytes, 4u + 2 * 256);
    EXPECT_EQ(GetBankSound(table_, 31, 257), 0u);
    EXPECT_EQ(Register(Bank({}), 5), 1u);  // no sounds: accepted, not loaded
    EXPECT_EQ(IsBankLoaded(table_, 5), 0u);
    EXPECT_EQ(Register(Bank(many), 5), 1u);  // and the slot takes a bank afterwards
}

TEST_F(SoundBankTest, TheNameRingHoldsFourNamesAndRefusesAFifth) {
    const char* names[] = {"One.bin", "Two.bin", "Three.bin", "A rather long stream name.bin"};
    for (const char* name : names) EXPECT_NE(PushStreamName(table_, PlaceString(name)), 0u);
    EXPECT_EQ(PushStreamName(table_, PlaceString("Five.bin")), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(PopStreamName(table_))), "One.bin");
    EXPECT_NE(PushStreamName(table_, PlaceString("Five.bin")), 0u);
    for (const char* expected : {"Two.bin", "Three.bin", "A rather long stream name.bin", "Five.bin"})
        EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(PopStreamName(table_))), expected);
}

// The ring words are ring indexes 0..3: after five pushes and five pops both read 1, and the refusal of a fifth
// waiting name still holds across the wrap.
TEST_F(SoundBankTest, TheNameRingWordsAreRingIndexes) {
    for (uint32_t i = 0; i < 5; ++i) {
        GuestAddress name = PlaceString("Track" + std::to_string(i) + ".bin");
        EXPECT_EQ(PushStreamName(table_, name), table_.Address() + offsetof(SoundBankTable, streamNames) +
                                                    sizeof(GuestString) * (i % kStreamNameCount));
        EXPECT_EQ(table_->nameWrite, (i + 1) % kStreamNameCount);
        EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(PopStreamName(table_))),
                     ("Track" + std::to_string(i) + ".bin").c_str());
        EXPECT_EQ(table_->nameRead, (i + 1) % kStreamNameCount);
    }
    EXPECT_EQ(table_->nameWrite, 1u);
    EXPECT_EQ(table_->nameRead, 1u);
    for (uint32_t i = 0; i < kStreamNameCount; ++i) EXPECT_NE(PushStreamName(table_, PlaceString("Wait.bin")), 0u);
    EXPECT_EQ(table_->nameWrite, 1u) << "four pushes later the write index is back";
    EXPECT_EQ(PushStreamName(table_, PlaceString("Five.bin")), 0u) << "four names wait: a fifth is refused";
    EXPECT_EQ(table_->nameWrite, 1u);
}

TEST_F(SoundBankTest, AFreeStreamSlotIsFoundFromTheCursor) {
    EXPECT_EQ(AcquireStreamSlot(table_), 0u);
    EXPECT_EQ(AcquireStreamSlot(table_), 0u);  // not opened in between: the same
    for (uint32_t i = 0; i < 5; ++i) SetStreamState(GuestPtr<StreamSlot>(GetStreamSlot(table_, i)), kStreamPlaying);
    EXPECT_EQ(AcquireStreamSlot(table_), 5u);
    for (uint32_t i = 5; i < kStreamSlotCount; ++i)
        SetStreamState(GuestPtr<StreamSlot>(GetStreamSlot(table_, i)), kStreamPlaying);
    EXPECT_EQ(AcquireStreamSlot(table_), kStreamSlotCount);
    SetStreamState(GuestPtr<StreamSlot>(GetStreamSlot(table_, 2)), kStreamClosed);
    EXPECT_EQ(AcquireStreamSlot(table_), 2u);
    EXPECT_EQ(GetStreamSlot(table_, 16), 0u);
}
