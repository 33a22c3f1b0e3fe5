// A test-side motion writer: rows of signed 16-bit values become a motion
// (a key row every eight frames, canonical prefix-coded second differences,
// most significant bit first) in either coding, and motions become a block
// with its offset table. Header-only so benchmarks and fuzz harnesses can
// use it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace guest::testing {

struct MotionPlan {
    std::vector<std::vector<int16_t>> rows;  // one per encoded frame, all the same length
    int32_t frameCount = -1;                 // header frame count; -1: the number of rows
    uint32_t flags = 0;                      // 0x10000 selects the 18-symbol coding
    uint64_t presence = 0;
    uint16_t heading = 0;
    int8_t slotParents[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Code lengths: 0 gives every used symbol the same length; 1 gives the
    // most used symbols the shortest codes (1, 2, 3, ...), up to 15 bits.
    int lengthScheme = 0;
};

class BitWriter {
public:
    std::vector<uint8_t> bytes;
    void Put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bit_ == 0) bytes.push_back(0);
            if ((value >> i) & 1u) bytes.back() |= static_cast<uint8_t>(0x80u >> bit_);
            bit_ = (bit_ + 1) & 7;
        }
    }

private:
    int bit_ = 0;
};

inline void PutBe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    PutBe16(out, static_cast<uint16_t>(v >> 16));
    PutBe16(out, static_cast<uint16_t>(v));
}

// One coded second difference: its symbol and extra bits.
struct CodedDifference {
    int symbol;
    int extraBits;
    uint32_t extra;
};

inline CodedDifference CodeDifference(int32_t d, bool coding18) {
    if (coding18) {
        if (d >= -2 && d <= 1) return {d + 2, 0, 0};
        for (int m = 2; m <= 15; ++m) {
            const int32_t half = 1 << (m - 1), full = 1 << m;
            if (d >= half && d < full) return {m + 2, m, static_cast<uint32_t>(d)};
            if (d >= -full && d < -half) return {m + 2, m, static_cast<uint32_t>(d + full)};
        }
        return {17, 15, static_cast<uint32_t>(d) & 0x7FFF};
    }
    for (int s = 0; s < 8; ++s) {
        const int m = 2 * s + 2;
        if (d >= -(1 << (m - 1)) && d < (1 << (m - 1))) return {s, m, static_cast<uint32_t>(d) & ((1u << m) - 1)};
    }
    return {7, 16, static_cast<uint32_t>(d) & 0xFFFF};
}

// Canonical codes as the decoder builds them: longest lengths first, in
// symbol order within a length.
inline void CanonicalCodes(const int* lengths, int symbols, uint32_t* codes) {
    int maxLength = 0;
    for (int s = 0; s < symbols; ++s) maxLength = std::max(maxLength, lengths[s]);
    uint32_t code = 0, step = 1;
    for (int length = maxLength; length >= 1; --length) {
        for (int s = 0; s < symbols; ++s)
            if (lengths[s] == length) {
                codes[s] = code >> (maxLength - length);
                code += step;
            }
        step *= 2;
    }
}

inline std::vector<uint8_t> EncodeMotion(const MotionPlan& plan) {
    const bool coding18 = (plan.flags & 0x10000) != 0;
    const int symbols = coding18 ? 18 : 8;
    const int lengthBits = coding18 ? 4 : 3;
    const int unit = coding18 ? 1 : 2;
    const int frames = static_cast<int>(plan.rows.size());
    const int values = frames > 0 ? static_cast<int>(plan.rows[0].size()) : 0;
    const int blocks = std::max(1, (frames + 7) / 8);
    std::vector<std::vector<uint8_t>> blockBytes;
    for (int b = 0; b < blocks; ++b) {
        std::vector<uint8_t> out;
        const std::vector<int16_t> key = frames > 0 ? plan.rows[8 * b] : std::vector<int16_t>();
        for (int16_t v : key) PutBe16(out, static_cast<uint16_t>(v));
        std::vector<CodedDifference> coded;
        std::vector<uint16_t> velocity(values, 0);
        std::vector<int16_t> previous = key;
        for (int f = 8 * b + 1; f < std::min(frames, 8 * b + 8); ++f)
            for (int i = 0; i < values; ++i) {
                const uint16_t v = static_cast<uint16_t>(plan.rows[f][i] - previous[i]);
                const int16_t d = static_cast<int16_t>(static_cast<uint16_t>(v - velocity[i]));
                coded.push_back(CodeDifference(d, coding18));
                velocity[i] = v;
                previous[i] = plan.rows[f][i];
            }
        int counts[18] = {};
        for (const CodedDifference& c : coded) ++counts[c.symbol];
        int lengths[18] = {};
        std::vector<int> used;
        for (int s = 0; s < symbols; ++s)
            if (counts[s] > 0) used.push_back(s);
        if (plan.lengthScheme == 1 && used.size() >= 2 && used.size() <= 16) {
            std::stable_sort(used.begin(), used.end(), [&](int a, int b2) { return counts[a] > counts[b2]; });
            for (size_t i = 0; i < used.size(); ++i)
                lengths[used[i]] = static_cast<int>(std::min(i + 1, used.size() - 1));
        } else {
            int length = 1;
            while ((1u << length) < used.size()) ++length;
            for (int s : used) lengths[s] = length;
        }
        uint32_t codes[18] = {};
        CanonicalCodes(lengths, symbols, codes);
        BitWriter bits;
        for (int s = 0; s < symbols; ++s) bits.Put(static_cast<uint32_t>(lengths[s]), lengthBits);
        for (const CodedDifference& c : coded) {
            bits.Put(codes[c.symbol], lengths[c.symbol]);
            bits.Put(c.extra, c.extraBits);
        }
        out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
        // Room for a reader that looks ahead of the last code.
        out.insert(out.end(), 4, 0);
        while (out.size() % unit != 0) out.push_back(0);
        blockBytes.push_back(out);
    }
    std::vector<uint8_t> motion;
    PutBe16(motion, static_cast<uint16_t>(plan.frameCount >= 0 ? plan.frameCount : frames));
    PutBe16(motion, static_cast<uint16_t>(2 * values));
    PutBe32(motion, plan.flags);
    PutBe32(motion, static_cast<uint32_t>(plan.presence >> 32));
    PutBe32(motion, static_cast<uint32_t>(plan.presence));
    PutBe16(motion, plan.heading);
    for (int8_t p : plan.slotParents) motion.push_back(static_cast<uint8_t>(p));
    motion.push_back(0);
    std::vector<int16_t> table;
    table.push_back(static_cast<int16_t>(2 * blocks / unit));
    for (int b = 0; b + 1 < blocks; ++b) table.push_back(static_cast<int16_t>(blockBytes[b].size() / unit));
    for (int16_t t : table) PutBe16(motion, static_cast<uint16_t>(t));
    for (const std::vector<uint8_t>& block : blockBytes) motion.insert(motion.end(), block.begin(), block.end());
    return motion;
}

// A block of motions: two words, the offset table, then the motions, the
// first right after the table (where the table ends), the others at 4-byte
// boundaries.
inline std::vector<uint8_t> BuildMotionBank(const std::vector<std::vector<uint8_t>>& motions) {
    std::vector<uint8_t> bank(8, 0);
    size_t at = 8 + 4 * motions.size();
    std::vector<uint32_t> offsets;
    for (const std::vector<uint8_t>& m : motions) {
        offsets.push_back(static_cast<uint32_t>(at));
        at = (at + m.size() + 3) & ~size_t{3};
    }
    for (uint32_t o : offsets) PutBe32(bank, o);
    for (size_t i = 0; i < motions.size(); ++i) {
        bank.resize(offsets[i], 0);
        bank.insert(bank.end(), motions[i].begin(), motions[i].end());
    }
    while (bank.size() % 4 != 0) bank.push_back(0);
    return bank;
}

}  // namespace guest::testing
