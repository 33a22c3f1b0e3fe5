#include "support/lzx_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace lzx_writer {

namespace {

constexpr uint32_t kFrame = 32768;
constexpr uint32_t kLiterals = 256;
constexpr uint32_t kLengthSymbols = 249;

struct Slots {
    std::array<uint32_t, 50> extra{};
    std::array<uint32_t, 50> base{};
    Slots() {
        for (uint32_t i = 0; i < 50; ++i) {
            uint32_t bits = i < 4 ? 0 : (i - 2) / 2;
            extra[i] = bits > 17 ? 17 : bits;
        }
        for (uint32_t i = 1; i < 50; ++i) base[i] = base[i - 1] + (1u << extra[i - 1]);
    }
};
const Slots kSlots;

uint32_t SlotCount(uint32_t windowBits) {
    static const uint32_t counts[] = {30, 32, 34, 36, 38, 42, 50};
    return counts[windowBits - 15];
}

class BitWriter {
public:
    void Put(uint32_t value, uint32_t count) {
        for (uint32_t i = count; i-- > 0;) {
            word_ = static_cast<uint16_t>((word_ << 1) | ((value >> i) & 1));
            if (++bits_ == 16) Flush();
        }
    }
    void Align() {
        if (bits_ != 0) Put(0, 16 - bits_);
    }
    // The uncompressed-block padding: 1 to 16 bits.
    void PadForBytes() {
        if (bits_ == 0) Put(0, 16);
        else Align();
    }
    void Bytes(const uint8_t* data, size_t count) { out_.insert(out_.end(), data, data + count); }
    std::vector<uint8_t> Finish() {
        Align();
        return out_;
    }

private:
    void Flush() {
        out_.push_back(static_cast<uint8_t>(word_));
        out_.push_back(static_cast<uint8_t>(word_ >> 8));
        word_ = 0;
        bits_ = 0;
    }
    std::vector<uint8_t> out_;
    uint16_t word_ = 0;
    uint32_t bits_ = 0;
};

// Huffman code lengths of at most 16 bits; at least two symbols get a code.
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> freq) {
    size_t used = std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f != 0; });
    for (size_t i = 0; used < 2 && i < freq.size(); ++i)
        if (freq[i] == 0) freq[i] = 1, ++used;
    for (;;) {
        struct Node {
            uint64_t weight;
            int left, right;
        };
        std::vector<Node> nodes;
        using Item = std::pair<uint64_t, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
        for (size_t s = 0; s < freq.size(); ++s)
            if (freq[s]) {
                nodes.push_back({freq[s], -1, static_cast<int>(s)});
                heap.push({freq[s], static_cast<int>(nodes.size() - 1)});
            }
        while (heap.size() > 1) {
            auto a = heap.top();
            heap.pop();
            auto b = heap.top();
            heap.pop();
            nodes.push_back({a.first + b.first, a.second, b.second});
            heap.push({a.first + b.first, static_cast<int>(nodes.size() - 1)});
        }
        std::vector<uint8_t> lengths(freq.size(), 0);
        uint32_t longest = 0;
        std::vector<std::pair<int, uint32_t>> stack{{heap.top().second, 0}};
        while (!stack.empty()) {
            auto [n, depth] = stack.back();
            stack.pop_back();
            if (nodes[n].left < 0) {
                lengths[nodes[n].right] = static_cast<uint8_t>(depth);
                longest = std::max(longest, depth);
            } else {
                stack.push_back({nodes[n].left, depth + 1});
                stack.push_back({nodes[n].right, depth + 1});
            }
        }
        if (longest <= 16) return lengths;
        for (auto& f : freq)
            if (f) f = (f + 1) / 2;
    }
}

std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    std::array<uint32_t, 18> count{}, next{};
    for (uint8_t l : lengths) count[l]++;
    count[0] = 0;
    uint32_t code = 0;
    for (uint32_t len = 1; len <= 16; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    return codes;
}

struct Tree {
    std::vector<uint8_t> lengths;
    std::vector<uint32_t> codes;
    void Set(std::vector<uint8_t> l) {
        lengths = std::move(l);
        codes = CanonicalCodes(lengths);
    }
    void Emit(BitWriter& w, uint32_t symbol) const { w.Put(codes[symbol], lengths[symbol]); }
};

// The fixed pre-tree used for every length table: 12 codes of 4 bits, 8 of 5.
Tree MakePretree() {
    std::vector<uint8_t> l(20);
    for (int i = 0; i < 20; ++i) l[i] = i < 12 ? 4 : 5;
    Tree t;
    t.Set(l);
    return t;
}

void WriteLengths(BitWriter& w, const std::vector<uint8_t>& previous, const std::vector<uint8_t>& lengths, size_t first,
                  size_t last) {
    static const Tree pretree = MakePretree();
    for (int i = 0; i < 20; ++i) w.Put(pretree.lengths[i], 4);
    size_t i = first;
    while (i < last) {
        size_t run = 0;
        while (i + run < last && lengths[i + run] == 0) ++run;
        if (run >= 20) {
            run = std::min<size_t>(run, 51);
            pretree.Emit(w, 18);
            w.Put(static_cast<uint32_t>(run - 20), 5);
            i += run;
        } else if (run >= 4) {
            run = std::min<size_t>(run, 19);
            pretree.Emit(w, 17);
            w.Put(static_cast<uint32_t>(run - 4), 4);
            i += run;
        } else {
            pretree.Emit(w, (previous[i] + 17 - lengths[i]) % 17);
            ++i;
        }
    }
}

struct Token {
    uint32_t main;         // main-tree symbol
    int32_t lengthSymbol;  // length-tree symbol, -1 when none
    uint32_t slot;         // position slot of a match
    uint32_t footer;       // offset footer of a match (slots 3 and up)
};

}  // namespace

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, const Options& options) {
    const uint32_t slots = SlotCount(options.windowBits);
    const uint32_t window = 1u << options.windowBits;
    const uint32_t mainSymbols = kLiterals + 8 * slots;
    const bool aligned = options.kind == BlockKind::kAligned;
    BitWriter w;
    w.Put(0, 1);  // no call translation
    std::vector<uint8_t> prevMain(mainSymbols, 0), prevLength(kLengthSymbols, 0);
    uint32_t r0 = 1, r1 = 1, r2 = 1;
    const size_t blockSize = options.blockSize ? options.blockSize : std::max<size_t>(data.size(), 1);
    size_t produced = 0;

    for (size_t blockStart = 0; blockStart < data.size(); blockStart += blockSize) {
        const size_t blockEnd = std::min(data.size(), blockStart + blockSize);
        const uint32_t size = static_cast<uint32_t>(blockEnd - blockStart);
        w.Put(options.kind == BlockKind::kUncompressed ? 3 : aligned ? 2 : 1, 3);
        w.Put(size >> 8, 16);
        w.Put(size & 0xFF, 8);
        if (options.kind == BlockKind::kUncompressed) {
            w.PadForBytes();
            for (uint32_t r : {r0, r1, r2}) {
                uint8_t b[4] = {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)};
                w.Bytes(b, 4);
            }
            w.Bytes(data.data() + blockStart, size);
            if (size & 1) {
                uint8_t zero = 0;
                w.Bytes(&zero, 1);
            }
            produced = blockEnd;
            continue;
        }

        // Greedy matches that stay inside the block and the 32 KiB frame.
        std::vector<Token> tokens;
        std::vector<uint32_t> tokenEnds;
        for (size_t pos = blockStart; pos < blockEnd;) {
            size_t frameEnd = (pos / kFrame + 1) * kFrame;
            size_t limit = std::min({blockEnd, frameEnd, pos + 257});
            uint32_t bestLength = 0, bestDistance = 0;
            size_t reach = std::min<size_t>(pos, std::min<size_t>(window - 3, 1024));
            for (uint32_t d : {r0, r1, r2}) {
                if (d == 0 || d > pos) continue;
                uint32_t n = 0;
                while (pos + n < limit && data[pos + n] == data[pos + n - d]) ++n;
                if (n >= 2 && n > bestLength) bestLength = n, bestDistance = d;
            }
            for (size_t d = 1; d <= reach; ++d) {
                uint32_t n = 0;
                while (pos + n < limit && data[pos + n] == data[pos + n - d]) ++n;
                if (n > bestLength + 1) bestLength = n, bestDistance = static_cast<uint32_t>(d);
            }
            bool repeat = bestDistance == r0 || bestDistance == r1 || bestDistance == r2;
            if (bestLength >= 3 || (bestLength == 2 && repeat)) {
                Token t{};
                if (bestDistance == r0) {
                    t.slot = 0;
                } else if (bestDistance == r1) {
                    t.slot = 1;
                    std::swap(r0, r1);
                } else if (bestDistance == r2) {
                    t.slot = 2;
                    std::swap(r0, r2);
                } else {
                    uint32_t formatted = bestDistance + 2;
                    uint32_t slot = 3;
                    while (slot + 1 < slots && kSlots.base[slot + 1] <= formatted) ++slot;
                    t.slot = slot;
                    t.footer = formatted - kSlots.base[slot];
                    r2 = r1, r1 = r0, r0 = bestDistance;
                }
                uint32_t header = bestLength - 2;
                t.lengthSymbol = -1;
                if (header >= 7) {
                    t.lengthSymbol = static_cast<int32_t>(header - 7);
                    header = 7;
                }
                t.main = kLiterals + t.slot * 8 + header;
                tokens.push_back(t);
                pos += bestLength;
            } else {
                tokens.push_back({data[pos], -1, 0, 0});
                ++pos;
            }
            tokenEnds.push_back(static_cast<uint32_t>(pos));
        }

        std::vector<uint32_t> mainFreq(mainSymbols, 0), lengthFreq(kLengthSymbols, 0);
        bool anyLength = false;
        for (const Token& t : tokens) {
            mainFreq[t.main]++;
            if (t.lengthSymbol >= 0) lengthFreq[t.lengthSymbol]++, anyLength = true;
        }
        Tree mainTree, lengthTree, alignedTree;
        mainTree.Set(CodeLengths(mainFreq));
        lengthTree.Set(anyLength ? CodeLengths(lengthFreq) : std::vector<uint8_t>(kLengthSymbols, 0));
        alignedTree.Set(std::vector<uint8_t>(8, 3));

        if (aligned)
            for (int i = 0; i < 8; ++i) w.Put(3, 3);
        WriteLengths(w, prevMain, mainTree.lengths, 0, kLiterals);
        WriteLengths(w, prevMain, mainTree.lengths, kLiterals, mainSymbols);
        WriteLengths(w, prevLength, lengthTree.lengths, 0, kLengthSymbols);
        prevMain = mainTree.lengths;
        prevLength = lengthTree.lengths;

        for (size_t k = 0; k < tokens.size(); ++k) {
            const Token& t = tokens[k];
            mainTree.Emit(w, t.main);
            if (t.main >= kLiterals) {
                if (t.lengthSymbol >= 0) lengthTree.Emit(w, static_cast<uint32_t>(t.lengthSymbol));
                if (t.slot >= 3) {
                    uint32_t extra = kSlots.extra[t.slot];
                    if (aligned && extra >= 3) {
                        if (extra > 3) w.Put(t.footer >> 3, extra - 3);
                        alignedTree.Emit(w, t.footer & 7);
                    } else if (extra > 0) {
                        w.Put(t.footer, extra);
                    }
                }
            }
            // The decoder realigns after every whole frame of output.
            size_t end = tokenEnds[k];
            if (end / kFrame != produced / kFrame) w.Align();
            produced = end;
        }
    }
    return w.Finish();
}

std::vector<uint8_t> MakeCompressedFile(const std::vector<uint8_t>& data, uint32_t blockSize, const Options& options) {
    std::vector<uint8_t> out(48, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v >> 24), out[at + 1] = uint8_t(v >> 16), out[at + 2] = uint8_t(v >> 8),
        out[at + 3] = uint8_t(v);
    };
    put32(0, 0x0FF512EE);
    out[4] = 1;
    out[5] = 3;
    put32(16, 1u << options.windowBits);  // codec parameters: flags, window size, partition size
    put32(28, static_cast<uint32_t>(data.size()));
    put32(40, blockSize);
    size_t compressedTotal = 0;
    for (size_t at = 0; at < data.size() || (at == 0 && data.empty()); at += blockSize) {
        if (data.empty()) break;
        std::vector<uint8_t> part(data.begin() + at, data.begin() + std::min(data.size(), at + size_t{blockSize}));
        std::vector<uint8_t> packed = Compress(part, options);
        size_t pos = out.size();
        out.resize(pos + 4);
        put32(pos, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
        compressedTotal += packed.size() + 4;
    }
    if (data.empty()) out.resize(52, 0);
    put32(36, static_cast<uint32_t>(compressedTotal));
    return out;
}

}  // namespace lzx_writer
