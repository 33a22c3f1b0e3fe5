// Test archives on disk and in the mount table: the main archive file made of
// inner archives, and the mount table that names it with its five archives.
// The mount task itself is the caller's to run, frame by frame.
#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

#include "game/platform/files/archive_builder.h"
#include "game/platform/files/file_read_data.h"
#include "guest/kit.h"

namespace files_test {

// Writes data/MAIN.ARC under `top`: one archive whose members are `inner`.
inline void WriteMainArchive(const std::filesystem::path& top, const std::vector<std::vector<uint8_t>>& inner) {
    const std::vector<uint8_t> main = BuildArchive(inner).bytes;
    std::filesystem::create_directories(top / "data");
    std::ofstream(top / "data/MAIN.ARC", std::ios::binary)
        .write(reinterpret_cast<const char*>(main.data()), static_cast<std::streamsize>(main.size()));
}

// Fills the mount table: the main archive's name (a guest string), then its
// archives 1..5 and the table's end.
inline void FillMountTable(guest::GuestAddress mainName) {
    using game::platform::kMountTable;
    guest::Store32(kMountTable + 0, 0);
    guest::Store32(kMountTable + 4, mainName);
    guest::Store32(kMountTable + 8, 0);
    for (uint32_t n = 1; n <= 5; ++n) {
        guest::Store32(kMountTable + 12 * n, 0);
        guest::Store32(kMountTable + 12 * n + 4, 1);
        guest::Store32(kMountTable + 12 * n + 8, 0);
    }
    guest::Store32(kMountTable + 12 * 6 + 4, 0);
}

// Writes data/MAIN.ARC with five small archives, archive 3 (member 2 of the
// main archive) made of `members`, and fills the mount table naming it
// (`mainName`: the guest string "MAIN.ARC").
inline void WriteMainArchiveWithArchiveThree(const std::filesystem::path& top,
                                             const std::vector<std::vector<uint8_t>>& members,
                                             guest::GuestAddress mainName) {
    std::vector<std::vector<uint8_t>> inner;
    for (int i = 0; i < 5; ++i) inner.push_back(BuildArchive({std::vector<uint8_t>(100, uint8_t(i))}).bytes);
    inner[2] = BuildArchive(members).bytes;
    WriteMainArchive(top, inner);
    FillMountTable(mainName);
}

}  // namespace files_test
