// libFuzzer options: -max_len=8192
// Save files are outside input: random files go through the header check and
// the store's reader, and, sealed with a valid header, through the restore of
// the save blocks and the unpacking of the unlock statuses. Damage must be
// refused with a message; nothing may crash, and every status read back must
// be a state 0..3.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "fuzz/guest_world.h"
#include "game/frontend/list_records.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "guest/kit.h"
#include "zuk/content_store.h"

namespace {

namespace fs = std::filesystem;
using namespace game::progress;

constexpr guest::GuestAddress kMemoryBlock = 0x20000000;
constexpr uint32_t kMemoryBytes = 64;
constexpr guest::GuestAddress kReadBuffer = 0x20100000;

struct World {
    fuzz::GuestWorld guest;
    fs::path root;
    World() {
        fuzz::SilenceLogCategory("io");
        root = fs::temp_directory_path() / ("zuk_save_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(root / "P" / "D" / "C");
        // Save blocks: two option values, a memory block and the packed statuses.
        SaveBlock blocks[4] = {};
        blocks[0].kind = 0;
        blocks[0].elementSize = 1;
        blocks[0].count = 2;
        blocks[0].data = ::game::frontend::kOptionRecordTableAddress;
        blocks[1].kind = 1;
        blocks[1].elementSize = 1;
        blocks[1].count = kMemoryBytes;
        blocks[1].data = kMemoryBlock;
        blocks[2].kind = 1;
        blocks[2].elementSize = 1;
        blocks[2].count = kPackedImageBytes;
        blocks[2].data = kUnlockStatusTableAddress + offsetof(UnlockStatusTable, packedImage);
        std::memcpy(guest::HostPtr(kSaveBlockTableAddress), blocks, sizeof blocks);
    }
    ~World() { fs::remove_all(root); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size > 8192) return 0;
    std::span<const uint8_t> input(data, size);

    // The header check, and the reader over the bytes as the file on disk.
    zuk::content::HeaderCheck check = zuk::content::CheckSaveFile(input);
    if (!check.ok && check.problem.empty()) __builtin_trap();
    {
        std::ofstream out(world.root / "P" / "D" / "C" / "save", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    zuk::content::ContentStore store(world.root);
    zuk::content::ReadResult read = store.Read("P", "D", "C", "save");
    if (read.error == 0) {
        if (!check.ok) __builtin_trap();  // damage applied
        if (read.data.size() != size - zuk::content::kSaveHeaderSize) __builtin_trap();
    } else if (read.message.empty() || !read.data.empty()) {
        __builtin_trap();
    }

    // Sealed: the payload reaches the restore, padded to the image as the
    // job's read buffer would be.
    std::vector<uint8_t> sealed = zuk::content::SealSave(input);
    if (!zuk::content::CheckSaveFile(sealed).ok) __builtin_trap();
    uint32_t imageSize = SaveImageSize();
    std::memset(guest::HostPtr(kReadBuffer), 0, imageSize);
    if (size > 0) std::memcpy(guest::HostPtr(kReadBuffer), data, std::min<size_t>(size, imageSize));
    ReadSaveImage(kReadBuffer);
    UnpackStatusTable();
    for (int32_t s = 0; s < kSlotBytes; ++s) {
        int8_t v = StatusTable()->slots[s];
        if (v < 0 || v > 3) __builtin_trap();
    }
    for (int32_t s = 0; s < kStatusSlotCount; ++s) {
        int32_t v = GetSlotStatus(s, 1);
        if (v < 0 || v > 3) __builtin_trap();
    }
    return 0;
}
