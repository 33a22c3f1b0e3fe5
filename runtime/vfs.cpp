#include "runtime/vfs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace zuk::vfs {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

struct Devices {
    std::mutex mutex;
    std::map<std::string, fs::path> roots;      // lower-case device name -> canonical root
    std::map<std::string, MemoryFiles> memory;  // lower-case device name -> lower-case file name -> bytes
};

std::string DeviceKey(std::string_view device) {
    std::string key = Lower(device);
    if (!key.empty() && key.back() == ':') key.pop_back();
    return key;
}

Devices& Table() {
    static Devices devices;
    return devices;
}

// True when `path` is `root` or lies below it (both canonical).
bool IsWithin(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// The entry of `folder` named `name`, matched exactly first, then without case.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::path exact = folder / name;
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    std::string wanted = Lower(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (Lower(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

std::optional<Resolved> Fail(ResolveError* error, ResolveError code) {
    if (error) *error = code;
    return std::nullopt;
}

}  // namespace

void SetDeviceRoot(std::string device, fs::path root) {
    Devices& d = Table();
    std::lock_guard lock(d.mutex);
    std::string key = DeviceKey(device);
    d.memory.erase(key);
    if (root.empty()) {
        d.roots.erase(key);
        return;
    }
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(root, ec), ec);
    d.roots[key] = ec ? root : canonical;
}

void ClearDevices() {
    Devices& d = Table();
    std::lock_guard lock(d.mutex);
    d.roots.clear();
    d.memory.clear();
}

void SetDeviceFiles(std::string device, MemoryFiles files) {
    Devices& d = Table();
    std::lock_guard lock(d.mutex);
    std::string key = DeviceKey(device);
    d.roots.erase(key);
    MemoryFiles byName;
    for (auto& [name, bytes] : files) byName[Lower(name)] = std::move(bytes);
    d.memory[key] = std::move(byName);
}

bool FindMemoryFile(std::string_view guestPath, MemoryFile* file) {
    *file = nullptr;
    size_t colon = guestPath.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    Devices& d = Table();
    std::lock_guard lock(d.mutex);
    auto device = d.memory.find(Lower(guestPath.substr(0, colon)));
    if (device == d.memory.end()) return false;
    // One component after the device, "." parts and separators aside.
    std::string name;
    std::string_view rest = guestPath.substr(colon + 1);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!name.empty()) return true;  // a sub-folder: no such file
            name = std::string(part);
        }
        start = end + 1;
    }
    if (name.empty() || name == ".." || name.find('\0') != std::string::npos) return true;
    auto it = device->second.find(Lower(name));
    if (it != device->second.end()) *file = it->second;
    return true;
}

namespace {

// The walk below `root` (canonical) along the parts of `rest` ("\\" or "/" between them).
std::optional<Resolved> ResolveBelow(const fs::path& root, std::string_view rest, ResolveError* error) {
    // Split into components; "." is dropped, ".." steps back but never above the root.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return Fail(error, ResolveError::kOutsideRoot);
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (part.find(':') != std::string_view::npos) return Fail(error, ResolveError::kBadPath);
            parts.emplace_back(part);
        }
        start = end + 1;
    }

    // Walk down from the root, matching each existing entry without case.
    fs::path current = root;
    bool exists = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::optional<fs::path> entry = FindEntry(current, parts[i]);
        std::error_code notDirectory;
        if (entry && i + 1 < parts.size() && !fs::is_directory(*entry, notDirectory))
            return Fail(error, ResolveError::kParentMissing);
        if (!entry) {
            if (i + 1 < parts.size()) return Fail(error, ResolveError::kParentMissing);
            current /= parts[i];
            exists = false;
            break;
        }
        current = *entry;
    }

    // Follow links to where the entry really is; it must still be inside the root.
    std::error_code ec;
    fs::path real = exists ? fs::canonical(current, ec) : fs::weakly_canonical(current, ec);
    if (ec) {
        if (exists) return Fail(error, ResolveError::kOutsideRoot);  // a dangling link
        return Fail(error, ResolveError::kParentMissing);
    }
    if (!IsWithin(real, root)) return Fail(error, ResolveError::kOutsideRoot);
    return Resolved{real, exists};
}

}  // namespace

std::optional<Resolved> Resolve(std::string_view guestPath, ResolveError* error) {
    if (error) *error = ResolveError::kNone;
    if (guestPath.find('\0') != std::string_view::npos) return Fail(error, ResolveError::kBadPath);
    size_t colon = guestPath.find(':');
    if (colon == std::string_view::npos || colon == 0) return Fail(error, ResolveError::kNoDevice);
    fs::path root;
    {
        Devices& d = Table();
        std::lock_guard lock(d.mutex);
        auto it = d.roots.find(Lower(guestPath.substr(0, colon)));
        if (it == d.roots.end()) return Fail(error, ResolveError::kNoDevice);
        root = it->second;
    }
    return ResolveBelow(root, guestPath.substr(colon + 1), error);
}

std::optional<Resolved> ResolveInFolder(const fs::path& folder, std::string_view path, ResolveError* error) {
    if (error) *error = ResolveError::kNone;
    if (path.find('\0') != std::string_view::npos) return Fail(error, ResolveError::kBadPath);
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return Fail(error, ResolveError::kNoDevice);
    return ResolveBelow(root, path, error);
}

}  // namespace zuk::vfs
