// XMA2 decoding for the audio stand-in, over the system's libavcodec when the
// build found it. Data comes in 2048-byte packets; the samples come out as
// interleaved floats. Damaged packets are skipped (they decode to nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xaudio {

struct XMA2WAVEFORMATEX;

class Xma2Decoder {
public:
    // Null when the format is not decodable here (no decoder in this build,
    // no channels, more than 8 channels, a rate of 0).
    static std::unique_ptr<Xma2Decoder> Create(const XMA2WAVEFORMATEX& format);
    virtual ~Xma2Decoder() = default;
    // Decodes one buffer from scratch into `out` (replaced): channels() floats per sample.
    virtual void Decode(const uint8_t* data, uint32_t bytes, std::vector<float>* out) = 0;
    virtual uint32_t channels() const = 0;
};

inline constexpr uint32_t kXmaPacketBytes = 2048;

}  // namespace xaudio
