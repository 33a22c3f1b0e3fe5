// The fixture game's music streams read through the stream slot as the voice
// update reads them: the theme loops for ever over its samples, the jingle
// plays once to its end.
#include <array>
#include <string>
#include <vector>

#include "game/platform/sound/stream_slot.h"
#include "sound_fixture.h"
#include "tools/fixture_game/music_files.h"

using namespace guest;
using namespace game::platform;

namespace {

class FixtureMusicTest : public SoundTest {
protected:
    FixtureMusicTest() {
        stream_ = GuestPtr<StreamSlot>(Alloc(sizeof(StreamSlot)));
        ConstructStreamSlot(stream_);
    }
    ~FixtureMusicTest() override { DestroyStreamSlot(stream_); }

    // Each chunk's (bytes, flags, play length) until `count` came or the stream ended.
    std::vector<std::array<uint32_t, 3>> Chunks(const std::string& name, const fixture::Bytes& file, bool repeat,
                                                uint32_t count) {
        std::vector<std::array<uint32_t, 3>> chunks;
        ReleaseStreamSlot(stream_);
        if (!OpenStreamSlot(stream_, WriteGameFile(name, file), repeat ? 1 : 0, 1)) return chunks;
        if (GetStreamState(stream_) != kStreamHeaderRead) return chunks;
        for (int step = 0; step < 1000 && chunks.size() < count; ++step) {
            ServiceStreamRead(stream_);
            const uint32_t state = GetStreamState(stream_);
            if (state == kStreamFirstChunkReady || state == kStreamNextChunkReady) {
                GuestPtr<xaudio::XAUDIO2_BUFFER> r(GetStreamChunkBuffer(stream_));
                chunks.push_back({r->AudioBytes, r->Flags, r->PlayLength});
                AdvanceStreamChunk(stream_);
                SetStreamState(stream_, kStreamReadingNext);
                stream_->readPhase = 1;
            } else if (state == kStreamEnded || state == kStreamBadFile || state == kStreamClosed) {
                break;
            }
        }
        return chunks;
    }

    GuestPtr<StreamSlot> stream_;
};

TEST_F(FixtureMusicTest, TheThemeLoopsForEverAndTheJingleEnds) {
    const uint32_t themeSamples = static_cast<uint32_t>(1.5f * fixture::kFightSoundRate);
    const auto theme = Chunks("Theme.str", fixture::MusicTheme(), true, 4);
    ASSERT_EQ(theme.size(), 4u);
    for (const auto& c : theme) {
        EXPECT_EQ(c[1] & xaudio::kEndOfStream, 0u);
        EXPECT_EQ(c[2], themeSamples);  // each chunk plays the loop, from its start to its end
    }
    const auto jingle = Chunks("Jingle.str", fixture::MusicJingle(), false, 4);
    ASSERT_EQ(jingle.size(), 1u);
    EXPECT_EQ(jingle[0][0], 2u * static_cast<uint32_t>(0.5f * fixture::kFightSoundRate));
    EXPECT_NE(jingle[0][1] & xaudio::kEndOfStream, 0u);
}

}  // namespace
