#include "tools/fixture_game/fixture_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "game/platform/files/archive_builder.h"
#include "game/platform/files/file_read_data.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

namespace {

// The container's layout, as the runtime's image reader reads it: the magic,
// the module flags, the data offset, a reserved word, the security
// information's offset and the optional header count; then the optional
// header rows (key, value); then the blocks they point at.
constexpr uint32_t kMagic = 0x58455832;  // "XEX2"
constexpr uint32_t kKeyEntryPoint = 0x00010100;
constexpr uint32_t kKeyImageBase = 0x00010201;
constexpr uint32_t kKeyFileFormat = 0x000003FF;
constexpr uint32_t kKeyExecutionInfo = 0x00040006;

// The inner archives the main archive holds at least: the game reads its
// files from archives 1 to 5.
constexpr int kLeastInnerArchives = 5;
// A member nobody put: a few bytes of filler.
constexpr uint32_t kFillerBytes = 16;

Bytes Filler(int archive, int member) {
    Bytes b(kFillerBytes);
    for (uint32_t i = 0; i < kFillerBytes; ++i) b[i] = uint8_t(archive * 31 + member * 7 + i);
    return b;
}

bool WriteWhole(const std::filesystem::path& path, const Bytes& bytes, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            if (error) *error = "cannot write " + partial.string();
            return false;
        }
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        if (error) *error = "cannot rename " + partial.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

void FixtureGame::Fail(std::string text) {
    if (fault_.empty()) fault_ = std::move(text);
}

uint8_t* FixtureGame::At(uint32_t address, uint32_t size) {
    if (address < kImageBase || uint64_t{address} + size > kImageEnd) {
        char text[96];
        std::snprintf(text, sizeof text, "a value of %u bytes at %08X lies outside the image", size, address);
        Fail(text);
        return nullptr;
    }
    const size_t end = size_t{address - kImageBase} + size;
    if (image_.size() < end) {
        image_.resize(end);
        given_.resize(end);
    }
    return image_.data() + (address - kImageBase);
}

void FixtureGame::Give(uint32_t address, const uint8_t* bytes, uint32_t size) {
    uint8_t* p = At(address, size);
    if (!p) return;
    const size_t at = address - kImageBase;
    for (uint32_t i = 0; i < size; ++i) {
        // Two pieces that give one byte of the image different values are a
        // fault of the data set: neither silently replaces the other.
        if (given_[at + i] && p[i] != bytes[i]) {
            char text[128];
            std::snprintf(text, sizeof text, "the image value at %08X is given twice, %02X and then %02X", address + i,
                          p[i], bytes[i]);
            Fail(text);
            return;
        }
    }
    std::memcpy(p, bytes, size);
    std::fill(given_.begin() + static_cast<std::ptrdiff_t>(at), given_.begin() + static_cast<std::ptrdiff_t>(at + size),
              uint8_t{1});
}

void FixtureGame::Put8(uint32_t address, uint8_t v) { Give(address, &v, 1); }
void FixtureGame::Put16(uint32_t address, uint16_t v) {
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    Give(address, b, 2);
}
void FixtureGame::Put32(uint32_t address, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    Give(address, b, 4);
}
void FixtureGame::PutFloat(uint32_t address, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    Put32(address, u);
}
void FixtureGame::PutBytes(uint32_t address, const Bytes& bytes) {
    if (bytes.empty()) return;
    Give(address, bytes.data(), static_cast<uint32_t>(bytes.size()));
}
void FixtureGame::PutText(uint32_t address, std::string_view text) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    PutBytes(address, b);
}

uint32_t FixtureGame::Place(const Bytes& bytes, uint32_t align) {
    if (align == 0 || (align & (align - 1)) != 0) align = 16;
    const uint64_t at = (uint64_t{nextPlace_} + align - 1) & ~uint64_t{align - 1};
    if (at + bytes.size() > kOwnStretchEnd) {
        Fail("the fixture's own stretch of the image is full");
        return 0;
    }
    nextPlace_ = static_cast<uint32_t>(at + bytes.size());
    // An empty block still gets an address of its own, and the payload reaches it.
    At(static_cast<uint32_t>(at), static_cast<uint32_t>(bytes.size()));
    PutBytes(static_cast<uint32_t>(at), bytes);
    return static_cast<uint32_t>(at);
}

void FixtureGame::PutMember(int archive, int member, Bytes bytes) {
    // The main archive's members are the inner archives themselves.
    if (archive <= 0 || archive >= static_cast<int>(game::platform::kMountTableRows) - 1 || member < 0) {
        Fail("a member of archive " + std::to_string(archive) + " numbered " + std::to_string(member));
        return;
    }
    // Two pieces that give one member are a fault of the data set.
    auto& members = members_[archive];
    if (members.count(member) != 0) {
        Fail("member " + std::to_string(member) + " of archive " + std::to_string(archive) + " is given twice");
        return;
    }
    members[member] = std::move(bytes);
}

Bytes* FixtureGame::MemberBytes(int archive, int member) {
    auto inner = members_.find(archive);
    if (inner == members_.end()) return nullptr;
    auto it = inner->second.find(member);
    return it == inner->second.end() ? nullptr : &it->second;
}

void FixtureGame::PutFile(const std::string& path, Bytes bytes) {
    const std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || path.find("..") != std::string::npos) {
        Fail("a file of the data folder named '" + path + "'");
        return;
    }
    if (files_.count(path) != 0) {
        Fail("the file '" + path + "' is given twice");
        return;
    }
    files_[path] = std::move(bytes);
}

void FixtureGame::Note(const std::string& line) { notes_.push_back(line); }

void FixtureGame::LayOutArchives() {
    namespace platform = game::platform;
    int inner = kLeastInnerArchives;
    if (!members_.empty()) inner = std::max(inner, members_.rbegin()->first);
    std::vector<Bytes> archives;
    for (int a = 1; a <= inner; ++a) {
        std::vector<Bytes> members;
        const auto it = members_.find(a);
        const int count = it == members_.end() || it->second.empty() ? 1 : it->second.rbegin()->first + 1;
        for (int m = 0; m < count; ++m) {
            const Bytes* given = nullptr;
            if (it != members_.end())
                if (const auto g = it->second.find(m); g != it->second.end()) given = &g->second;
            members.push_back(given ? *given : Filler(a, m));
        }
        archives.push_back(files_test::BuildArchive(members).bytes);
    }
    files_["data/main.arc"] = files_test::BuildArchive(archives).bytes;
    // The first path part of the archives, and the mount table: row 0 the
    // main archive's name (no second path part, no member-info table), rows
    // 1..N one per inner archive, then the row that ends the table.
    Put32(platform::kRootPathTable, Place(Bytes{'d', 'a', 't', 'a', 0}));
    Bytes name{'m', 'a', 'i', 'n', '.', 'a', 'r', 'c', 0};
    Put32(platform::kMountTable + 0, 0);
    Put32(platform::kMountTable + 4, Place(name));
    Put32(platform::kMountTable + 8, 0);
    for (int n = 1; n <= inner; ++n) {
        Put32(platform::kMountTable + 12 * n + 0, 0);
        Put32(platform::kMountTable + 12 * n + 4, 1);
        Put32(platform::kMountTable + 12 * n + 8, 0);
    }
    Put32(platform::kMountTable + 12 * (inner + 1) + 4, 0);
    Note("data/main.arc: the main archive, holding archives 1.." + std::to_string(inner) +
         " (archive n in member n - 1); the image's root path 'data' and mount table name it");
    for (int a = 1; a <= inner; ++a) {
        const auto it = members_.find(a);
        const size_t given = it == members_.end() ? 0 : it->second.size();
        Note("  archive " + std::to_string(a) + ": " + std::to_string(given) + " members given, the others filler");
    }
}

Bytes FixtureGame::ImageFile() const {
    Writer w;
    constexpr uint32_t kHeaderRows = 4;
    constexpr uint32_t kTableEnd = 24 + 8 * kHeaderRows;
    constexpr uint32_t kFormatOffset = kTableEnd;
    constexpr uint32_t kExecOffset = kFormatOffset + 8;
    constexpr uint32_t kSecurityOffset = kExecOffset + 24;
    constexpr uint32_t kDataOffset = (kSecurityOffset + 8 + 15) & ~15u;
    w.U32(kMagic).U32(0).U32(kDataOffset).U32(0).U32(kSecurityOffset).U32(kHeaderRows);
    w.U32(kKeyEntryPoint).U32(kEntryPoint);
    w.U32(kKeyImageBase).U32(kImageBase);
    w.U32(kKeyFileFormat).U32(kFormatOffset);
    w.U32(kKeyExecutionInfo).U32(kExecOffset);
    // The file format: its size, neither encrypted nor compressed.
    w.U32(8).U16(0).U16(0);
    // The execution information: the title id in its fourth word.
    w.U32(0).U32(0).U32(0).U32(kTitleId).Zeros(8);
    // The security information: its own size, then the size of the image data.
    w.U32(8).U32(static_cast<uint32_t>(image_.size()));
    w.Zeros(kDataOffset - w.size());
    w.Raw(image_);
    return w.Take();
}

bool FixtureGame::Write(const std::filesystem::path& folder, std::string* error) const {
    if (!fault_.empty()) {
        if (error) *error = fault_;
        return false;
    }
    if (!WriteWhole(folder / "default.xex", ImageFile(), error)) return false;
    for (const auto& [path, bytes] : files_)
        if (!WriteWhole(folder / path, bytes, error)) return false;
    std::string contents = "The fixture game: a small game data folder made up for the headless fight.\n\nFiles:\n";
    auto file = [&](const std::string& path, size_t size) {
        contents += "  " + path + " (" + std::to_string(size) + " bytes)\n";
    };
    file("default.xex", ImageFile().size());
    for (const auto& [path, bytes] : files_) file(path, bytes.size());
    char payload[96];
    std::snprintf(payload, sizeof payload, "\nThe image's values: %zu bytes from %08X\n\nWhat it holds:\n",
                  image_.size(), kImageBase);
    contents += payload;
    for (const std::string& line : notes_) contents += "  " + line + "\n";
    return WriteWhole(folder / "CONTENTS.txt", Bytes(contents.begin(), contents.end()), error);
}

}  // namespace fixture
