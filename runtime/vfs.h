// Guest devices mapped onto host folders: "game:\Data\File.bin" names a file
// under the folder given for device "game". Device names and path letters are
// matched without regard to case, backslashes and slashes both separate, and
// a resolved path never leaves its device's folder (not through "..", not
// through a symbolic link).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::vfs {

// Maps `device` (without the colon) onto `root`; an empty root removes it
// (and the device's files in memory, below).
void SetDeviceRoot(std::string device, std::filesystem::path root);
void ClearDevices();

// A device whose files are held in memory, not on disk (an opened save's
// checked copies: opening it needs no room to write). Names are one path
// component each, matched without regard to case; the map takes them in any
// case. Setting files replaces the device's folder, if it had one.
using MemoryFile = std::shared_ptr<const std::vector<uint8_t>>;
using MemoryFiles = std::map<std::string, MemoryFile>;
void SetDeviceFiles(std::string device, MemoryFiles files);
// True when `guestPath` names a device held in memory; `*file` is then the
// file's bytes, or null when the device has no file of that name.
bool FindMemoryFile(std::string_view guestPath, MemoryFile* file);

enum class ResolveError {
    kNone,
    kNoDevice,       // no "device:" prefix, or a device nobody mapped
    kBadPath,        // an empty or malformed name, or a NUL inside
    kOutsideRoot,    // ".." or a link that would leave the device's folder
    kParentMissing,  // a folder on the way does not exist
};

struct Resolved {
    std::filesystem::path path;  // the host path
    bool exists = false;         // the file or folder is there
};

// Resolves a guest path to a host path under its device's folder. Existing
// entries are found whatever their letter case; a missing last component
// keeps the spelling given (so it can be created).
std::optional<Resolved> Resolve(std::string_view guestPath, ResolveError* error = nullptr);
// The same for a path inside `folder` (no device: "Data\File.bin"), by the same rules, before
// any device is mapped there (the start-up's check of the game data folder). kNoDevice: the
// folder itself cannot be resolved.
std::optional<Resolved> ResolveInFolder(const std::filesystem::path& folder, std::string_view path,
                                        ResolveError* error = nullptr);

}  // namespace zuk::vfs
