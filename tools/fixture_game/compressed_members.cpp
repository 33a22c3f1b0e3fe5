// Members of the fixture's archives stored in the file system's compressed
// layout: the header, then each block's compressed size and its LZX stream.
// A read of such a member expands in the read's own buffer, which holds the
// member's whole sectors; the blocks are stored (LZX's uncompressed blocks), so
// the expanded bytes always fit the sectors of the compressed ones.
#include "game/progress/stage_load.h"
#include "support/lzx_writer.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/stage_data.h"

namespace fixture {

void AddCompressedMembers(FixtureGame& game) {
    // The stage file: every road's match reads it through the file slots,
    // which hand it to the decompression worker. One block: the size a read
    // delivers is the header's block size.
    Bytes* stage = game.MemberBytes(game::progress::kStageArchive, stage::kStageFileId);
    if (stage == nullptr) return;
    lzx_writer::Options stored;
    stored.kind = lzx_writer::BlockKind::kUncompressed;
    const uint32_t plain = static_cast<uint32_t>(stage->size());
    *stage = lzx_writer::MakeCompressedFile(*stage, plain, stored);
    game.Note("stage archive member " + std::to_string(stage::kStageFileId) + ": stored compressed, " +
              std::to_string(plain) + " bytes in one block of " + std::to_string(stage->size()) +
              " (LZX, uncompressed blocks)");
}

}  // namespace fixture
