// libFuzzer options: -max_len=4096
// Datagrams on plain UDP may say anything: the seal's opener must refuse
// what it did not seal for this session without reading past the datagram,
// open a payload only inside it, and open each sealed datagram once.
#include <cstring>
#include <vector>

#include "runtime/net/session_seal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuk::net;
    if (size < 1 || size > 4096) return 0;
    static const uint8_t key[kSessionKeyBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    SessionSeal sender, receiver;
    if (!sender.Open(key, 0) || !receiver.Open(key, 1)) __builtin_trap();
    // Input: a mode byte; mode 0 hands the rest to the opener as it stands,
    // otherwise the rest is sealed first and byte `mode` of the datagram is
    // flipped when it lies inside it.
    uint8_t mode = data[0];
    std::vector<uint8_t> datagram(data + 1, data + size);
    bool sealed = mode != 0;
    if (sealed) {
        std::vector<uint8_t> out(datagram.size() + kSealOverhead);
        size_t n = sender.Seal(datagram.data(), datagram.size(), out.data(), out.size());
        if (n != out.size()) __builtin_trap();
        if (mode < out.size()) out[mode] ^= 0x5A;
        datagram = out;
    }
    // An exact copy in its own buffer: ASan sees any read past the end.
    std::vector<uint8_t> exact(datagram);
    const uint8_t* payload = nullptr;
    size_t length = 0;
    SealVerdict first = receiver.Unseal(exact.data(), exact.size(), &payload, &length);
    if (first == SealVerdict::kOpened) {
        if (payload < exact.data() || payload + length > exact.data() + exact.size()) __builtin_trap();
        if (sealed && mode < exact.size()) __builtin_trap();  // a flipped byte never opens
        volatile uint8_t sink = 0;
        for (size_t i = 0; i < length; ++i) sink = sink + payload[i];
        if (receiver.Unseal(exact.data(), exact.size(), &payload, &length) == SealVerdict::kOpened)
            __builtin_trap();  // the same datagram twice
    } else if (sealed && mode >= exact.size()) {
        __builtin_trap();  // an untouched sealed datagram opens
    }
    return 0;
}
