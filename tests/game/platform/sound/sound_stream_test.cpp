// Stream slots and stream reading over a file stand-in whose reads take time.
#include "game/platform/sound/stream_slot.h"
#include "sound_fixture.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game::platform;
using sound_files::Bytes;
using sound_files::PcmLoop;
using sound_files::StreamLayout;
using sound_files::WaveFormat;
using xaudio::XAUDIO2_BUFFER;

namespace {

// One prepared chunk as the voice would be given it.
struct Chunk {
    uint32_t data, bytes, flags, playBegin, playLength;
};

}  // namespace

class SoundStreamTest : public SoundTest {
protected:
    SoundStreamTest() {
        xapi::SetOverlappedReadPolls(2);  // every read stays in flight for two polls
        stream_ = GuestPtr<StreamSlot>(Alloc(sizeof(StreamSlot)));
        ConstructStreamSlot(stream_);
    }
    ~SoundStreamTest() override { DestroyStreamSlot(stream_); }

    uint32_t Open(const Bytes& file, bool repeat = false) {
        return OpenStreamSlot(stream_, WriteGameFile("Stream.bin", file), repeat ? 1 : 0, 1);
    }
    // Runs the read machinery as the voice update does, taking each prepared chunk
    // and asking for the next, until `count` chunks came or the stream ended.
    std::vector<Chunk> Drive(uint32_t count) {
        std::vector<Chunk> chunks;
        for (int step = 0; step < 10000 && chunks.size() < count; ++step) {
            ServiceStreamRead(stream_);
            uint32_t state = GetStreamState(stream_);
            if (state == kStreamFirstChunkReady || state == kStreamNextChunkReady) {
                GuestPtr<XAUDIO2_BUFFER> r(GetStreamChunkBuffer(stream_));
                chunks.push_back({r->pAudioData, r->AudioBytes, r->Flags, r->PlayBegin, r->PlayLength});
                AdvanceStreamChunk(stream_);
                SetStreamState(stream_, kStreamReadingNext);
                stream_->readPhase = 1;
            } else if (state == kStreamEnded || state == kStreamBadFile || state == kStreamClosed) {
                break;
            }
        }
        return chunks;
    }
    // The first 16-bit sample of a prepared chunk's play region.
    uint16_t FirstSample(const Chunk& c) { return Load16(c.data + 2 * c.playBegin); }

    GuestPtr<StreamSlot> stream_;
};

TEST_F(SoundStreamTest, HeaderCases) {
    Bytes pcm = WaveFormat(0x0001, 2, 48000, 16, 16);
    StreamLayout good{pcm, PcmLoop(0, 0, 0), Bytes(8192, 1)};
    auto with = [&](auto change) {
        StreamLayout s = good;
        change(s);
        return sound_files::Stream(s);
    };
    Bytes badMagic = sound_files::Stream(good);
    badMagic[3] = 'D';
    struct Case {
        const char* name;
        Bytes file;
        uint32_t state;
        size_t logLines;
    } cases[] = {
        {"PCM with a 16-byte block", sound_files::Stream(good), kStreamHeaderRead, 0},
        {"PCM with a 15-byte block", with([](StreamLayout& s) { s.formatBlockSize = 15; }), kStreamBadFile, 1},
        {"extensible of 40", with([](StreamLayout& s) { s.format = WaveFormat(0xFFFE, 2, 48000, 16, 40); }),
         kStreamHeaderRead, 0},
        {"extensible of 39", with([](StreamLayout& s) {
             s.format = WaveFormat(0xFFFE, 2, 48000, 16, 40);
             s.formatBlockSize = 39;
         }),
         kStreamBadFile, 1},
        {"XMA2 of 52", with([](StreamLayout& s) { s.format = sound_files::Xma2Format(2, 0, 0, 0, 0, 0); }),
         kStreamHeaderRead, 0},
        {"wrong letters", badMagic, kStreamBadFile, 1},
        {"unknown tag 0x0055", with([](StreamLayout& s) { s.format = WaveFormat(0x0055, 2, 48000, 16, 16); }),
         kStreamBadFile, 1},
        {"no channels", with([](StreamLayout& s) { s.format = WaveFormat(0x0001, 0, 48000, 16, 16); }), kStreamBadFile,
         1},
        {"no bits", with([](StreamLayout& s) { s.format = WaveFormat(0x0001, 2, 48000, 0, 16); }), kStreamBadFile, 1},
        {"format block past the sector", with([](StreamLayout& s) { s.formatOffset = 2030; }), kStreamBadFile, 1},
        {"format offset far away", with([](StreamLayout& s) { s.formatOffset = 0xFFFFFFF0u; }), kStreamBadFile, 1},
        {"loop block past the sector", with([](StreamLayout& s) { s.loopOffset = 2040; }), kStreamBadFile, 1},
        {"data off a sector", with([](StreamLayout& s) { s.dataStart = 3000; }), kStreamBadFile, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guest::testing::LogCapture log("sound");
        EXPECT_EQ(Open(c.file), 1u);
        EXPECT_EQ(GetStreamState(stream_), c.state);
        EXPECT_EQ(log.CategoryLines().size(), c.logLines);
        if (c.state == kStreamHeaderRead) {
            EXPECT_EQ(stream_->readPhase, 1u);
            EXPECT_EQ(stream_->fileOffset, 2048u);
            EXPECT_EQ(stream_->readSize, kStreamChunkSize);
        }
        EXPECT_EQ(OpenStreamSlot(stream_, PlaceString("Stream.bin"), 0, 1), 0u);  // not closed
        ReleaseStreamSlot(stream_);
        EXPECT_EQ(ReleaseStreamSlot(stream_), 1u);
        EXPECT_EQ(stream_->chunkBuffer, 0u);
        EXPECT_EQ(stream_->buffers, nullptr);
    }
    EXPECT_EQ(OpenStreamSlot(stream_, PlaceString("Missing.bin"), 0, 1), 0u);
    EXPECT_EQ(OpenStreamSlot(stream_, 0, 0, 1), 0u);
}

TEST_F(SoundStreamTest, ReadsTakeTimeAndFillTheChunkRingInTurn) {
    Bytes data = sound_files::Ramp16(200000, 1);  // four chunks' worth, the last one short
    ASSERT_EQ(Open(sound_files::Stream({WaveFormat(0x0001, 1, 48000, 16, 16), PcmLoop(0, 0, 0), data})), 1u);
    EXPECT_EQ(GetStreamState(stream_), kStreamHeaderRead);
    ServiceStreamRead(stream_);
    EXPECT_EQ(stream_->readPhase, 2u);  // in flight
    EXPECT_EQ(GetStreamState(stream_), kStreamHeaderRead);
    std::vector<Chunk> chunks = Drive(10);
    ASSERT_EQ(chunks.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(chunks[i].data, stream_->chunkBuffer + (i % 3) * kStreamChunkSize) << i;
    EXPECT_EQ(chunks[0].bytes, kStreamChunkSize);
    EXPECT_EQ(chunks[3].bytes, 400000u - 3 * kStreamChunkSize);
    EXPECT_EQ(chunks[2].flags, 0u);
    EXPECT_EQ(chunks[3].flags, xaudio::kEndOfStream);
    EXPECT_EQ(Load16(chunks[1].data), 65536u & 0x7FFF);
    EXPECT_EQ(GetStreamState(stream_), kStreamEnded);  // the read past the end brought nothing
}

TEST_F(SoundStreamTest, PcmLoopsJumpToTheSectorBeforeTheLoopStart) {
    // The loop starts 100 samples past a sector boundary and ends inside the second chunk.
    const uint32_t loopStart = 1024 + 100, loopLength = 100000, loopEnd = loopStart + loopLength;
    struct Case {
        uint8_t loopCount;
        uint32_t chunks;
        uint32_t loopsDone;
    } cases[] = {{2, 12, 2}, {255, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loopCount);
        Bytes data = sound_files::Ramp16(200000, 1);
        ASSERT_EQ(Open(sound_files::Stream(
                      {WaveFormat(0x0001, 1, 48000, 16, 16), PcmLoop(loopStart, loopLength, c.loopCount), data})),
                  1u);
        std::vector<Chunk> chunks = Drive(c.chunks);
        // Chunk 1 ends at the loop end; the chunk after a jump starts at the loop start.
        ASSERT_GE(chunks.size(), 5u);
        EXPECT_EQ(chunks[1].playLength, loopEnd - 65536);
        EXPECT_EQ(chunks[2].playBegin, 100u);
        EXPECT_EQ(FirstSample(chunks[2]), loopStart);
        EXPECT_EQ(chunks[3].playLength, loopEnd - 66560);
        EXPECT_EQ(chunks[4].playBegin, 100u);
        EXPECT_EQ(stream_->loopsDone, c.loopsDone);
        uint32_t jumps = 0, ends = 0;
        for (const Chunk& k : chunks) {
            jumps += k.playLength != 0;
            ends += (k.flags & xaudio::kEndOfStream) != 0;
        }
        if (c.loopCount == 2) {
            EXPECT_EQ(jumps, 2u);  // the third arrival plays on to the end
            EXPECT_EQ(ends, 1u);
        } else {
            EXPECT_GE(jumps, 5u);
            EXPECT_EQ(ends, 0u);
        }
        ReleaseStreamSlot(stream_);
    }
}

TEST_F(SoundStreamTest, TheRepeatFlagStartsAgainAtTheData) {
    Bytes data = sound_files::Ramp16(70000, 1);  // a chunk and a little
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        ASSERT_EQ(Open(sound_files::Stream({WaveFormat(0x0001, 1, 48000, 16, 16), PcmLoop(0, 0, 0), data}), repeat),
                  1u);
        std::vector<Chunk> chunks = Drive(4);
        if (repeat) {
            ASSERT_EQ(chunks.size(), 4u);
            EXPECT_EQ(chunks[1].flags, 0u);
            EXPECT_EQ(Load16(chunks[2].data), 0u);  // from the start again
            EXPECT_EQ(chunks[2].bytes, kStreamChunkSize);
        } else {
            ASSERT_EQ(chunks.size(), 2u);
            EXPECT_EQ(chunks[1].flags, xaudio::kEndOfStream);
            EXPECT_EQ(chunks[1].bytes, 140000u - kStreamChunkSize);
        }
        ReleaseStreamSlot(stream_);
    }
}

TEST_F(SoundStreamTest, ConversionsFollowTheFormat) {
    struct Case {
        uint16_t channels, bits;
        uint32_t samples, bytes;
    } cases[] = {{2, 16, 10, 40}, {1, 8, 10, 10}, {2, 24, 10, 60}, {1, 32, 10, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        ASSERT_EQ(Open(sound_files::Stream(
                      {WaveFormat(0x0001, c.channels, 48000, c.bits, 16), PcmLoop(0, 0, 0), Bytes(4096, 0)})),
                  1u);
        EXPECT_EQ(StreamSamplesToBytes(stream_, c.samples), c.bytes);
        EXPECT_EQ(StreamBytesToSamples(stream_, c.bytes), c.samples);
        ReleaseStreamSlot(stream_);
    }
    EXPECT_EQ(StreamSamplesToBytes(stream_, 10), 0u);  // closed
    EXPECT_EQ(StreamBytesToSamples(stream_, 40), 0u);
}

TEST_F(SoundStreamTest, XmaLoopStepsJumpToTheSectorOfTheLoopBlock) {
    ASSERT_EQ(Open(sound_files::Stream(
                  {sound_files::Xma2Format(2, 0, 0, 1000, 4096, 2, 0x3, 2048), Bytes(32, 0), Bytes(4096, 0)})),
              1u);
    // A loop block: start block at data offset 5000 (sample 900), end block at 100000.
    stream_->xmaBlock.loopStartOffset = 5000;
    stream_->xmaBlock.loopStartSample = 900;
    stream_->xmaBlock.loopEndOffset = 100000;
    stream_->xmaBlock.loopEndSample = 3000;
    stream_->dataStart = 2048;
    std::memset(stream_->buffers.Get(), 0, 3 * sizeof(XAUDIO2_BUFFER));
    for (uint32_t pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        stream_->position = 131072;  // this chunk read up to here, holding the loop-end block
        uint32_t jumped = StepXmaStreamLoop(stream_, 131072);
        EXPECT_EQ(jumped, pass < 2 ? 1u : 0u);
        if (!jumped) break;
        EXPECT_EQ(stream_->fileOffset, (2048u + 5000u) & ~2047u);
        EXPECT_EQ(stream_->position, stream_->fileOffset - 2048u);
        EXPECT_EQ(stream_->buffers[stream_->chunkIndex].PlayLength, (1000u + 4096u - 3000u) & ~127u);
        EXPECT_EQ(stream_->loopPending, 1u);
        AdvanceStreamChunk(stream_);
    }
    EXPECT_EQ(stream_->loopsDone, 2u);
    // The chunk after the jump starts at the loop start.
    EXPECT_EQ(stream_->buffers[stream_->chunkIndex].PlayBegin, 1000u - 900u);
    EXPECT_EQ(stream_->loopPending, 0u);
    EXPECT_EQ(TestStreamFlags(stream_, 0), 0u);
    stream_->chunkIndex = 2;
    AdvanceStreamChunk(stream_);
    EXPECT_EQ(stream_->chunkIndex, 0u);
}
