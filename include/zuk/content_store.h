// The content store: saves kept as real files under the user-data folder,
// user_data_root/<profile>/<device>/<content>/<file>, written so that no
// interruption ever loses the previous save.
//
// A file is a header (magic, version, length, CRC-32 of the data) followed by
// the data. A write goes to a fresh file at a temporary name in the same folder
// (whatever lay there, a pipe or a link among them, is removed first, never
// opened) and is flushed; the current save is then kept as "<file>.bak" (a
// hard link, so the current name never goes missing), the new file is renamed
// over the current one and the folder is flushed. A current file that fails its header, or that the
// host will not hand over (a permission), is never applied nor deleted: the next save moves it aside
// to the next of "<file>.bad.1", "<file>.bad.2", ..., never over one set aside before; the 8 latest
// are kept, and the log names each older one as it goes. A read takes the
// current file, else the .bak (and says so), else fails: as damaged only when
// the copies were read and failed their check, as an I/O error (the files are
// kept, a later read may succeed) when one could not be read.
//
// A folder the store made holds a ".content" marker; one that lost it (copied
// without hidden files) but holds a save gets it back when listed.
//
// Saves are outside input: nothing read is trusted before its header, length
// and checksum have been checked, and only regular files are opened.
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
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorNotFound = 2;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorIoDevice = 1117;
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

// The console error code for a host errno: 112 for a full disk, 5 for a
// refused or read-only folder, 1167 for a missing one, else 1117 (an I/O
// error; never one of the codes that mean a damaged save).
uint32_t ErrorFromErrno(int error);
// Reads the whole regular file at `path`, at most `limit` bytes. Anything else
// there (a pipe, a device, a folder) is refused without being opened. 0, or
// an errno value with `problem` in words: ENOENT no file ("missing"), EINVAL
// not a regular file (a link included) or larger than `limit`, others the
// failure's own. Nothing at the name is waited on.
int ReadRegularFile(const std::filesystem::path& path, size_t limit, std::vector<uint8_t>& out, std::string& problem);
// Writes `data` as the whole file at `path` (created or truncated) and closes
// it; 0, or the errno of the step that failed with `problem` in words.
int WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> data, std::string& problem);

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
    // Reads only the .bak of a save (a caller whose own check refused the
    // current one); fromBackup is set when it was read.
    ReadResult ReadBackup(std::string_view profile, std::string_view device, std::string_view content,
                          std::string_view file) const;
    // The content folders on a device that hold a save, sorted: those the store
    // made, and those that lost their marker beside an intact save or one that
    // cannot be read now (the marker is put back, and the log says so; a read
    // of the unreadable one then fails as an I/O error). A folder whose saves
    // are all gone (a first save cut short, files deleted) is not listed.
    std::vector<std::string> List(std::string_view profile, std::string_view device);
    // The saves a content folder holds, by their current names, sorted: each
    // regular file with a current name or its .bak (temporary files and the
    // generations set aside do not count).
    std::vector<std::string> SaveFiles(std::string_view profile, std::string_view device,
                                       std::string_view content) const;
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
