#include "runtime/vfs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "zuk/filesystem.h"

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

std::optional<Resolved> Fail(ResolveError* error, ResolveError code, std::string* why = nullptr,
                             std::string cause = {}) {
    if (error) *error = code;
    if (why) *why = std::move(cause);
    return std::nullopt;
}

// The components given so far, for a message: "data/main.arc".
std::string Shown(const std::vector<std::string>& parts, size_t count) {
    std::string shown;
    for (size_t i = 0; i < count && i < parts.size(); ++i) shown += (i ? "/" : "") + parts[i];
    return shown;
}

// Why `path`, an entry the walk found, could not be followed inside `root`:
// the first link on its way that leads outside the root or to nothing.
std::string LinkCause(const fs::path& root, const fs::path& path, std::string_view rootName) {
    fs::path prefix = root;
    fs::path shown;
    for (const fs::path& part : path.lexically_relative(root)) {
        prefix /= part;
        shown /= part;
        std::error_code ec;
        if (fs::symlink_status(prefix, ec).type() != fs::file_type::symlink) continue;
        const fs::path target = fs::read_symlink(prefix, ec);
        std::error_code real_ec;
        const fs::path real = fs::canonical(prefix, real_ec);
        if (real_ec)
            return "\"" + shown.generic_string() + "\" is a link to \"" + target.string() + "\", which is missing";
        if (!IsWithin(real, root))
            return "\"" + shown.generic_string() + "\" is a link to \"" + target.string() + "\", outside " +
                   std::string(rootName);
    }
    return "it leads outside " + std::string(rootName);
}

}  // namespace

bool SameNameAnyCase(std::string_view a, std::string_view b) { return zuk::string::utf8_equal_case(a, b); }

namespace {

// The entry of `folder` named `name`, matched exactly first, then without
// case (the first of such names in byte order, so that a folder holding two
// spellings answers the same on every run).
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::path exact = folder / name;
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!SameNameAnyCase(entry, name)) continue;
        if (!found || entry < found->filename().string()) found = it->path();
    }
    return found;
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

// The walk below `root` (canonical) along the parts of `rest` ("\\" or "/" between them), the
// one rule of Resolve and ResolveInFolder; `rootName` names the root in a cause ("the device's
// folder").
std::optional<Resolved> ResolveBelow(const fs::path& root, std::string_view rest, std::string_view rootName,
                                     ResolveError* error, std::string* why) {
    // Split into components; "." is dropped, ".." steps back but never above the root.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                return Fail(error, ResolveError::kOutsideRoot, why, "\"..\" leads outside " + std::string(rootName));
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (part.find(':') != std::string_view::npos)
                return Fail(error, ResolveError::kBadPath, why, "a name in it holds a colon");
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
        if (entry && i + 1 < parts.size() && !fs::is_directory(*entry, notDirectory)) {
            std::string kind = zuk::filesystem::DescribeNotAFile(*entry);
            if (kind.empty() || kind == "is a link") kind = fs::exists(*entry, notDirectory) ? "is a file" : "";
            if (kind.empty()) return Fail(error, ResolveError::kParentMissing, why, LinkCause(root, *entry, rootName));
            if (const size_t comma = kind.find(','); comma != std::string::npos) kind.resize(comma);
            return Fail(error, ResolveError::kParentMissing, why,
                        "\"" + Shown(parts, i + 1) + "\" " + kind + ", not a folder");
        }
        if (!entry) {
            if (i + 1 < parts.size())
                return Fail(error, ResolveError::kParentMissing, why,
                            "the folder \"" + Shown(parts, i + 1) + "\" is missing");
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
        if (exists) return Fail(error, ResolveError::kOutsideRoot, why, LinkCause(root, current, rootName));
        return Fail(error, ResolveError::kParentMissing, why, "its folder cannot be looked at: " + ec.message());
    }
    if (!IsWithin(real, root)) return Fail(error, ResolveError::kOutsideRoot, why, LinkCause(root, current, rootName));
    return Resolved{real, exists};
}

}  // namespace

std::optional<Resolved> Resolve(std::string_view guestPath, ResolveError* error, std::string* why) {
    if (error) *error = ResolveError::kNone;
    if (why) why->clear();
    if (guestPath.find('\0') != std::string_view::npos)
        return Fail(error, ResolveError::kBadPath, why, "its name holds a NUL");
    size_t colon = guestPath.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return Fail(error, ResolveError::kNoDevice, why, "it names no device");
    fs::path root;
    {
        Devices& d = Table();
        std::lock_guard lock(d.mutex);
        auto it = d.roots.find(Lower(guestPath.substr(0, colon)));
        if (it == d.roots.end()) return Fail(error, ResolveError::kNoDevice, why, "its device has no folder");
        root = it->second;
    }
    return ResolveBelow(root, guestPath.substr(colon + 1), "the device's folder", error, why);
}

std::optional<Resolved> ResolveInFolder(const fs::path& folder, std::string_view path, ResolveError* error,
                                        std::string* why) {
    if (error) *error = ResolveError::kNone;
    if (why) why->clear();
    if (path.find('\0') != std::string_view::npos)
        return Fail(error, ResolveError::kBadPath, why, "its name holds a NUL");
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return Fail(error, ResolveError::kNoDevice, why, "the folder cannot be reached: " + ec.message());
    return ResolveBelow(root, path, "the folder", error, why);
}

}  // namespace zuk::vfs
