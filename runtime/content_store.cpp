// The content store: crash-safe save files under the user-data folder.
#include "zuk/content_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "zuk/log.h"

namespace zuk::content {

namespace {

void PutWord(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}
uint32_t GetWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
           at[3];
}

uint32_t Crc(std::span<const uint8_t> data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt: feed large spans in pieces.
    size_t done = 0;
    while (done < data.size()) {
        size_t piece = std::min<size_t>(data.size() - done, 1u << 30);
        crc = crc32(crc, data.data() + done, static_cast<uInt>(piece));
        done += piece;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t ErrorFromErrno(int e) {
    if (e == ENOSPC || e == EDQUOT) return kErrorDiskFull;
    if (e == ENOENT || e == ENODEV || e == ENXIO) return kErrorDeviceGone;
    return kErrorShortTransfer;
}

// Reads a whole file, refusing one larger than a save can be.
bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& problem) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ENOENT ? "missing" : std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "is not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxSaveBytes + kSaveHeaderSize) {
        ::close(fd);
        problem = "is larger than any save";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != out.size()) {
        problem = "could not be read whole";
        return false;
    }
    return true;
}

bool FlushFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

constexpr const char* kTempSuffix = ".new";
constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kBackupTempSuffix = ".bak.new";
constexpr const char* kBadSuffix = ".bad";
// Marks a content folder as one the store made.
constexpr const char* kMarkerName = ".content";

}  // namespace

const char* StepName(Step step) {
    static constexpr const char* kNames[] = {
        "create the temporary file", "write the temporary file",         "flush the temporary file",
        "close the temporary file",  "move the damaged save aside",      "link the backup",
        "rename the backup",         "rename the new save over the old", "flush the folder"};
    auto i = static_cast<uint32_t>(step);
    return i < std::size(kNames) ? kNames[i] : "?";
}

std::vector<uint8_t> SealSave(std::span<const uint8_t> data) {
    std::vector<uint8_t> file(kSaveHeaderSize + data.size());
    PutWord(&file[0], kSaveMagic);
    PutWord(&file[4], kSaveVersion);
    PutWord(&file[8], static_cast<uint32_t>(data.size()));
    PutWord(&file[12], Crc(data));
    if (!data.empty()) std::memcpy(&file[kSaveHeaderSize], data.data(), data.size());
    return file;
}

HeaderCheck CheckSaveFile(std::span<const uint8_t> file) {
    HeaderCheck check;
    if (file.size() < kSaveHeaderSize) {
        check.problem = "is shorter than its header (" + std::to_string(file.size()) + " bytes)";
        return check;
    }
    if (GetWord(&file[0]) != kSaveMagic) {
        check.problem = "is not a save file (wrong magic)";
        return check;
    }
    if (uint32_t version = GetWord(&file[4]); version != kSaveVersion) {
        check.problem = "has save version " + std::to_string(version) + ", not " + std::to_string(kSaveVersion);
        return check;
    }
    uint32_t length = GetWord(&file[8]);
    if (length > kMaxSaveBytes || length != file.size() - kSaveHeaderSize) {
        check.problem = "says " + std::to_string(length) + " bytes of data but holds " +
                        std::to_string(file.size() - kSaveHeaderSize) + " (truncated or damaged)";
        return check;
    }
    if (Crc(file.subspan(kSaveHeaderSize)) != GetWord(&file[12])) {
        check.problem = "fails its checksum (damaged)";
        return check;
    }
    check.ok = true;
    return check;
}

ContentStore::ContentStore(std::filesystem::path root) : root_(std::move(root)) {}

bool ContentStore::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxContentName) return false;
    if (name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::filesystem::path ContentStore::ContentFolder(std::string_view profile, std::string_view device,
                                                  std::string_view content) const {
    if (!IsValidName(profile) || !IsValidName(device) || !IsValidName(content)) return {};
    return root_ / std::string(profile) / std::string(device) / std::string(content);
}

uint32_t ContentStore::Write(std::string_view profile, std::string_view device, std::string_view content,
                             std::string_view file, std::span<const uint8_t> data) {
    std::filesystem::path folder = ContentFolder(profile, device, content);
    if (folder.empty() || !IsValidName(file) || data.size() > kMaxSaveBytes) {
        ZUK_LOG_ERROR("io", "save: refused content name or size ({} bytes)", data.size());
        return kErrorNotFound;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        ZUK_LOG_ERROR("io", "save: cannot make {}: {}", folder.string(), ec.message());
        return ErrorFromErrno(ec.value());
    }
    if (!std::filesystem::exists(folder / kMarkerName)) {
        int fd = ::open((folder / kMarkerName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    std::string name(file);
    std::filesystem::path current = folder / name;
    std::filesystem::path temp = folder / (name + kTempSuffix);
    std::filesystem::path backup = folder / (name + kBackupSuffix);
    std::filesystem::path backupTemp = folder / (name + kBackupTempSuffix);

    int fd = -1;
    auto fail = [&](Step step, uint32_t code) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        ZUK_LOG_ERROR("io", "save {}: could not {} (error {}); the previous save is kept", current.string(),
                      StepName(step), code);
        return code;
    };
    // Before each step: a cut stops the save where a crash would; an
    // injected error fails it.
    auto gate = [&](Step step) -> uint32_t {
        if (step == cut_at) return 0xFFFFFFFFu;
        return inject ? inject(step) : 0;
    };
    auto cut = [&]() {
        if (fd >= 0) ::close(fd);
        return 0xFFFFFFFFu;
    };
    std::vector<uint8_t> sealed = SealSave(data);

    if (uint32_t g = gate(Step::CreateTemp)) return g == 0xFFFFFFFFu ? cut() : fail(Step::CreateTemp, g);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Step::CreateTemp, ErrorFromErrno(errno));

    if (uint32_t g = gate(Step::WriteTemp)) return g == 0xFFFFFFFFu ? cut() : fail(Step::WriteTemp, g);
    for (size_t done = 0; done < sealed.size();) {
        ssize_t n = ::write(fd, sealed.data() + done, sealed.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(Step::WriteTemp, n < 0 ? ErrorFromErrno(errno) : kErrorShortTransfer);
        done += static_cast<size_t>(n);
    }
    if (uint32_t g = gate(Step::FlushTemp)) return g == 0xFFFFFFFFu ? cut() : fail(Step::FlushTemp, g);
    if (::fsync(fd) != 0) return fail(Step::FlushTemp, ErrorFromErrno(errno));
    if (uint32_t g = gate(Step::CloseTemp)) return g == 0xFFFFFFFFu ? cut() : fail(Step::CloseTemp, g);
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0) return fail(Step::CloseTemp, ErrorFromErrno(errno));

    // The current save: kept as the backup when it is good, moved aside when
    // it is damaged (never deleted, never applied).
    std::vector<uint8_t> old;
    std::string problem;
    bool haveCurrent = ReadWhole(current, old, problem);
    if (!haveCurrent && problem != "missing") {
        if (uint32_t g = gate(Step::MoveAsideBad)) return g == 0xFFFFFFFFu ? cut() : fail(Step::MoveAsideBad, g);
        if (::rename(current.c_str(), (folder / (name + kBadSuffix)).c_str()) != 0)
            return fail(Step::MoveAsideBad, ErrorFromErrno(errno));
        ZUK_LOG_WARN("io", "save {}: the file on disk {}; it was moved aside as {}{}", current.string(), problem, name,
                     kBadSuffix);
    } else if (haveCurrent) {
        if (HeaderCheck check = CheckSaveFile(old); !check.ok) {
            if (uint32_t g = gate(Step::MoveAsideBad)) return g == 0xFFFFFFFFu ? cut() : fail(Step::MoveAsideBad, g);
            if (::rename(current.c_str(), (folder / (name + kBadSuffix)).c_str()) != 0)
                return fail(Step::MoveAsideBad, ErrorFromErrno(errno));
            ZUK_LOG_WARN("io", "save {}: the file on disk {}; it was moved aside as {}{}", current.string(),
                         check.problem, name, kBadSuffix);
        } else {
            if (uint32_t g = gate(Step::LinkBackupTemp))
                return g == 0xFFFFFFFFu ? cut() : fail(Step::LinkBackupTemp, g);
            ::unlink(backupTemp.c_str());
            if (::link(current.c_str(), backupTemp.c_str()) != 0)
                return fail(Step::LinkBackupTemp, ErrorFromErrno(errno));
            if (uint32_t g = gate(Step::RenameBackup)) return g == 0xFFFFFFFFu ? cut() : fail(Step::RenameBackup, g);
            if (::rename(backupTemp.c_str(), backup.c_str()) != 0)
                return fail(Step::RenameBackup, ErrorFromErrno(errno));
        }
    }
    if (uint32_t g = gate(Step::RenameOver)) return g == 0xFFFFFFFFu ? cut() : fail(Step::RenameOver, g);
    if (::rename(temp.c_str(), current.c_str()) != 0) return fail(Step::RenameOver, ErrorFromErrno(errno));
    if (uint32_t g = gate(Step::FlushFolder)) {
        if (g == 0xFFFFFFFFu) return cut();
        // The new save is in place; only its durability is in doubt.
        ZUK_LOG_ERROR("io", "save {}: could not flush the folder (error {})", current.string(), g);
        return g;
    }
    if (!FlushFolder(folder)) {
        ZUK_LOG_ERROR("io", "save {}: could not flush the folder", current.string());
        return ErrorFromErrno(errno);
    }
    return kErrorNone;
}

ReadResult ContentStore::Read(std::string_view profile, std::string_view device, std::string_view content,
                              std::string_view file) const {
    ReadResult result;
    std::filesystem::path folder = ContentFolder(profile, device, content);
    if (folder.empty() || !IsValidName(file)) {
        result.error = kErrorNotFound;
        result.message = "the save's name is not allowed";
        return result;
    }
    std::string name(file);
    std::filesystem::path current = folder / name;
    std::vector<uint8_t> bytes;
    std::string problem;
    std::string currentProblem;
    if (ReadWhole(current, bytes, problem)) {
        HeaderCheck check = CheckSaveFile(bytes);
        if (check.ok) {
            result.data.assign(bytes.begin() + kSaveHeaderSize, bytes.end());
            return result;
        }
        currentProblem = check.problem;
    } else {
        currentProblem = problem;
    }
    std::filesystem::path backup = folder / (name + kBackupSuffix);
    bytes.clear();
    if (ReadWhole(backup, bytes, problem)) {
        HeaderCheck check = CheckSaveFile(bytes);
        if (check.ok) {
            result.data.assign(bytes.begin() + kSaveHeaderSize, bytes.end());
            result.fromBackup = true;
            result.message = "The save " + current.string() + " " + currentProblem + "; the previous save (" + name +
                             kBackupSuffix + ") was loaded instead.";
            ZUK_LOG_WARN("io", "{}", result.message);
            return result;
        }
        problem = check.problem;
    }
    bool nothing = currentProblem == "missing" && problem == "missing";
    result.error = nothing ? kErrorNotFound : kErrorCorrupt;
    result.message = nothing ? "no save at " + current.string()
                             : "The save " + current.string() + " " + currentProblem + ", and its backup " + problem +
                                   "; nothing was loaded.";
    if (!nothing) ZUK_LOG_ERROR("io", "{}", result.message);
    return result;
}

bool ContentStore::Exists(std::string_view profile, std::string_view device, std::string_view content,
                          std::string_view file) const {
    std::filesystem::path folder = ContentFolder(profile, device, content);
    if (folder.empty() || !IsValidName(file)) return false;
    std::error_code ec;
    std::string name(file);
    return std::filesystem::exists(folder / name, ec) || std::filesystem::exists(folder / (name + kBackupSuffix), ec);
}

std::vector<std::string> ContentStore::List(std::string_view profile, std::string_view device) const {
    std::vector<std::string> names;
    if (!IsValidName(profile) || !IsValidName(device)) return names;
    std::error_code ec;
    std::filesystem::path base = root_ / std::string(profile) / std::string(device);
    for (auto it = std::filesystem::directory_iterator(base, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!IsValidName(name)) continue;
        if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
        if (!std::filesystem::exists(it->path() / kMarkerName, ec)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zuk::content
