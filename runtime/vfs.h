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
// entries are found whatever their letter case (an exact match first, else
// the first name in byte order that differs only in case); a missing last
// component keeps the spelling given (so it can be created). On a failure
// `why`, when given, says the cause in words, naming the part of the path
// that stopped it ("the folder \"data\" is missing", "\"data/main.arc\" is a
// link to \"/x\", outside the device's folder").
std::optional<Resolved> Resolve(std::string_view guestPath, ResolveError* error = nullptr, std::string* why = nullptr);
// The same for a path inside `folder` (no device: "Data\File.bin"), by the same rules and with
// the same causes, before any device is mapped there (the start-up's check of the game data
// folder). kNoDevice: the folder itself cannot be resolved.
std::optional<Resolved> ResolveInFolder(const std::filesystem::path& folder, std::string_view path,
                                        ResolveError* error = nullptr, std::string* why = nullptr);

// Whether two names of a folder are the same but for letter case, as a
// guest path's names are matched (every program finds the game's files, its
// image among them, by this one rule).
bool SameNameAnyCase(std::string_view a, std::string_view b);

}  // namespace zuk::vfs
