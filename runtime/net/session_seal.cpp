#include "runtime/net/session_seal.h"

#include <sodium.h>

#include <cstring>

namespace zuk::net {

namespace {

constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES] = {'z', 'u', 'k', 's', 'e', 'a', 'l', '1'};

bool StartSodium() {
    static const bool started = sodium_init() >= 0;
    return started;
}

void Mac(const uint8_t key[kSessionKeyBytes], const uint8_t* data, size_t length, uint8_t out[kSealMacBytes]) {
    uint8_t full[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(full, data, length, key);
    std::memcpy(out, full, kSealMacBytes);
    sodium_memzero(full, sizeof(full));
}

}  // namespace

bool DrawSessionKey(uint8_t key[kSessionKeyBytes]) {
    if (!StartSodium()) return false;
    randombytes_buf(key, kSessionKeyBytes);
    return true;
}

bool DeriveChannelKey(const uint8_t key[kSessionKeyBytes], uint32_t channel, uint8_t out[kSessionKeyBytes]) {
    static constexpr char kChannelContext[crypto_kdf_CONTEXTBYTES] = {'z', 'u', 'k', 'c', 'h', 'a', 'n', '1'};
    if (!StartSodium()) return false;
    return crypto_kdf_derive_from_key(out, kSessionKeyBytes, uint64_t{channel} + 1, kChannelContext, key) == 0;
}

bool SessionSeal::Open(const uint8_t key[kSessionKeyBytes], uint8_t side) {
    Close();
    if (side > 1 || !StartSodium()) return false;
    for (uint8_t s = 0; s < 2; ++s)
        if (crypto_kdf_derive_from_key(subkeys_[s], kSessionKeyBytes, s + 1u, kKdfContext, key) != 0) {
            Close();
            return false;
        }
    side_ = side;
    open_ = true;
    return true;
}

void SessionSeal::Close() {
    sodium_memzero(subkeys_, sizeof(subkeys_));
    open_ = false;
    nextSequence_ = 1;
    highest_ = 0;
    window_ = 0;
}

size_t SessionSeal::Seal(const uint8_t* payload, size_t length, uint8_t* out, size_t capacity) {
    if (!open_ || capacity < kSealOverhead || length > capacity - kSealOverhead) return 0;
    uint64_t sequence = nextSequence_++;
    out[0] = kSealVersion;
    out[1] = side_;
    for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(sequence >> (56 - 8 * i));
    if (length != 0) std::memmove(out + kSealHeadBytes, payload, length);
    Mac(subkeys_[side_], out, kSealHeadBytes + length, out + kSealHeadBytes + length);
    ++counters_.sealed;
    return length + kSealOverhead;
}

SealVerdict SessionSeal::Unseal(const uint8_t* datagram, size_t length, const uint8_t** payload,
                                size_t* payloadLength) {
    if (!open_) return SealVerdict::kClosed;
    if (length < kSealOverhead || datagram[0] != kSealVersion || datagram[1] > 1) {
        ++counters_.malformed;
        return SealVerdict::kMalformed;
    }
    uint8_t side = datagram[1];
    if (side == side_) {
        ++counters_.reflected;
        return SealVerdict::kReflected;
    }
    size_t body = length - kSealMacBytes;
    uint8_t expected[kSealMacBytes];
    Mac(subkeys_[side], datagram, body, expected);
    if (sodium_memcmp(expected, datagram + body, kSealMacBytes) != 0) {
        ++counters_.forged;
        return SealVerdict::kForged;
    }
    uint64_t sequence = 0;
    for (int i = 0; i < 8; ++i) sequence = sequence << 8 | datagram[2 + i];
    if (sequence > highest_) {
        uint64_t shift = sequence - highest_;
        window_ = shift >= kReplayWindow ? 0 : window_ << shift;
        window_ |= 1;
        highest_ = sequence;
    } else {
        uint64_t age = highest_ - sequence;
        if (age >= kReplayWindow) {
            ++counters_.tooOld;
            return SealVerdict::kTooOld;
        }
        if (window_ & (uint64_t{1} << age)) {
            ++counters_.replayed;
            return SealVerdict::kReplayed;
        }
        window_ |= uint64_t{1} << age;
    }
    *payload = datagram + kSealHeadBytes;
    *payloadLength = body - kSealHeadBytes;
    ++counters_.opened;
    return SealVerdict::kOpened;
}

}  // namespace zuk::net
