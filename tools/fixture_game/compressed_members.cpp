// Members of the fixture's archives stored in the file system's compressed
// layout: the header, then each block's compressed size and its LZX stream.
// A read of such a member expands in the read's own buffer, which holds the
// member's whole sectors; the blocks are stored (LZX's uncompressed blocks), so
// the expanded bytes always fit the sectors of the compressed ones.
#include "game/fight/motion/layer_motions.h"
#include "support/lzx_writer.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

void AddCompressedMembers(FixtureGame& game) {
    // The shared fight data: every road's start-up reads it through the file
    // slots (the last of its chain of common loads), which hand it to the
    // decompression worker; the start-up's other loads outlast the hand-over,
    // so no road's frames move. One block: the size a read delivers is the
    // header's block size.
    const game::fight::CommonLoadPlan& load = game::fight::kCommonLoads[3];
    Bytes* shared = game.MemberBytes(load.group, load.file);
    if (shared == nullptr) return;
    lzx_writer::Options stored;
    stored.kind = lzx_writer::BlockKind::kUncompressed;
    const uint32_t plain = static_cast<uint32_t>(shared->size());
    *shared = lzx_writer::MakeCompressedFile(*shared, plain, stored);
    game.Note("archive " + std::to_string(load.group) + " member " + std::to_string(load.file) +
              " (the shared fight data): stored compressed, " + std::to_string(plain) + " bytes in one block of " +
              std::to_string(shared->size()) + " (LZX, uncompressed blocks)");
}

}  // namespace fixture
