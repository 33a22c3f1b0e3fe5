// A small LZX compressor for the tests: it writes streams the decoder must
// read, made of uncompressed, verbatim or aligned-offset blocks, with greedy
// matches, repeated offsets and per-block Huffman trees coded as deltas.
#pragma once

#include <cstdint>
#include <vector>

namespace lzx_writer {

enum class BlockKind { kUncompressed, kVerbatim, kAligned };

struct Options {
    uint32_t windowBits = 17;
    BlockKind kind = BlockKind::kVerbatim;
    uint32_t blockSize = 0;  // output bytes per block; 0 puts everything in one block
};

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, const Options& options = {});

// The file-read system's compressed-data layout: a 52-byte header and the
// compressed blocks, each preceded by its compressed size, of at most
// `blockSize` output bytes each.
std::vector<uint8_t> MakeCompressedFile(const std::vector<uint8_t>& data, uint32_t blockSize,
                                        const Options& options = {});

}  // namespace lzx_writer
