#include "programs/matchrun/stream_hash.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace matchrun {

namespace {

// XXH3's default secret and constants; the hash is the library's long-input
// path (more than 240 bytes): the stream cut into 1 KiB blocks of 16 stripes,
// the accumulators scrambled after each block, and the last stripe of the
// stream taken in once more before they are merged.
alignas(16) constexpr uint8_t kSecret[192] = {
    0xb8, 0xfe, 0x6c, 0x39, 0x23, 0xa4, 0x4b, 0xbe, 0x7c, 0x01, 0x81, 0x2c, 0xf7, 0x21, 0xad, 0x1c, 0xde, 0xd4,
    0x6d, 0xe9, 0x83, 0x90, 0x97, 0xdb, 0x72, 0x40, 0xa4, 0xa4, 0xb7, 0xb3, 0x67, 0x1f, 0xcb, 0x79, 0xe6, 0x4e,
    0xcc, 0xc0, 0xe5, 0x78, 0x82, 0x5a, 0xd0, 0x7d, 0xcc, 0xff, 0x72, 0x21, 0xb8, 0x08, 0x46, 0x74, 0xf7, 0x43,
    0x24, 0x8e, 0xe0, 0x35, 0x90, 0xe6, 0x81, 0x3a, 0x26, 0x4c, 0x3c, 0x28, 0x52, 0xbb, 0x91, 0xc3, 0x00, 0xcb,
    0x88, 0xd0, 0x65, 0x8b, 0x1b, 0x53, 0x2e, 0xa3, 0x71, 0x64, 0x48, 0x97, 0xa2, 0x0d, 0xf9, 0x4e, 0x38, 0x19,
    0xef, 0x46, 0xa9, 0xde, 0xac, 0xd8, 0xa8, 0xfa, 0x76, 0x3f, 0xe3, 0x9c, 0x34, 0x3f, 0xf9, 0xdc, 0xbb, 0xc7,
    0xc7, 0x0b, 0x4f, 0x1d, 0x8a, 0x51, 0xe0, 0x4b, 0xcd, 0xb4, 0x59, 0x31, 0xc8, 0x9f, 0x7e, 0xc9, 0xd9, 0x78,
    0x73, 0x64, 0xea, 0xc5, 0xac, 0x83, 0x34, 0xd3, 0xeb, 0xc3, 0xc5, 0x81, 0xa0, 0xff, 0xfa, 0x13, 0x63, 0xeb,
    0x17, 0x0d, 0xdd, 0x51, 0xb7, 0xf0, 0xda, 0x49, 0xd3, 0x16, 0x55, 0x26, 0x29, 0xd4, 0x68, 0x9e, 0x2b, 0x16,
    0xbe, 0x58, 0x7d, 0x47, 0xa1, 0xfc, 0x8f, 0xf8, 0xb8, 0xd1, 0x7a, 0xd0, 0x31, 0xce, 0x45, 0xcb, 0x3a, 0x8f,
    0x95, 0x16, 0x04, 0x28, 0xaf, 0xd7, 0xfb, 0xca, 0xbb, 0x4b, 0x40, 0x7e,
};
constexpr size_t kStripe = 64;
constexpr size_t kStripesPerBlock = (sizeof kSecret - kStripe) / 8;
static_assert(kStripesPerBlock * kStripe == StreamHash::kBlock);
constexpr size_t kScrambleSecret = sizeof kSecret - kStripe;
constexpr size_t kLastStripeSecret = sizeof kSecret - kStripe - 7;
constexpr size_t kMergeSecret = 11;
constexpr size_t kShortest = 240;  // up to this many bytes the library's short paths apply
constexpr size_t kWideRun = 8;     // repeated blocks worth the wide registers

constexpr uint64_t kPrime32_1 = 0x9E3779B1u;
constexpr uint64_t kPrime32_2 = 0x85EBCA77u;
constexpr uint64_t kPrime32_3 = 0xC2B2AE3Du;
constexpr uint64_t kPrime64_1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime64_2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime64_3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime64_4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime64_5 = 0x27D4EB2F165667C5ull;

uint64_t ReadLE64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

void AccumulateStripe(uint64_t* acc, const uint8_t* in, const uint8_t* secret) {
#if defined(__SSE2__)
    __m128i* const xacc = reinterpret_cast<__m128i*>(acc);
    for (int i = 0; i < 4; ++i) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in) + i);
        const __m128i key = _mm_xor_si128(data, _mm_loadu_si128(reinterpret_cast<const __m128i*>(secret) + i));
        const __m128i product = _mm_mul_epu32(key, _mm_shuffle_epi32(key, _MM_SHUFFLE(0, 3, 0, 1)));
        const __m128i sum = _mm_add_epi64(xacc[i], _mm_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2)));
        xacc[i] = _mm_add_epi64(product, sum);
    }
#else
    for (int i = 0; i < 8; ++i) {
        const uint64_t data = ReadLE64(in + 8 * i);
        const uint64_t key = data ^ ReadLE64(secret + 8 * i);
        acc[i ^ 1] += data;
        acc[i] += (key & 0xFFFFFFFFu) * (key >> 32);
    }
#endif
}

void Scramble(uint64_t* acc) {
    const uint8_t* secret = kSecret + kScrambleSecret;
#if defined(__SSE2__)
    __m128i* const xacc = reinterpret_cast<__m128i*>(acc);
    const __m128i prime = _mm_set1_epi32(static_cast<int>(kPrime32_1));
    for (int i = 0; i < 4; ++i) {
        const __m128i a = _mm_xor_si128(xacc[i], _mm_srli_epi64(xacc[i], 47));
        const __m128i k = _mm_xor_si128(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(secret) + i));
        const __m128i lo = _mm_mul_epu32(k, prime);
        const __m128i hi = _mm_mul_epu32(_mm_shuffle_epi32(k, _MM_SHUFFLE(0, 3, 0, 1)), prime);
        xacc[i] = _mm_add_epi64(lo, _mm_slli_epi64(hi, 32));
    }
#else
    for (int i = 0; i < 8; ++i) {
        uint64_t a = acc[i];
        a ^= a >> 47;
        a ^= ReadLE64(secret + 8 * i);
        acc[i] = a * kPrime32_1;
    }
#endif
}

// What a block of one repeated byte adds to each accumulator before the
// scramble: the byte's word from the neighbour lane and the product of its
// word with the secret, over the block's 16 stripes.
struct RepeatedBlocks {
    alignas(16) uint64_t add[256][8];
    RepeatedBlocks() {
        for (int byte = 0; byte < 256; ++byte) {
            const uint64_t word = 0x0101010101010101ull * static_cast<uint64_t>(byte);
            for (size_t lane = 0; lane < 8; ++lane) {
                uint64_t sum = 0;
                for (size_t n = 0; n < kStripesPerBlock; ++n) {
                    const uint64_t key = word ^ ReadLE64(kSecret + 8 * n + 8 * lane);
                    sum += word + (key & 0xFFFFFFFFu) * (key >> 32);
                }
                add[byte][lane] = sum;
            }
        }
    }
};

const RepeatedBlocks& Repeated() {
    static const RepeatedBlocks table;
    return table;
}

bool AllOneByte(const uint8_t* p, size_t size) {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(static_cast<char>(p[0]));
    for (size_t at = 0; at < size; at += 128) {
        __m128i diff = _mm_setzero_si128();
        for (size_t k = 0; k < 128; k += 16)
            diff =
                _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + k)), want));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF) return false;
    }
    return true;
#else
    for (size_t k = 1; k < size; ++k)
        if (p[k] != p[0]) return false;
    return true;
#endif
}

uint64_t Fold64(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

#if defined(__x86_64__)
// Long runs of repeated blocks (an untouched arena) on a processor with
// 64-bit vector multiplies: all eight accumulators in one register.
__attribute__((target("avx512f,avx512dq"))) void RepeatedBlocksWide(uint64_t* acc, const uint64_t* add, size_t count) {
    __m512i a = _mm512_loadu_si512(acc);
    const __m512i k = _mm512_loadu_si512(add);
    const __m512i s = _mm512_loadu_si512(kSecret + kScrambleSecret);
    const __m512i prime = _mm512_set1_epi64(static_cast<long long>(kPrime32_1));
    for (size_t n = 0; n < count; ++n) {
        const __m512i sum = _mm512_add_epi64(a, k);
        a = _mm512_mullo_epi64(_mm512_ternarylogic_epi64(sum, _mm512_maskz_srli_epi64(0xFF, sum, 47), s, 0x96), prime);
    }
    _mm512_storeu_si512(acc, a);
}

bool HasWideMultiply() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return has;
}
#endif

}  // namespace

StreamHash::StreamHash()
    : acc_{kPrime32_3, kPrime64_1, kPrime64_2, kPrime64_3, kPrime64_4, kPrime32_2, kPrime64_5, kPrime32_1} {
    std::memset(lastStripe_, 0, sizeof lastStripe_);
}

void StreamHash::TakeBlock(const uint8_t* p) {
    if (AllOneByte(p, kBlock)) {
        TakeRepeatedBlocks(p[0], 1);
        return;
    }
    for (size_t n = 0; n < kStripesPerBlock; ++n) AccumulateStripe(acc_, p + n * kStripe, kSecret + 8 * n);
    Scramble(acc_);
    std::memcpy(lastStripe_, p + kBlock - kStripe, kStripe);
}

void StreamHash::TakeRepeatedBlocks(uint8_t byte, size_t count) {
    const uint64_t* add = Repeated().add[byte];
#if defined(__x86_64__)
    if (count >= kWideRun && HasWideMultiply()) {
        RepeatedBlocksWide(acc_, add, count);
        std::memset(lastStripe_, byte, kStripe);
        return;
    }
#endif
#if defined(__SSE2__)
    // The accumulators stay in registers from block to block.
    __m128i* const xacc = reinterpret_cast<__m128i*>(acc_);
    const __m128i* const xadd = reinterpret_cast<const __m128i*>(add);
    const __m128i* const xsecret = reinterpret_cast<const __m128i*>(kSecret + kScrambleSecret);
    const __m128i prime = _mm_set1_epi32(static_cast<int>(kPrime32_1));
    __m128i a[4], k[4], s[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = xacc[i];
        k[i] = _mm_load_si128(xadd + i);
        s[i] = _mm_loadu_si128(xsecret + i);
    }
    for (size_t n = 0; n < count; ++n)
        for (int i = 0; i < 4; ++i) {
            const __m128i sum = _mm_add_epi64(a[i], k[i]);
            const __m128i x = _mm_xor_si128(_mm_xor_si128(sum, _mm_srli_epi64(sum, 47)), s[i]);
            const __m128i lo = _mm_mul_epu32(x, prime);
            const __m128i hi = _mm_mul_epu32(_mm_shuffle_epi32(x, _MM_SHUFFLE(0, 3, 0, 1)), prime);
            a[i] = _mm_add_epi64(lo, _mm_slli_epi64(hi, 32));
        }
    for (int i = 0; i < 4; ++i) xacc[i] = a[i];
#else
    for (size_t n = 0; n < count; ++n) {
        for (int i = 0; i < 8; ++i) acc_[i] += add[i];
        Scramble(acc_);
    }
#endif
    if (count > 0) std::memset(lastStripe_, byte, kStripe);
}

// A full buffer is a block only once more bytes follow it: the stream's last
// block, full or not, is taken in by Digest.
void StreamHash::Update(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    total_ += size;
    while (size > 0) {
        if (buffered_ == kBlock) {
            TakeBlock(buffer_);
            buffered_ = 0;
        }
        if (buffered_ == 0)
            for (; size > kBlock; p += kBlock, size -= kBlock) TakeBlock(p);
        const size_t n = std::min(size, kBlock - buffered_);
        std::memcpy(buffer_ + buffered_, p, n);
        buffered_ += n;
        p += n;
        size -= n;
    }
}

void StreamHash::Repeat(uint8_t byte, size_t size) {
    total_ += size;
    while (size > 0) {
        if (buffered_ == kBlock) {
            TakeBlock(buffer_);
            buffered_ = 0;
        }
        if (buffered_ == 0 && size > kBlock) {
            const size_t blocks = (size - 1) / kBlock;
            TakeRepeatedBlocks(byte, blocks);
            size -= blocks * kBlock;
        }
        const size_t n = std::min(size, kBlock - buffered_);
        std::memset(buffer_ + buffered_, byte, n);
        buffered_ += n;
        size -= n;
    }
}

uint64_t StreamHash::Digest() const {
    // A short stream has never left the buffer.
    if (total_ <= kShortest) return XXH3_64bits(buffer_, static_cast<size_t>(total_));
    alignas(16) uint64_t acc[8];
    std::memcpy(acc, acc_, sizeof acc);
    const size_t stripes = (buffered_ - 1) / kStripe;
    for (size_t n = 0; n < stripes; ++n) AccumulateStripe(acc, buffer_ + n * kStripe, kSecret + 8 * n);
    uint8_t last[kStripe];
    if (buffered_ >= kStripe) {
        std::memcpy(last, buffer_ + buffered_ - kStripe, kStripe);
    } else {
        std::memcpy(last, lastStripe_ + buffered_, kStripe - buffered_);
        std::memcpy(last + kStripe - buffered_, buffer_, buffered_);
    }
    AccumulateStripe(acc, last, kSecret + kLastStripeSecret);
    uint64_t h = total_ * kPrime64_1;
    for (int i = 0; i < 4; ++i)
        h += Fold64(acc[2 * i] ^ ReadLE64(kSecret + kMergeSecret + 16 * i),
                    acc[2 * i + 1] ^ ReadLE64(kSecret + kMergeSecret + 16 * i + 8));
    h ^= h >> 37;
    h *= 0x165667919E3779F9ull;
    return h ^ (h >> 32);
}

}  // namespace matchrun
