// The seal of a session's datagrams on plain UDP. Each datagram carries a
// version byte, the sending side (0 or 1), a 64-bit sequence and a 16-byte
// MAC over all of that and the payload, keyed by the sending side's subkey
// of the 32-byte session key. Opening drops what fails the MAC, what was
// already received or is older than the 64-wide window, and what comes back
// to the side that sent it. Keys are wiped on close and never logged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuk::net {

inline constexpr size_t kSessionKeyBytes = 32;
inline constexpr uint8_t kSealVersion = 1;
inline constexpr size_t kSealHeadBytes = 1 + 1 + 8;  // version, side, sequence
inline constexpr size_t kSealMacBytes = 16;
inline constexpr size_t kSealOverhead = kSealHeadBytes + kSealMacBytes;
inline constexpr uint64_t kReplayWindow = 64;

enum class SealVerdict {
    kOpened,
    kMalformed,  // too short, another version, a side that is neither 0 nor 1
    kForged,     // the MAC does not match
    kReplayed,   // that sequence was already received
    kTooOld,     // older than the window
    kReflected,  // sent by this very side
    kClosed,     // the seal holds no key
};

struct SealCounters {
    uint64_t sealed = 0;
    uint64_t opened = 0;
    uint64_t malformed = 0;
    uint64_t forged = 0;
    uint64_t replayed = 0;
    uint64_t tooOld = 0;
    uint64_t reflected = 0;
    uint64_t Dropped() const { return malformed + forged + replayed + tooOld + reflected; }
};

// Fills `key` with a fresh random session key; false when the host's
// random source could not start.
bool DrawSessionKey(uint8_t key[kSessionKeyBytes]);

// Derives the key of one channel (a port of the session) from the session's
// key, so each channel's datagrams are sealed apart; false when the crypto
// library could not start.
bool DeriveChannelKey(const uint8_t key[kSessionKeyBytes], uint32_t channel, uint8_t out[kSessionKeyBytes]);

class SessionSeal {
public:
    SessionSeal() = default;
    ~SessionSeal() { Close(); }
    SessionSeal(const SessionSeal&) = delete;
    SessionSeal& operator=(const SessionSeal&) = delete;

    // Keys the seal for `side` (0 or 1) of the session; false for another
    // side or when the crypto library could not start.
    bool Open(const uint8_t key[kSessionKeyBytes], uint8_t side);
    // Wipes the keys and forgets the window.
    void Close();
    bool IsOpen() const { return open_; }

    // Writes the sealed datagram of `payload` to `out` (room for length +
    // kSealOverhead); its length, or 0 when closed or out is too small.
    size_t Seal(const uint8_t* payload, size_t length, uint8_t* out, size_t capacity);
    // Checks a received datagram; when opened, the payload is the part of
    // `datagram` at *payload with *payloadLength bytes.
    SealVerdict Unseal(const uint8_t* datagram, size_t length, const uint8_t** payload, size_t* payloadLength);

    const SealCounters& counters() const { return counters_; }

private:
    bool open_ = false;
    uint8_t side_ = 0;
    uint8_t subkeys_[2][kSessionKeyBytes] = {};
    uint64_t nextSequence_ = 1;
    uint64_t highest_ = 0;  // highest sequence opened from the other side
    uint64_t window_ = 0;   // bit i: highest - i was opened
    SealCounters counters_;
};

}  // namespace zuk::net
