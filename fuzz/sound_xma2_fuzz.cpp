// libFuzzer options: -max_len=65536
// short run: 30 s (XMA2 data decoded and mixed an input)
// replay inputs: 200
// XMA2 sound data through the audio library: the first 52 bytes are the
// format (its tag forced to XMA2), the rest the packets of one buffer with a
// play and loop region from the format. Damaged data gives silence or a
// refusal, never a crash, and every sample mixed is finite.
#include <cmath>
#include <cstring>

#include "fuzz/guest_world.h"
#include "guest/kit.h"
#include "standins/audio/control.h"

namespace {

constexpr guest::GuestAddress kInput = 0x20000000;
constexpr guest::GuestAddress kRecords = 0x1FFF0000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace guest;
    using namespace xaudio;
    static fuzz::GuestWorld world;
    static GuestAddress engine = [] {
        fuzz::SilenceLogCategory("sound");
        SetLiveOutput(false);
        GuestAddress out = kRecords;
        if (XAudio2Create(out, 0, 0x30) != kOk) __builtin_trap();
        GuestAddress e = Load32(out);
        if (CallVirtual<uint32_t>(e, slot::kCreateMasteringVoice, out, 0u, 0u, 0u, 0u, 0u) != kOk) __builtin_trap();
        return e;
    }();
    if (size < sizeof(XMA2WAVEFORMATEX) || size > 0x10000) return 0;
    std::memcpy(HostPtr(kInput), data, size);
    GuestPtr<XMA2WAVEFORMATEX> format(kInput);
    format->wFormatTag = kFormatXma2;
    GuestAddress out = kRecords;
    if (CallVirtual<uint32_t>(engine, slot::kCreateSourceVoice, out, format.Address(), 0u, 2.0f, 0u, 0u, 0u) != kOk)
        return 0;
    GuestAddress voice = Load32(out);
    GuestPtr<XAUDIO2_BUFFER> buffer(kRecords + 64);
    std::memset(buffer.Get(), 0, sizeof(XAUDIO2_BUFFER));
    buffer->pAudioData = kInput + sizeof(XMA2WAVEFORMATEX);
    buffer->AudioBytes = static_cast<uint32_t>(size - sizeof(XMA2WAVEFORMATEX));
    buffer->PlayBegin = format->PlayBegin.get();
    buffer->PlayLength = format->PlayLength.get();
    buffer->LoopBegin = format->LoopBegin.get();
    buffer->LoopLength = format->LoopLength.get();
    buffer->LoopCount = format->LoopCount;
    buffer->Flags = kEndOfStream;
    CallVirtual<uint32_t>(voice, slot::kSubmitSourceBuffer, buffer.Address(), 0u);
    CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
    static float mix[2 * 2048];
    if (!RenderEngine(engine, mix, 2048)) __builtin_trap();
    for (float v : mix)
        if (!std::isfinite(v)) __builtin_trap();
    CallVirtual<void>(voice, slot::kDestroyVoice);
    return 0;
}
