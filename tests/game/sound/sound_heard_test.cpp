// What the front-end's requests sound like: the engine's own mix, rendered on demand (no fake below the engine).
#include "game/sound/sound_requests.h"
#include "game/sound/fighter_sounds.h"
#include "sound_front_fixture.h"

using namespace game::sound;
using namespace guest;

class SoundHeardTest : public SoundFrontTest {
protected:
    // Effect 0 of pool 0 is a 1 kHz tone of amplitude 0.5 on channel 3, voice channel 3; pool 1 bank 0 holds
    // a fighter sound on player 0's channel 1.
    SoundHeardTest() {
        uint32_t headerBytes = 0;
        GuestAddress header = Header({{127, 3, 3}}, &headerBytes);
        sound_files::Bytes tone = ToneBank(0.5f, 1.0f);
        GuestAddress wave = PlaceBytes(tone.data(), static_cast<uint32_t>(tone.size()));
        EXPECT_GE(RegisterSoundBank(Manager(), 0, 0, header, static_cast<int32_t>(headerBytes), wave,
                                    static_cast<int32_t>(tone.size())),
                  0);
        EXPECT_GE(
            RegisterSoundBank(Manager(), 1, 0, Header({{127, 1, 1}}), 48, wave, static_cast<int32_t>(tone.size())), 0);
        Drain();
    }
};

TEST_F(SoundHeardTest, AnEffectGivesItsToneAtItsLevelAndHalfWithItsChannelAtHalf) {
    ASSERT_EQ(PlaySoundEffect(0, 0.0f), 0);
    Drain();
    auto [peak, crossings] = Render(4800);
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_NEAR(crossings, 200u, 4u) << "1 kHz over 0.1 s";
    StopSoundChannel(3);
    Drain();
    SetChannelFloat(3, 0.5f);
    ASSERT_EQ(PlaySoundEffect(0, 0.0f), 0);
    Drain();
    EXPECT_NEAR(Render(4800).first, 0.25f, 0.01f);
}

TEST_F(SoundHeardTest, AFadeOfChannelThirtyRampsAPlayingClip) {
    // Channel 30 acts on everything of category 2: a voice on level channel 30 plays in it.
    uint32_t headerBytes = 0;
    GuestAddress header = Header({{127, 30, 30}}, &headerBytes);
    sound_files::Bytes tone = ToneBank(0.5f, 2.0f);
    GuestAddress wave = PlaceBytes(tone.data(), static_cast<uint32_t>(tone.size()));
    ASSERT_GE(RegisterSoundBank(Manager(), 0, 3, header, static_cast<int32_t>(headerBytes), wave,
                                static_cast<int32_t>(tone.size())),
              0);
    ASSERT_EQ(PlayCategory3Sound(0, 0), 0);
    Drain();
    EXPECT_NEAR(Render(960).first, 0.5f, 0.01f);
    StartChannelTask(30, 1.0f, 0.0f, 10, 0);
    float last = 1.0f;
    for (int frame = 0; frame < 11; ++frame) {
        Frame();
        Drain();
        float peak = Render(960).first;
        EXPECT_LE(peak, last + 0.01f) << frame;
        last = peak;
    }
    EXPECT_LT(last, 0.01f) << "faded out";
}

TEST_F(SoundHeardTest, StoppingAPlayersSoundsSilencesThem) {
    GuestPtr<VoiceRef> ref(Alloc(sizeof(VoiceRef)));
    PlayBankSound(Manager(), 1, 0, 0, 1.0f, ref);
    Drain();
    EXPECT_NEAR(Render(960).first, 0.5f, 0.01f);
    StopPlayerSounds(0, 0, 0);
    Drain();
    Step(0.02f);
    EXPECT_LT(Render(960).first, 0.01f);
}
