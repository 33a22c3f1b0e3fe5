// libFuzzer options: -max_len=1048577
// The game-image loader over an arbitrary file: size limits, the placement
// the header asks for, and the copy of the image data into guest memory.
// A loaded image lies inside the title's image range with exactly the image
// data its header declares at its base, and nothing around it changes (bytes
// of the file past the declared data are not copied); a refused image changes
// nothing at all.
//
// Input: one byte choosing the file's size (as given, or stretched with
// zeroes to one byte past the largest file the loader reads), then the file.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "guest/kit.h"
#include "zuk/logging.h"
#include "zuk/runtime.h"
#include "zuk/xex.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kImageBase = 0x82000000;
constexpr uint32_t kImageSize = 0x00670000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0x3C;

struct World {
    fs::path root = fs::temp_directory_path() / ("zuk_fuzz_xex_" + std::to_string(::getpid()));
    std::unique_ptr<zuk::Runtime> runtime;

    World() {
        zuk::RegisterLogCategory("core");
        zuk::GetLoggerRaw("core")->sinks().clear();
        fs::create_directories(root / "game");
        runtime = std::make_unique<zuk::Runtime>(root / "game", root / "user", "", root / "cache", "");
        zuk::PPCImageInfo info;
        info.image_base = kImageBase;
        info.image_size = kImageSize;
        if (runtime->Setup(info, zuk::RuntimeConfig{}) != 0) __builtin_trap();
    }
};

// Every byte of [at, at + n) is `value`.
bool Same(uint32_t at, uint8_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (guest::Load8(at + i) != value) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();  // guest memory outlives every input
    if (size < 1 || size > (1u << 20) + 1) return 0;
    const uint8_t mode = data[0];
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    const fs::path path = world->root / "game" / "default.xex";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(fileSize));
    }
    // A file past the largest size is refused whatever it holds (a file of
    // exactly that size would be read whole on every such input, a few runs
    // a second, and can never fit the image range).
    const bool stretched = mode == 0x5A;
    if (stretched) fs::resize_file(path, zuk::Runtime::kMaxImageFileSize + 1);

    // Where the header says the data goes; guard bytes around it.
    auto parsed = zuk::xex::ParseHeader(file, fileSize);
    uint32_t base = 0;
    uint64_t length = 0;
    if (parsed.header) {
        base = parsed.header->image_base.value_or(kImageBase);
        length = parsed.header->image_size;
    }
    const bool fits = !stretched && parsed.header && base >= kImageBase &&
                      uint64_t{base} + length <= uint64_t{kImageBase} + kImageSize;
    const uint32_t before = fits && base >= kImageBase + kGuard ? base - kGuard : 0;
    const uint32_t after = fits && uint64_t{base} + length + kGuard <= uint64_t{kImageBase} + kImageSize
                               ? static_cast<uint32_t>(base + length)
                               : 0;
    if (before) std::memset(guest::HostPtr(before), kGuardByte, kGuard);
    if (after) std::memset(guest::HostPtr(after), kGuardByte, kGuard);
    // A refused image leaves the start of the range alone.
    if (!fits) guest::Store8(kImageBase, 0xE7);

    const uint32_t status = world->runtime->LoadXexImage("game:\\default.xex");
    const bool loaded = status == 0;
    if (loaded != fits) __builtin_trap();
    if (loaded) {
        if (length && std::memcmp(guest::HostPtr(base), file + parsed.header->data_offset, length) != 0)
            __builtin_trap();
        if (world->runtime->entry_point() != parsed.header->entry_point) __builtin_trap();
        if (before && !Same(before, kGuardByte, kGuard)) __builtin_trap();
        if (after && !Same(after, kGuardByte, kGuard)) __builtin_trap();
        std::memset(guest::HostPtr(base), 0, static_cast<size_t>(length));
    } else if (guest::Load8(kImageBase) != 0xE7) {
        __builtin_trap();
    }
    if (before) std::memset(guest::HostPtr(before), 0, kGuard);
    if (after) std::memset(guest::HostPtr(after), 0, kGuard);
    if (!fits) guest::Store8(kImageBase, 0);
    return 0;
}
