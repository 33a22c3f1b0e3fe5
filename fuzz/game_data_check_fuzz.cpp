// libFuzzer options: -max_len=131072
// The start-up's check of the game data folder: the main archive comes from the input (its first
// byte says how many nested archives the image's mount table names, 0 to 8), the image is one of
// this harness's own. The check must end with a verdict on any archive, never read outside what
// it read, and pass only an archive whose header and members it could see.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/platform/files/file_read_data.h"
#include "host/game_data_check.h"
#include "host/vostremalin2_app.h"

namespace {

constexpr uint32_t kMaxNested = 8;
constexpr uint32_t kImageBase = game::platform::kRootPathTable & ~0xFFFu;
constexpr uint32_t kImageBytes = 0x1000;

void PutBe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (24 - 8 * i));
}

// A plain image whose data holds the root path table, the mount table (the main archive
// "data\main.arc", then `nested` rows) and the two names.
std::vector<uint8_t> ImageNaming(uint32_t nested) {
    std::vector<uint8_t> data(kImageBytes, 0);
    const auto at = [](uint32_t address) { return size_t(address - kImageBase); };
    const uint32_t names = kImageBase + 0xE00;
    std::memcpy(&data[at(names)], "data", 5);
    std::memcpy(&data[at(names + 16)], "main.arc", 9);
    PutBe32(data, at(game::platform::kRootPathTable), names);
    PutBe32(data, at(game::platform::kMountTable + 4), names + 16);
    for (uint32_t row = 1; row <= nested; ++row) PutBe32(data, at(game::platform::kMountTable + 12 * row + 4), 1);
    // The container: header, the entry point, the image base and the file format, the security
    // information's two sizes, then the data.
    std::vector<uint8_t> out(24 + 3 * 8 + 8 + 8, 0);
    const uint32_t format = 24 + 3 * 8, security = format + 8, data_offset = security + 8;
    std::memcpy(out.data(), "XEX2", 4);
    PutBe32(out, 8, data_offset);
    PutBe32(out, 16, security);
    PutBe32(out, 20, 3);
    const uint32_t rows[3][2] = {{0x00010100, 0x82100000}, {0x00010201, kImageBase}, {0x000003FF, format}};
    for (int i = 0; i < 3; ++i) {
        PutBe32(out, 24 + 8 * i, rows[i][0]);
        PutBe32(out, 28 + 8 * i, rows[i][1]);
    }
    PutBe32(out, format, 8);
    PutBe32(out, security, 8);
    PutBe32(out, security + 4, kImageBytes);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A game data folder per count of nested archives, made once.
struct Folders {
    std::filesystem::path root;
    Folders() {
        root = std::filesystem::temp_directory_path() / ("game_data_check_fuzz_" + std::to_string(::getpid()));
        for (uint32_t nested = 0; nested <= kMaxNested; ++nested) {
            const auto folder = Folder(nested);
            std::filesystem::create_directories(folder / "data");
            const std::vector<uint8_t> image = ImageNaming(nested);
            Write(folder / "default.xex", image.data(), image.size());
        }
    }
    ~Folders() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path Folder(uint32_t nested) const { return root / std::to_string(nested); }
};

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    if (size < 1 || size > 0x20000) return 0;
    const uint32_t nested = data[0] % (kMaxNested + 1);
    const uint8_t* archive = data + 1;
    const size_t length = size - 1;
    const auto folder = folders.Folder(nested);
    Write(folder / "data" / "main.arc", archive, length);
    const zuk::GameDataCheck check = zuk::CheckGameDataFolder(folder, "default.xex", zuk::Vostremalin2ImageInfo());
    if (check.fault) {
        // A fault is said in words that name what is wrong.
        if (check.fault->what.empty() || check.fault->what_to_do.empty()) __builtin_trap();
        return 0;
    }
    // Passed: the main archive's header was there, with a member for each nested archive, each
    // of them an archive too.
    if (length < 32 || std::memcmp(archive + 4, "olnk", 4) != 0) __builtin_trap();
    const uint32_t count = Le32(archive);
    if (count < nested) __builtin_trap();
    const uint64_t dataBase = Le32(archive + 16);
    for (uint32_t m = 0; m < nested; ++m) {
        const uint64_t start = dataBase + Le32(archive + 32 + 16 * m);
        if (start + 32 > length || std::memcmp(archive + start + 4, "olnk", 4) != 0) __builtin_trap();
    }
    return 0;
}
