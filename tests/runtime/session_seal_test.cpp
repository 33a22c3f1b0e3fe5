#include "runtime/net/session_seal.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/net/datagram_socket.h"

namespace zuk::net {
namespace {

struct SealedPair {
    uint8_t key[kSessionKeyBytes];
    SessionSeal side0, side1;
    SealedPair() {
        EXPECT_TRUE(DrawSessionKey(key));
        EXPECT_TRUE(side0.Open(key, 0));
        EXPECT_TRUE(side1.Open(key, 1));
    }
};

std::vector<uint8_t> SealOf(SessionSeal& seal, std::vector<uint8_t> payload) {
    std::vector<uint8_t> out(payload.size() + kSealOverhead);
    size_t n = seal.Seal(payload.data(), payload.size(), out.data(), out.size());
    out.resize(n);
    return out;
}

SealVerdict Open(SessionSeal& seal, const std::vector<uint8_t>& datagram, std::vector<uint8_t>* payload = nullptr) {
    const uint8_t* p = nullptr;
    size_t n = 0;
    SealVerdict v = seal.Unseal(datagram.data(), datagram.size(), &p, &n);
    if (v == SealVerdict::kOpened && payload) payload->assign(p, p + n);
    return v;
}

TEST(SessionSealTest, ADatagramOpensOnTheOtherSideWithItsPayload) {
    SealedPair s;
    auto d = SealOf(s.side0, {1, 2, 3});
    ASSERT_EQ(d.size(), 3 + kSealOverhead);
    EXPECT_EQ(d[0], kSealVersion);
    EXPECT_EQ(d[1], 0);
    std::vector<uint8_t> payload;
    EXPECT_EQ(Open(s.side1, d, &payload), SealVerdict::kOpened);
    EXPECT_EQ(payload, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Open(s.side0, SealOf(s.side1, {})), SealVerdict::kOpened) << "an empty payload";
}

TEST(SessionSealTest, WhatFailsTheSealIsDroppedAndCounted) {
    SealedPair s;
    auto good = SealOf(s.side0, {9, 8, 7, 6});
    uint8_t otherKey[kSessionKeyBytes];
    ASSERT_TRUE(DrawSessionKey(otherKey));
    SessionSeal stranger;
    ASSERT_TRUE(stranger.Open(otherKey, 0));
    struct Case {
        const char* what;
        std::vector<uint8_t> datagram;
        SealVerdict verdict;
    } cases[] = {
        {"empty", {}, SealVerdict::kMalformed},
        {"shorter than the seal", std::vector<uint8_t>(good.begin(), good.begin() + kSealOverhead - 1),
         SealVerdict::kMalformed},
        {"another version", good, SealVerdict::kMalformed},
        {"a side that is neither", good, SealVerdict::kMalformed},
        {"a payload byte altered", good, SealVerdict::kForged},
        {"the sequence altered", good, SealVerdict::kForged},
        {"the MAC altered", good, SealVerdict::kForged},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), SealVerdict::kForged},
        {"sealed with another key", SealOf(stranger, {9, 8, 7, 6}), SealVerdict::kForged},
        {"sent back to its sender", good, SealVerdict::kReflected},
    };
    cases[2].datagram[0] = 2;
    cases[3].datagram[1] = 2;
    cases[4].datagram[kSealHeadBytes + 1] ^= 0x10;
    cases[5].datagram[9] ^= 0x01;
    cases[6].datagram.back() ^= 0x80;
    for (const auto& c : cases) {
        SessionSeal& receiver = c.verdict == SealVerdict::kReflected ? s.side0 : s.side1;
        EXPECT_EQ(Open(receiver, c.datagram), c.verdict) << c.what;
    }
    EXPECT_EQ(s.side1.counters().malformed, 4u);
    EXPECT_EQ(s.side1.counters().forged, 5u);
    EXPECT_EQ(s.side0.counters().reflected, 1u);
    EXPECT_EQ(Open(s.side1, good), SealVerdict::kOpened) << "the untouched datagram still opens";
}

TEST(SessionSealTest, TheWindowTakesEachSequenceOnceAndNothingOlderThan64) {
    SealedPair s;
    std::vector<std::vector<uint8_t>> d;
    for (int i = 0; i < 100; ++i) d.push_back(SealOf(s.side0, {static_cast<uint8_t>(i)}));
    EXPECT_EQ(Open(s.side1, d[50]), SealVerdict::kOpened);
    EXPECT_EQ(Open(s.side1, d[50]), SealVerdict::kReplayed);
    EXPECT_EQ(Open(s.side1, d[40]), SealVerdict::kOpened) << "late but inside the window";
    EXPECT_EQ(Open(s.side1, d[40]), SealVerdict::kReplayed);
    EXPECT_EQ(Open(s.side1, d[99]), SealVerdict::kOpened);
    EXPECT_EQ(Open(s.side1, d[36]), SealVerdict::kOpened) << "63 behind";
    EXPECT_EQ(Open(s.side1, d[35]), SealVerdict::kTooOld) << "64 behind";
    EXPECT_EQ(Open(s.side1, d[50]), SealVerdict::kReplayed);
    EXPECT_EQ(s.side1.counters().opened, 4u);
}

TEST(SessionSealTest, ClosingWipesTheKeys) {
    SealedPair s;
    auto d = SealOf(s.side0, {1});
    s.side1.Close();
    EXPECT_FALSE(s.side1.IsOpen());
    EXPECT_EQ(Open(s.side1, d), SealVerdict::kClosed);
    uint8_t out[64];
    EXPECT_EQ(s.side1.Seal(out, 1, out, sizeof(out)), 0u);
    EXPECT_FALSE(s.side1.Open(s.key, 2)) << "only sides 0 and 1";
}

TEST(DatagramSocketTest, LoopbackDatagramsBetweenKernelChosenPorts) {
    DatagramSocket a, b;
    ASSERT_TRUE(a.Bind(kLoopbackAddress, 0));
    ASSERT_TRUE(b.Bind(kLoopbackAddress, 0));
    EXPECT_NE(a.port(), 0);
    EXPECT_NE(a.port(), b.port());
    uint8_t buffer[16];
    EXPECT_EQ(b.Receive(buffer, sizeof(buffer), nullptr, nullptr), -1) << "non-blocking";
    const char text[] = "datagram";
    ASSERT_TRUE(a.SendTo(kLoopbackAddress, b.port(), text, sizeof(text)));
    ASSERT_TRUE(b.WaitReadable(5000));
    uint32_t from = 0;
    uint16_t port = 0;
    EXPECT_EQ(b.Receive(buffer, sizeof(buffer), &from, &port), static_cast<long>(sizeof(text)));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), text);
    EXPECT_EQ(from, kLoopbackAddress);
    EXPECT_EQ(port, a.port());
    b.Close();
    EXPECT_FALSE(b.SendTo(kLoopbackAddress, a.port(), text, 1));
}

}  // namespace
}  // namespace zuk::net
