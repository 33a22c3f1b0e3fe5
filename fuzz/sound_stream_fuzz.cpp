// libFuzzer options: -max_len=524288
// A music stream file opened in a stream slot and read chunk by chunk as the
// voice update reads it, through the header parse, the chunk preparation and
// both loop steps. Every prepared chunk lies inside the chunk ring; a read
// that never ends is a finding.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "fuzz/guest_world.h"
#include "game/platform/memory.h"
#include "game/platform/sound/stream_slot.h"
#include "guest/kit.h"
#include "runtime/vfs.h"
#include "standins/xapi/file.h"

namespace {

constexpr uint32_t kChunks = 12;      // prepared chunks followed per input
constexpr uint32_t kSteps = 400;      // read steps per input
constexpr uint32_t kStuckSteps = 64;  // a read in flight this long never ends

std::filesystem::path Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "sound_stream_fuzz_XXXXXX").string();
        std::filesystem::path made = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", made);
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::platform;
    using namespace guest;
    static fuzz::GuestWorld world;
    static GuestPtr<StreamSlot> stream = [] {
        fuzz::SilenceLogCategory("sound");
        xapi::SetOverlappedReadPolls(1);
        GuestPtr<StreamSlot> s(OperatorNew(sizeof(StreamSlot)));
        ConstructStreamSlot(s);
        return s;
    }();
    static GuestAddress name = [] {
        GuestAddress n = OperatorNew(16);
        std::memcpy(HostPtr(n), "Stream.bin", 11);
        return n;
    }();
    if (size > 0x80000) return 0;
    std::ofstream(Folder() / "Stream.bin", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!OpenStreamSlot(stream, name, size > 0 && (data[size - 1] & 1), 1)) __builtin_trap();
    uint32_t prepared = 0, inFlight = 0;
    for (uint32_t step = 0; step < kSteps && prepared < kChunks; ++step) {
        ServiceStreamRead(stream);
        inFlight = stream->readPhase == 2 ? inFlight + 1 : 0;
        if (inFlight > kStuckSteps) __builtin_trap();
        uint32_t state = GetStreamState(stream);
        if (state == kStreamFirstChunkReady || state == kStreamNextChunkReady) {
            GuestPtr<xaudio::XAUDIO2_BUFFER> record(GetStreamChunkBuffer(stream));
            uint64_t ring = stream->chunkBuffer, ringEnd = ring + uint64_t{stream->chunkCount} * stream->chunkSize;
            if (record->pAudioData < ring || record->pAudioData + uint64_t{record->AudioBytes} > ringEnd)
                __builtin_trap();
            (void)StreamBytesToSamples(stream, record->AudioBytes);
            (void)StreamSamplesToBytes(stream, record->PlayBegin);
            AdvanceStreamChunk(stream);
            SetStreamState(stream, kStreamReadingNext);
            stream->readPhase = 1;
            ++prepared;
        } else if (state == kStreamEnded || state == kStreamBadFile || state == kStreamClosed) {
            break;
        }
    }
    // Stopping ends the stream once its read is in.
    if (GetStreamState(stream) != kStreamClosed) {
        SetStreamState(stream, kStreamEnding);
        for (uint32_t step = 0; step < kStuckSteps && GetStreamState(stream) == kStreamEnding; ++step)
            ServiceStreamRead(stream);
        if (GetStreamState(stream) != kStreamEnded) __builtin_trap();
    }
    ReleaseStreamSlot(stream);
    return 0;
}
