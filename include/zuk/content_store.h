// The content store: saves kept as real files under the user-data folder,
// user_data_root/<profile>/<device>/<content>/<file>, written so that no
// interruption ever loses the previous save.
//
// A file is a header (magic, version, length, CRC-32 of the data) followed by
// the data. A write goes to a temporary name in the same folder and is flushed;
// the current save is then kept as "<file>.bak" (a hard link, so the current
// name never goes missing), the new file is renamed over the current one and
// the folder is flushed. A current file that fails its header is never applied
// nor deleted: the next save moves it aside to "<file>.bad". A read takes the
// current file, else the .bak (and says so), else fails.
//
// Saves are outside input: nothing read is trusted before its header, length
// and checksum have been checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::content {

// Console error codes the store answers with (0 = success).
inline constexpr uint32_t kErrorNone = 0;
inline constexpr uint32_t kErrorNotFound = 2;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorDeviceGone = 1167;
inline constexpr uint32_t kErrorShortTransfer = 1392;
inline constexpr uint32_t kErrorCorrupt = 1393;

inline constexpr uint32_t kSaveMagic = 0x5A534156;  // "ZSAV"
inline constexpr uint32_t kSaveVersion = 1;
inline constexpr size_t kSaveHeaderSize = 16;
// The longest save the store takes (the game's are a few KiB).
inline constexpr uint32_t kMaxSaveBytes = 16u << 20;
// A content (folder) name: at most 42 characters, no separators, not "." or "..".
inline constexpr size_t kMaxContentName = 42;

// What a header check found.
struct HeaderCheck {
    bool ok = false;
    std::string problem;  // why not, in words
};
// Checks a whole file's bytes: header, version, length and checksum.
HeaderCheck CheckSaveFile(std::span<const uint8_t> file);
// The file's bytes for `data`.
std::vector<uint8_t> SealSave(std::span<const uint8_t> data);

// The file operations a save goes through, in order; a test may cut a save at
// any of them (the operation and everything after it do not happen) or make
// one fail with an error code.
enum class Step : uint32_t {
    CreateTemp,
    WriteTemp,
    FlushTemp,
    CloseTemp,
    MoveAsideBad,
    LinkBackupTemp,
    RenameBackup,
    RenameOver,
    FlushFolder,
    Count,
};
const char* StepName(Step step);

struct ReadResult {
    uint32_t error = kErrorNone;
    std::vector<uint8_t> data;
    bool fromBackup = false;  // the current file was missing or damaged; the .bak was read
    std::string message;      // what went wrong, for the log and the player
};

class ContentStore {
public:
    explicit ContentStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // user_data_root/<profile>/<device>/<content>; empty when a name is not allowed.
    std::filesystem::path ContentFolder(std::string_view profile, std::string_view device,
                                        std::string_view content) const;
    static bool IsValidName(std::string_view name);

    // Writes a save crash-safely; 0 or an error code (the old save stays).
    uint32_t Write(std::string_view profile, std::string_view device, std::string_view content, std::string_view file,
                   std::span<const uint8_t> data);
    ReadResult Read(std::string_view profile, std::string_view device, std::string_view content,
                    std::string_view file) const;
    // The content folders the store made on a device, sorted.
    std::vector<std::string> List(std::string_view profile, std::string_view device) const;
    bool Exists(std::string_view profile, std::string_view device, std::string_view content,
                std::string_view file) const;

    // Tests: before each step this is asked; a non-zero answer fails the step
    // with that code. Cuts are modelled by `cut_at`: the save stops before that
    // step, leaving the files as a crash there would.
    std::function<uint32_t(Step)> inject;
    Step cut_at = Step::Count;

private:
    std::filesystem::path root_;
};

}  // namespace zuk::content
