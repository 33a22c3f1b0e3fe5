// Builders of the game's sound files for tests and fuzz seeds: banks (32-byte
// header with the letters PASD and the sound count at byte 8, then one 32-byte
// entry per sound: format offset, data offset, ..., format size at 16 and data
// size at 20) and music streams (32-byte header with the letters PASX, format
// and loop blocks in the first 2048-byte sector, sample data from dataStart).
// Every multi-byte value is big-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace sound_files {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v >> 16));
    Put16(b, at + 2, static_cast<uint16_t>(v));
}

// A wave format record of `size` bytes (16 for PCM, 40 extensible, 52 XMA2).
inline Bytes WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size) {
    Bytes f(size, 0);
    Put16(f, 0, tag);
    Put16(f, 2, channels);
    Put32(f, 4, rate);
    Put32(f, 8, rate * channels * bits / 8);
    Put16(f, 12, static_cast<uint16_t>(channels * bits / 8));
    Put16(f, 14, bits);
    if (size >= 18) Put16(f, 16, static_cast<uint16_t>(size - 18));
    if (tag == 0xFFFE && size >= 40) {
        Put16(f, 18, bits);
        Put32(f, 20, channels == 1 ? 0x4 : 0x3);
        Put32(f, 24, 1);
    }
    f.resize(size);
    return f;
}

inline Bytes Xma2Format(uint16_t channels, uint32_t playBegin, uint32_t playLength, uint32_t loopBegin,
                        uint32_t loopLength, uint8_t loopCount, uint32_t channelMask = 0x3,
                        uint32_t bytesPerBlock = 0x8000) {
    Bytes f = WaveFormat(0x0166, channels, 48000, 16, 52);
    Put16(f, 18, 1);
    Put32(f, 20, channelMask);
    Put32(f, 28, bytesPerBlock);
    Put32(f, 32, playBegin);
    Put32(f, 36, playLength);
    Put32(f, 40, loopBegin);
    Put32(f, 44, loopLength);
    f[48] = loopCount;
    f[49] = 4;
    Put16(f, 50, 1);
    return f;
}

struct BankSound {
    Bytes format;
    Bytes data;
    int64_t formatSize = -1;  // the entry's format size; -1: the format's length
};

inline Bytes Bank(const std::vector<BankSound>& sounds) {
    Bytes b(32 + 32 * sounds.size(), 0);
    std::memcpy(b.data(), "PASD", 4);
    Put32(b, 8, static_cast<uint32_t>(sounds.size()));
    for (size_t j = 0; j < sounds.size(); ++j) {
        const BankSound& s = sounds[j];
        size_t entry = 32 + 32 * j;
        uint32_t formatAt = static_cast<uint32_t>(b.size());
        b.insert(b.end(), s.format.begin(), s.format.end());
        while (b.size() % 4) b.push_back(0);
        uint32_t dataAt = static_cast<uint32_t>(b.size());
        b.insert(b.end(), s.data.begin(), s.data.end());
        while (b.size() % 4) b.push_back(0);
        Put32(b, entry, formatAt);
        Put32(b, entry + 4, dataAt);
        Put32(b, entry + 16,
              s.formatSize >= 0 ? static_cast<uint32_t>(s.formatSize) : static_cast<uint32_t>(s.format.size()));
        Put32(b, entry + 20, static_cast<uint32_t>(s.data.size()));
    }
    return b;
}

inline Bytes PcmLoop(uint32_t loopStart, uint32_t loopLength, uint8_t loopCount) {
    Bytes l(16, 0);
    Put32(l, 0, loopStart);
    Put32(l, 4, loopLength);
    l[12] = loopCount;
    return l;
}

struct StreamLayout {
    Bytes format;
    Bytes loop;
    Bytes data;
    int64_t formatBlockSize = -1;  // -1: the format's length
    uint32_t formatOffset = 64;
    uint32_t loopOffset = 128;
    uint32_t dataStart = 2048;
    int64_t dataSize = -1;  // -1: the data's length
};

inline Bytes Stream(const StreamLayout& s) {
    Bytes b(s.dataStart > 2048 ? s.dataStart : 2048, 0);
    std::memcpy(b.data(), "PASX", 4);
    Put32(b, 8,
          s.formatBlockSize >= 0 ? static_cast<uint32_t>(s.formatBlockSize) : static_cast<uint32_t>(s.format.size()));
    Put32(b, 12, s.dataSize >= 0 ? static_cast<uint32_t>(s.dataSize) : static_cast<uint32_t>(s.data.size()));
    Put32(b, 16, s.formatOffset);
    Put32(b, 20, s.loopOffset);
    Put32(b, 24, s.dataStart);
    for (size_t i = 0; i < s.format.size() && s.formatOffset + i < b.size(); ++i) b[s.formatOffset + i] = s.format[i];
    for (size_t i = 0; i < s.loop.size() && s.loopOffset + i < b.size(); ++i) b[s.loopOffset + i] = s.loop[i];
    b.resize(s.dataStart, 0);
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

// Big-endian 16-bit samples whose value is their index (modulo 2^15), per channel.
inline Bytes Ramp16(uint32_t samples, uint16_t channels) {
    Bytes d(static_cast<size_t>(samples) * channels * 2);
    for (uint32_t i = 0; i < samples; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            Put16(d, (static_cast<size_t>(i) * channels + c) * 2, static_cast<uint16_t>(i & 0x7FFF));
    return d;
}

}  // namespace sound_files
