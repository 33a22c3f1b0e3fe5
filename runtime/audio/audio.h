// Sound output: render clients (the console audio library's engines) mixed
// into one SDL device, float at 48 kHz stereo, opened when the first client
// registers and closed with the last. Light on purpose: the audio stand-in
// includes it; no SDL here.
#pragma once

#include <cstdint>
#include <memory>

namespace zuk::audio {

inline constexpr uint32_t kOutputRate = 48000;
inline constexpr uint32_t kOutputChannels = 2;

// Something that produces sound. Render is called on the device's thread
// (or, without a device, the output's own) with `frames` interleaved frames
// of `channels` floats to add into.
class RenderClient {
public:
    virtual ~RenderClient() = default;
    virtual void Render(float* out, uint32_t frames, uint32_t channels) = 0;
};

// The first registration opens the device. When SDL has no device (logged
// once in "sound"; a later registration tries again), a thread of the
// output's own ("sound output") renders the clients into nowhere, one block
// of 1024 frames per block time at kOutputRate, so that what they play is
// consumed and ends as on a device; it stops when a device opens or the last
// client goes.
void AddRenderClient(std::shared_ptr<RenderClient> client);
// After it returns, the client's Render is never called again.
void RemoveRenderClient(const RenderClient* client);
// Whether an SDL device is open now.
bool IsDeviceOpen();

}  // namespace zuk::audio
