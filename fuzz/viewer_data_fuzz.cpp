// libFuzzer options: -max_len=65536
// The character viewer's data block and page texts as loaded data: the block
// read takes only entries inside the block and counts inside their entries,
// the voice list's item numbers index only the entries the table holds, and
// the text copy and split stay inside the work record.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/viewer/character_viewer.h"

namespace {

constexpr guest::GuestAddress kBlock = 0x10000000;  // the block ends at a guarded page
constexpr guest::GuestAddress kWork = 0x11000000;
constexpr uint32_t kWorkSpan = (sizeof(game::fight::ViewerWork) + 0xFFF) & ~0xFFFu;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    using namespace game::fight;
    if (size < 8) return 0;
    const int32_t key = int8_t(data[0]), character = int8_t(data[1]), voiceSet = data[2] & 1;
    const uint32_t split = std::min<uint32_t>(uint32_t(size - 4), uint32_t(data[3]) << 8);
    const uint8_t* blockBytes = data + 4;
    const uint32_t blockSize = uint32_t(size - 4) - split;
    const uint8_t* textBytes = blockBytes + blockSize;
    // The block sits right before a guarded page; the work record before another.
    const uint32_t blockSpan = (blockSize + 0xFFF) & ~0xFFFu;
    const guest::GuestAddress block = kBlock + blockSpan - blockSize;
    std::memcpy(guest::HostPtr(block), blockBytes, blockSize);
    fuzz::ProtectGuestPage(kBlock + blockSpan, true);
    const guest::GuestAddress workAt = kWork + kWorkSpan - sizeof(ViewerWork);
    fuzz::ProtectGuestPage(kWork + kWorkSpan, true);
    guest::GuestPtr<ViewerWork> work(workAt);
    std::memset(guest::HostPtr(workAt), 0, sizeof(ViewerWork));

    ReadViewerDataBlock(work, block, blockSize, key, character, voiceSet);
    if (work->presets) fuzz::Expect(work->presets >= block && work->presets + 72 <= block + blockSize);
    if (work->itemCount) {
        fuzz::Expect(work->voiceItems + 2 * uint32_t(work->itemCount) <= block + blockSize);
        fuzz::Expect(work->voiceEntries >= block + 4);
        for (uint32_t i = 0; i < work->itemCount; ++i) (void)guest::Load16(work->voiceItems + 2 * i);
    }
    // The text, terminated, as a page text.
    const guest::GuestAddress text = 0x12000000;
    std::memcpy(guest::HostPtr(text), textBytes, split);
    guest::Store8(text + split, 0);
    const int32_t lines = LoadViewerText(work, text);
    fuzz::Expect(lines >= 1 && lines <= int32_t(kViewerLineCapacity));
    for (int32_t i = 0; i < lines; ++i) {
        const uint32_t at = work->lines[i];
        fuzz::Expect(at >= workAt + offsetof(ViewerWork, text) && at < workAt + offsetof(ViewerWork, reserved));
    }
    fuzz::ProtectGuestPage(kBlock + blockSpan, false);
    fuzz::ProtectGuestPage(kWork + kWorkSpan, false);
    return 0;
}
