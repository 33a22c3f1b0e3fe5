// The content store: crash-safe save files under the user-data folder.
#include "zuk/content_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "zuk/filesystem.h"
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
// How many generations set aside (damaged or unreadable) a save keeps:
// "<file>.bad.1", "<file>.bad.2", ... numbered as they were set aside (an
// older store's single "<file>.bad" counts as the first).
constexpr uint32_t kBadKept = 8;
// Marks a content folder as one the store made.
constexpr const char* kMarkerName = ".content";

// What reading one copy of a save found.
enum class Copy { Good, Missing, Damaged, Unreadable };
struct CopyRead {
    Copy copy = Copy::Missing;
    int error = 0;  // errno of an unreadable copy
    std::string problem;
};

CopyRead ReadCopy(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    CopyRead r;
    r.error = ReadRegularFile(path, kMaxSaveBytes + kSaveHeaderSize, bytes, r.problem);
    if (r.error == ENOENT) {
        r.copy = Copy::Missing;
    } else if (r.error == EINVAL) {
        r.copy = Copy::Damaged;
    } else if (r.error != 0) {
        // One name for it wherever it is met, the read's message and the
        // save's alike: not damage, a file the host would not hand over.
        r.copy = Copy::Unreadable;
        r.problem = std::string("cannot be read: ") + std::strerror(r.error);
    } else if (HeaderCheck check = CheckSaveFile(bytes); !check.ok) {
        r.copy = Copy::Damaged;
        r.problem = check.problem;
    } else {
        r.copy = Copy::Good;
    }
    return r;
}

// The failure of a read that found no good copy.
void FailRead(ReadResult& result, const std::filesystem::path& current, const CopyRead& first, const CopyRead& backup) {
    const CopyRead* unreadable = first.copy == Copy::Unreadable    ? &first
                                 : backup.copy == Copy::Unreadable ? &backup
                                                                   : nullptr;
    if (first.copy == Copy::Missing && backup.copy == Copy::Missing) {
        result.error = kErrorNotFound;
        result.message = "no save at " + current.string();
        return;
    }
    std::string what = "The save " + current.string() + " " + first.problem + ", and its backup " + backup.problem;
    if (unreadable) {
        // Not damage: the files stay as they are and a later read may work.
        result.error = ErrorFromErrno(unreadable->error);
        result.message = what + "; nothing was loaded and the files are kept.";
    } else {
        result.error = kErrorCorrupt;
        result.message = what + "; nothing was loaded.";
    }
    ZUK_LOG_ERROR("io", "{}", result.message);
}

// The number of a generation set aside: 0 for "<name>.bad", N for
// "<name>.bad.N"; none for any other name.
std::optional<uint32_t> BadNumber(std::string_view entry, std::string_view name) {
    const std::string bad = std::string(name) + kBadSuffix;
    if (entry == bad) return 0u;
    if (entry.size() <= bad.size() + 1 || entry.substr(0, bad.size()) != bad || entry[bad.size()] != '.')
        return std::nullopt;
    uint32_t n = 0;
    for (char c : entry.substr(bad.size() + 1)) {
        if (c < '0' || c > '9' || n > 100000000u) return std::nullopt;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return n == 0 ? std::nullopt : std::optional<uint32_t>(n);
}

// The generations of `name` set aside in `folder`, oldest first.
std::vector<std::pair<uint32_t, std::string>> SetAside(const std::filesystem::path& folder, std::string_view name) {
    std::vector<std::pair<uint32_t, std::string>> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (std::optional<uint32_t> n = BadNumber(entry, name)) found.emplace_back(*n, std::move(entry));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Moves `current` aside under the next free generation's name, never over
// another one; the name it took, or empty with errno set.
std::string MoveAside(const std::filesystem::path& folder, const std::string& name,
                      const std::filesystem::path& current) {
    std::vector<std::pair<uint32_t, std::string>> kept = SetAside(folder, name);
    uint32_t next = kept.empty() ? 1 : kept.back().first + 1;
    for (int attempt = 0; attempt < 64; ++attempt, ++next) {
        std::string aside = name + kBadSuffix + "." + std::to_string(next);
        const std::filesystem::path to = folder / aside;
        if (::renameat2(AT_FDCWD, current.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        // A file system without the no-replace rename: looked at first.
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) continue;
        if (::rename(current.c_str(), to.c_str()) == 0) return aside;
        return {};
    }
    errno = EEXIST;
    return {};
}

// Past the generations a save keeps, the oldest go, each named in the log.
void PruneSetAside(const std::filesystem::path& folder, const std::string& name, const std::filesystem::path& current) {
    std::vector<std::pair<uint32_t, std::string>> kept = SetAside(folder, name);
    for (size_t i = 0; i + kBadKept < kept.size(); ++i) {
        const std::filesystem::path old = folder / kept[i].second;
        if (::unlink(old.c_str()) == 0)
            ZUK_LOG_WARN("io", "save {}: {} generations set aside are kept; the oldest, {}, was removed",
                         current.string(), kBadKept, kept[i].second);
        else
            ZUK_LOG_WARN("io", "save {}: the oldest generation set aside, {}, could not be removed: {}",
                         current.string(), kept[i].second, std::strerror(errno));
    }
}

}  // namespace

uint32_t ErrorFromErrno(int e) {
    if (e == ENOSPC || e == EDQUOT || e == EFBIG) return kErrorDiskFull;
    if (e == EACCES || e == EPERM || e == EROFS) return kErrorAccessDenied;
    if (e == ENOENT || e == ENODEV || e == ENXIO || e == ENOTDIR) return kErrorDeviceGone;
    return kErrorIoDevice;
}

int ReadRegularFile(const std::filesystem::path& path, size_t limit, std::vector<uint8_t>& out, std::string& problem) {
    auto failed = [&](int e, std::string what) {
        problem = std::move(what);
        return e;
    };
    // Nothing but a regular file is opened, and nothing waits: a pipe or a
    // device there is refused at once.
    const zuk::filesystem::OpenedFile opened = zuk::filesystem::OpenRegularFile(path, O_RDONLY);
    if (opened.outcome == zuk::filesystem::OpenOutcome::kMissing) return failed(ENOENT, "missing");
    if (opened.outcome == zuk::filesystem::OpenOutcome::kRefused) return failed(EINVAL, opened.why);
    if (opened.outcome != zuk::filesystem::OpenOutcome::kOpened) return failed(opened.error, opened.why);
    const int fd = opened.fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return failed(e, std::string("cannot be looked at: ") + std::strerror(e));
    }
    if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return failed(EINVAL, "is larger than any save");
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    int error = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (error != 0) return failed(error, std::string("could not be read: ") + std::strerror(error));
    if (got != out.size()) return failed(EIO, "could not be read whole (it shrank while read)");
    return 0;
}

int WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> data, std::string& problem) {
    auto failed = [&](int e, const char* step) {
        problem = std::string("could not ") + step + ": " + std::strerror(e);
        return e;
    };
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failed(errno, "be created");
    for (size_t done = 0; done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            return failed(e, "be written");
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return failed(errno, "be closed");
    return 0;
}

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
    std::string name(file);
    std::filesystem::path current = folder / name;
    std::filesystem::path temp = folder / (name + kTempSuffix);
    std::filesystem::path backup = folder / (name + kBackupSuffix);
    std::filesystem::path backupTemp = folder / (name + kBackupTempSuffix);

    int fd = -1;
    auto fail = [&](Step step, uint32_t code, std::string_view cause) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        ZUK_LOG_ERROR("io", "save {}: could not {} ({}, error {}); the previous save is kept", current.string(),
                      StepName(step), cause, code);
        return code;
    };
    // A failed file operation: its errno names the cause.
    auto failErrno = [&](Step step) {
        int e = errno;
        return fail(step, ErrorFromErrno(e), std::strerror(e));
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
    auto stop = [&](Step step, uint32_t g) { return g == 0xFFFFFFFFu ? cut() : fail(step, g, "injected"); };

    if (!std::filesystem::exists(folder / kMarkerName, ec)) {
        std::string problem;
        if (int e = WriteWholeFile(folder / kMarkerName, {}, problem)) {
            ZUK_LOG_ERROR("io", "save {}: the folder's marker {}; the previous save is kept", current.string(),
                          problem);
            return ErrorFromErrno(e);
        }
    }
    std::vector<uint8_t> sealed = SealSave(data);

    if (uint32_t g = gate(Step::CreateTemp)) return stop(Step::CreateTemp, g);
    // Whatever an earlier save left at the temporary name (or a pipe or a link
    // put there) goes first: the new file is always a fresh one of this
    // folder's, so a save never waits on a pipe nor writes through a link.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return failErrno(Step::CreateTemp);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failErrno(Step::CreateTemp);

    if (uint32_t g = gate(Step::WriteTemp)) return stop(Step::WriteTemp, g);
    for (size_t done = 0; done < sealed.size();) {
        ssize_t n = ::write(fd, sealed.data() + done, sealed.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failErrno(Step::WriteTemp);
        if (n == 0) return fail(Step::WriteTemp, kErrorShortTransfer, "nothing was written");
        done += static_cast<size_t>(n);
    }
    if (uint32_t g = gate(Step::FlushTemp)) return stop(Step::FlushTemp, g);
    if (::fsync(fd) != 0) return failErrno(Step::FlushTemp);
    if (uint32_t g = gate(Step::CloseTemp)) return stop(Step::CloseTemp, g);
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0) return failErrno(Step::CloseTemp);

    // The current save: kept as the backup when it is good, moved aside when
    // it is damaged (never deleted, never applied).
    std::vector<uint8_t> old;
    CopyRead now = ReadCopy(current, old);
    if (now.copy != Copy::Missing && now.copy != Copy::Good) {
        if (uint32_t g = gate(Step::MoveAsideBad)) return stop(Step::MoveAsideBad, g);
        const std::string aside = MoveAside(folder, name, current);
        if (aside.empty()) return failErrno(Step::MoveAsideBad);
        ZUK_LOG_WARN("io", "save {}: the file on disk {}; it was moved aside as {}", current.string(), now.problem,
                     aside);
        PruneSetAside(folder, name, current);
    } else if (now.copy == Copy::Good) {
        if (uint32_t g = gate(Step::LinkBackupTemp)) return stop(Step::LinkBackupTemp, g);
        ::unlink(backupTemp.c_str());
        if (::link(current.c_str(), backupTemp.c_str()) != 0) return failErrno(Step::LinkBackupTemp);
        if (uint32_t g = gate(Step::RenameBackup)) return stop(Step::RenameBackup, g);
        if (::rename(backupTemp.c_str(), backup.c_str()) != 0) return failErrno(Step::RenameBackup);
    }
    if (uint32_t g = gate(Step::RenameOver)) return stop(Step::RenameOver, g);
    if (::rename(temp.c_str(), current.c_str()) != 0) return failErrno(Step::RenameOver);
    if (uint32_t g = gate(Step::FlushFolder)) {
        if (g == 0xFFFFFFFFu) return cut();
        // The new save is in place; only its durability is in doubt.
        ZUK_LOG_ERROR("io", "save {}: could not flush the folder (injected, error {})", current.string(), g);
        return g;
    }
    if (!FlushFolder(folder)) {
        int e = errno;
        ZUK_LOG_ERROR("io", "save {}: could not flush the folder ({})", current.string(), std::strerror(e));
        return ErrorFromErrno(e);
    }
    return kErrorNone;
}

namespace {

// A read of the save `file` in `folder` (empty: a name not allowed): its
// current copy, unless `backupOnly`, else its .bak.
ReadResult ReadIn(const std::filesystem::path& folder, std::string_view file, bool backupOnly) {
    ReadResult result;
    if (folder.empty() || !ContentStore::IsValidName(file)) {
        result.error = kErrorNotFound;
        result.message = "the save's name is not allowed";
        return result;
    }
    std::string name(file);
    std::filesystem::path current = folder / name;
    std::vector<uint8_t> bytes;
    CopyRead first;
    if (backupOnly) {
        first.copy = Copy::Damaged;
        first.problem = "was refused";
    } else {
        first = ReadCopy(current, bytes);
        if (first.copy == Copy::Good) {
            result.data.assign(bytes.begin() + kSaveHeaderSize, bytes.end());
            return result;
        }
        bytes.clear();
    }
    CopyRead backup = ReadCopy(folder / (name + kBackupSuffix), bytes);
    if (backup.copy == Copy::Good) {
        result.data.assign(bytes.begin() + kSaveHeaderSize, bytes.end());
        result.fromBackup = true;
        if (!backupOnly) {
            result.message = "The save " + current.string() + " " + first.problem + "; the previous save (" + name +
                             kBackupSuffix + ") was loaded instead.";
            ZUK_LOG_WARN("io", "{}", result.message);
        }
        return result;
    }
    FailRead(result, current, first, backup);
    return result;
}

}  // namespace

ReadResult ContentStore::Read(std::string_view profile, std::string_view device, std::string_view content,
                              std::string_view file) const {
    return ReadIn(ContentFolder(profile, device, content), file, false);
}

ReadResult ContentStore::ReadBackup(std::string_view profile, std::string_view device, std::string_view content,
                                    std::string_view file) const {
    return ReadIn(ContentFolder(profile, device, content), file, true);
}

bool ContentStore::Exists(std::string_view profile, std::string_view device, std::string_view content,
                          std::string_view file) const {
    std::filesystem::path folder = ContentFolder(profile, device, content);
    if (folder.empty() || !IsValidName(file)) return false;
    std::error_code ec;
    std::string name(file);
    return std::filesystem::exists(folder / name, ec) || std::filesystem::exists(folder / (name + kBackupSuffix), ec);
}

std::vector<std::string> ContentStore::SaveFiles(std::string_view profile, std::string_view device,
                                                 std::string_view content) const {
    std::vector<std::string> names;
    std::filesystem::path folder = ContentFolder(profile, device, content);
    if (folder.empty()) return names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name.ends_with(kTempSuffix) || name.ends_with(kBadSuffix)) continue;
        if (const size_t bad = name.rfind(std::string(kBadSuffix) + ".");
            bad != std::string::npos && BadNumber(name, std::string_view(name).substr(0, bad)))
            continue;
        if (name.ends_with(kBackupSuffix)) name.resize(name.size() - std::strlen(kBackupSuffix));
        std::error_code kind;
        if (!IsValidName(name) || !it->is_regular_file(kind)) continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ContentStore::List(std::string_view profile, std::string_view device) {
    std::vector<std::string> names;
    if (!IsValidName(profile) || !IsValidName(device)) return names;
    std::error_code ec;
    std::filesystem::path base = root_ / std::string(profile) / std::string(device);
    for (auto it = std::filesystem::directory_iterator(base, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!IsValidName(name)) continue;
        std::error_code kind;
        if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
        std::vector<std::string> saves = SaveFiles(profile, device, name);
        if (saves.empty()) continue;
        std::filesystem::path marker = it->path() / kMarkerName;
        if (!std::filesystem::exists(marker, kind)) {
            // A folder copied without its hidden files: its save is the
            // player's, so it is listed and marked again, never taken for none.
            // So is one whose save cannot be read now (copied with the wrong
            // owner, say): its read then fails as an I/O error, and nothing is
            // written over it.
            const char* found = nullptr;
            for (const std::string& save : saves) {
                for (const std::string& copy : {save, save + kBackupSuffix}) {
                    std::vector<uint8_t> bytes;
                    Copy c = ReadCopy(it->path() / copy, bytes).copy;
                    if (c == Copy::Good) found = "an intact save";
                    else if (c == Copy::Unreadable && !found) found = "a save that cannot be read now";
                }
            }
            if (!found) continue;
            std::string problem;
            if (WriteWholeFile(marker, {}, problem) == 0)
                ZUK_LOG_WARN("io", "content {} had lost its {} marker beside {}; the marker was put back",
                             it->path().string(), kMarkerName, found);
            else
                ZUK_LOG_ERROR("io", "content {} had lost its {} marker beside {}; the marker {}", it->path().string(),
                              kMarkerName, found, problem);
        }
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zuk::content
